#pragma once

#include "features/features_namespace.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <optional>

namespace features::auth {

class AuthController;
class SessionController;

// The signed-in person's password change behind the change-password form: the field rules,
// whether the form may be sent, and the change itself.
class ChangePasswordController {
public:
    static constexpr int kMinimumPasswordLength = 6;

    explicit ChangePasswordController(AuthController &auth, SessionController &sessions);
    // The process-wide authentication and session controllers.
    ChangePasswordController();

    // Each gives a translation key for an invalid value, or nothing when it is valid.
    static std::optional<QString> validateCurrentPassword(const std::optional<QString> &text);
    static std::optional<QString> validateNewPassword(const std::optional<QString> &text);
    static std::optional<QString> validateConfirmPassword(const std::optional<QString> &newPassword,
                                                          const std::optional<QString> &confirmation);
    // The form may be sent: a current password, a new one of at least six characters that is
    // confirmed exactly and differs from the current one.
    static bool canSubmit(const QString &confirmation, const QString &currentPassword, const QString &newPassword);

    bool isLoading() const;

    // The translation key a failed change is told with: a wrong current password and a weak new
    // one have messages of their own, anything else the generic one.
    static QString failureMessageKey(std::exception_ptr error);

    // Re-authenticates with the current password, sets the new one and clears the must-change
    // flag. Every other sign-in of the account ends with it; a seat still held by another
    // device is taken back so that device's watch signs it out at once. Back-end failures (a
    // wrong current password, a weak new one) reach the caller unchanged.
    QCoro::Task<void> submit(QString currentPassword, QString newPassword);

private:
    AuthController &auth_;
    SessionController &sessions_;
};

} // namespace features::auth
