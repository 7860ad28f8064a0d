/*
 * Passes the reset request to the auth service and the address check to the login form's rule,
 * keeping no state of its own.
 */
#include "features/auth/controllers/forgot_password_controller.h"
#include "features/features_namespace.h"

#include "features/auth/services/auth_service.h"
#include "features/auth/utils/login_form_validation.h"

namespace features::auth {

ForgotPasswordController::ForgotPasswordController()
    : authService_(AuthService::instance())
{
}

QCoro::Task<void> ForgotPasswordController::sendResetEmail(QString email)
{
    // The address is moved into the request; its failures surface at the co_await and reach the
    // caller.
    QCoro::Task<void> request = authService_.sendPasswordResetEmail(std::move(email));
    co_await std::move(request);
}

std::optional<QString> ForgotPasswordController::validateEmail(const std::optional<QString> &text)
{
    return LoginFormValidation::validateEmail(text);
}

} // namespace features::auth
