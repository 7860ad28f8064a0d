#pragma once

#include "features/features_namespace.h"

#include <QFuture>
#include <QString>
#include <QWidget>

#include <optional>

namespace features::auth {

// What the profile photo sheet offers: choose a new photo, remove the current one (only when
// there is one) or cancel. Each button closes the sheet with its answer.
class ProfilePhotoActionSheet : public QWidget {
    Q_OBJECT

public:
    static constexpr const char *kChoose = "choose";
    static constexpr const char *kRemove = "remove";

    explicit ProfilePhotoActionSheet(bool hasPhoto, QWidget *parent = nullptr);

    QWidget *chooseButton() const { return choose_; }
    // Null when there is no photo to remove.
    QWidget *removeButton() const { return remove_; }
    QWidget *cancelButton() const { return cancel_; }

private:
    QWidget *choose_;
    QWidget *remove_ = nullptr;
    QWidget *cancel_;
};

// Opens the sheet over `context`; completes with "choose", "remove", or none after cancel or a
// dismissal.
QFuture<std::optional<QString>> showProfilePhotoActionSheet(QWidget *context, bool hasPhoto);

} // namespace features::auth
