#pragma once

#include "features/features_namespace.h"

#include <QCoroTask>
#include <QString>

#include <memory>

namespace features::auth {

class TenantRegistrationService;

// Between the sign-up and e-mail verification pages and the services that register a new firm
// and send its founder the verification e-mail. One per page.
class SignUpController {
public:
    SignUpController();
    ~SignUpController();

    // Registers a new firm with the texts exactly as typed; the registration normalises the
    // address itself.
    QCoro::Task<void> registerTenant(QString email, QString password);
    // AuthSessionMissingException when nobody is signed in.
    QCoro::Task<void> resendVerificationEmail();

private:
    // Made on first use: the back end is reachable only once it has started, and the
    // verification page, which never registers, must not depend on that.
    std::unique_ptr<TenantRegistrationService> registration_;
};

} // namespace features::auth
