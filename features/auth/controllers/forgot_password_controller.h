#pragma once

#include "features/features_namespace.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace features::auth {

class AuthService;

// The password-reset request of the signed-out user.
class ForgotPasswordController {
public:
    ForgotPasswordController();

    // Sends the reset e-mail for the trimmed address; fails with
    // PasswordResetUnavailableException without the back end.
    QCoro::Task<void> sendResetEmail(QString email);

    // The e-mail rule of every auth form.
    static std::optional<QString> validateEmail(const std::optional<QString> &text);

private:
    AuthService &authService_;
};

} // namespace features::auth
