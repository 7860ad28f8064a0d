#include "server/connection_identity.h"

#include "cloud/accounts/account_client.h"
#include "cloud/accounts/secret_token.h"

namespace server {

ConnectionIdentity::ConnectionIdentity(std::shared_ptr<cloud::AccountStore> store, std::shared_ptr<cloud::AccountClient> verifier)
    : store_(std::move(store))
    , verifier_(std::move(verifier))
{
}

std::optional<cloud::CallerIdentity> ConnectionIdentity::currentCaller() const
{
    if (idToken_.isEmpty())
        return std::nullopt;
    const std::optional<QString> uid = verifier_->verifyIdToken(idToken_);
    if (!uid)
        return std::nullopt;
    const auto account = store_->accountByUid(*uid);
    if (!account || account->disabled)
        return std::nullopt;
    return cloud::CallerIdentity{account->uid, account->email, account->emailVerified, account->passwordChangedAtMs};
}

bool ConnectionIdentity::signInEnded() const
{
    const auto session = store_->sessionByIdTokenDigest(cloud::SecretToken::digest(idToken_));
    if (!session)
        return true;
    const auto account = store_->accountByUid(session->uid);
    return !account || account->disabled;
}

void ConnectionIdentity::revokeSignInsOf(const QString &uid)
{
    if (!uid.isEmpty())
        store_->deleteSessionsOf(uid, QByteArray());
}

} // namespace server
