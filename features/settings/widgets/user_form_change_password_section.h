#pragma once

#include "features/features_namespace.h"

#include <QWidget>

#include <memory>

namespace features::settings {

// The user form's change-password section, shown only on the signed-in user's own record: the
// accounts feature's change-password form (installed through UserAdminWidgetHooks) in a card,
// and the change itself.
class UserFormChangePasswordSection : public QWidget {
    Q_OBJECT

public:
    explicit UserFormChangePasswordSection(QWidget *parent = nullptr);
    ~UserFormChangePasswordSection() override;

    // Current non-empty, new of at least six characters, confirmed, and not the current one.
    bool canSubmit() const;
    // Validates with feedback, then changes the password; public so tests can drive it.
    void submit();

signals:
    // The change ended; `succeeded` false when an alert was shown.
    void submitFinished(bool succeeded);

private:
    void refresh();

    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace features::settings
