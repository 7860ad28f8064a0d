#pragma once

#include "features/features_namespace.h"

#include <QStringList>
#include <QWidget>

namespace common {
class AppEnumPickerOptionItem;
class AppSecondaryButton;
class VyrelItemGroup;
} // namespace common

namespace features::offers {

class RecordAccessSheetSession;

// The access sheet's second body: every user who may still be added, by name over e-mail.
// Choosing one grants access and returns to the list; Cancel returns without a change.
class RecordAccessUserPickerBody : public QWidget {
    Q_OBJECT

public:
    explicit RecordAccessUserPickerBody(RecordAccessSheetSession *session, QWidget *parent = nullptr);

    // Reads the session anew.
    void refresh();

    QList<AppEnumPickerOptionItem *> items() const;
    AppSecondaryButton *cancelButton() const { return cancel_; }

private:
    RecordAccessSheetSession *session_;
    VyrelItemGroup *group_ = nullptr;
    AppSecondaryButton *cancel_ = nullptr;
    QStringList shownIds_;
};

} // namespace features::offers
