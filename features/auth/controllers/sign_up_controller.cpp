/*
 * Hands sign-up and resend requests to the services and awaits them, so an exception from either
 * reaches the awaiting caller.
 */
#include "features/auth/controllers/sign_up_controller.h"
#include "features/features_namespace.h"

#include "features/auth/services/auth_service.h"
#include "features/auth/services/tenant_registration_service.h"

namespace features::auth {

SignUpController::SignUpController() = default;

// Defined here, where TenantRegistrationService is a complete type, because unique_ptr needs that
// to delete it.
SignUpController::~SignUpController() = default;

QCoro::Task<void> SignUpController::registerTenant(QString email, QString password)
{
    if (!registration_)
        registration_ = std::make_unique<TenantRegistrationService>();
    QCoro::Task<void> registration = registration_->registerNewTenant(std::move(email), std::move(password));
    co_await std::move(registration);
}

QCoro::Task<void> SignUpController::resendVerificationEmail()
{
    co_await AuthService::instance().sendEmailVerification();
}

} // namespace features::auth
