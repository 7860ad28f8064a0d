#pragma once

#include "cloud/accounts/auth_user.h"
#include "cloud/documents/document_store.h"
#include "features/auth/services/tenant_bootstrap_writer.h"
#include "features/features_namespace.h"

#include <QCoroTask>

#include <optional>

namespace features::auth {

// Sign-up of a new firm: creates the account, writes the firm's first documents together with
// the account's global user record (one batch, which holds the account at e-mail verification)
// and sends the verification e-mail. A sign-up that fails once the account exists takes back
// what it wrote and removes the account, so the address can be used again.
//
// A sign-up cut off between the account and the firm (the process killed, the computer off)
// leaves an account without a firm. This computer keeps a note of every sign-up under way until
// its firm is written, and the account's next sign-in here finishes the registration
// (`finishInterruptedRegistration`).
class TenantRegistrationService {
public:
    // The points a sign-up passes, in order.
    enum class Step { accountCreated, firmWritten, verificationSent };

    TenantRegistrationService();

    // TenantRegistrationException for a blank e-mail or an account without uid; otherwise the
    // failure of the step that failed.
    QCoro::Task<void> registerNewTenant(QString email, QString password);

    // For the signed-in `account`: when this computer noted a sign-up of its address that never
    // wrote the firm, and the account has no global user record, writes the firm as the sign-up
    // would have and sends the verification e-mail to an unverified address. True when it wrote
    // the firm.
    QCoro::Task<bool> finishInterruptedRegistration(cloud::AuthUser account);

    // Tests: the next sign-ups end right after `step` as a killed process would leave them,
    // without taking anything back; none runs them whole again.
    static void setStopAfterForTesting(std::optional<Step> step);

private:
    // Best effort: every failure here is swallowed, the original failure is what the caller sees.
    // True when the account is gone again.
    QCoro::Task<bool> rollBack(QString uid, std::optional<TenantBootstrapResult> written);

    cloud::DocumentStore firestore_;
    TenantBootstrapWriter writer_;
};

} // namespace features::auth
