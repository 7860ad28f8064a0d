#pragma once

#include "features/features_namespace.h"

#include <QCoroTask>
#include <QFuture>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace common {
class AppLabeledTextField;
class AppDestructiveSecondaryButton;
class AppSecondaryButton;
} // namespace common

class QLabel;

namespace features::auth {


// The deletion tried with the typed password while the sheet stays open: false when the password
// was wrong (the sheet says so and lets the user type it again), true when the sheet may close
// (the deletion went through, or failed for another reason that the caller reports).
using AccountDeletionAttempt = std::function<QCoro::Task<bool>(QString password)>;

// The password sheet's body: why the password is asked, the password field, the destructive
// confirm and cancel. Confirming with an empty field shows the field's error and keeps the sheet
// open; otherwise the attempt runs (the confirm button busy) and the sheet closes with the
// password exactly as typed, unless the attempt found the password wrong.
class AccountDeletionConfirmDialogBody : public QWidget {
    Q_OBJECT

public:
    explicit AccountDeletionConfirmDialogBody(AccountDeletionAttempt attempt = {}, QWidget *parent = nullptr);

    AppLabeledTextField *passwordField() const { return password_; }
    AppDestructiveSecondaryButton *confirmButton() const { return confirm_; }
    AppSecondaryButton *cancelButton() const { return cancel_; }

    void submit();

private:
    void relabel();
    QCoro::Task<void> tryPassword(QString password);

    QLabel *title_;
    QLabel *explanation_;
    AppLabeledTextField *password_;
    AppDestructiveSecondaryButton *confirm_;
    AppSecondaryButton *cancel_;
    AccountDeletionAttempt attempt_;
};

// The modal password sheet; the password, or none when cancelled or dismissed. With an attempt,
// the password is tried before the sheet closes.
QFuture<std::optional<QString>> showAccountDeletionConfirmSheet(QWidget *context, AccountDeletionAttempt attempt = {});

} // namespace features::auth
