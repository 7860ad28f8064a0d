#pragma once

#include "features/features_namespace.h"

#include <QFuture>
#include <QString>
#include <QWidget>

#include <optional>

namespace common {
class AppLabeledTextField;
class AppDestructiveSecondaryButton;
class AppSecondaryButton;
} // namespace common

class QLabel;

namespace features::auth {


// The password sheet's body: why the password is asked, the password field, the destructive
// confirm and cancel. Confirming with an empty field shows the field's error and keeps the sheet
// open; otherwise the sheet closes with the password exactly as typed.
class AccountDeletionConfirmDialogBody : public QWidget {
    Q_OBJECT

public:
    explicit AccountDeletionConfirmDialogBody(QWidget *parent = nullptr);

    AppLabeledTextField *passwordField() const { return password_; }
    AppDestructiveSecondaryButton *confirmButton() const { return confirm_; }
    AppSecondaryButton *cancelButton() const { return cancel_; }

    void submit();

private:
    void relabel();

    QLabel *title_;
    QLabel *explanation_;
    AppLabeledTextField *password_;
    AppDestructiveSecondaryButton *confirm_;
    AppSecondaryButton *cancel_;
};

// The modal password sheet; the password, or none when cancelled or dismissed.
QFuture<std::optional<QString>> showAccountDeletionConfirmSheet(QWidget *context);

} // namespace features::auth
