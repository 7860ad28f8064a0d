#include "server/connection_identity.h"

#include "cloud/accounts/account_client.h"
#include "cloud/accounts/backend_clock.h"
#include "cloud/accounts/secret_token.h"

namespace server {

ConnectionIdentity::ConnectionIdentity(std::shared_ptr<cloud::AccountStore> store, std::shared_ptr<cloud::AccountClient> verifier)
    : store_(std::move(store))
    , verifier_(std::move(verifier))
{
}

std::optional<cloud::CallerIdentity> ConnectionIdentity::currentCaller() const
{
    return callerOf(*store_, idToken_);
}

std::optional<cloud::CallerIdentity> ConnectionIdentity::callerOf(cloud::AccountStore &store, const QString &idToken)
{
    if (idToken.isEmpty())
        return std::nullopt;
    // As the accounts' own verification of an ID token judges it, with the account read once.
    const auto session = store.sessionByIdTokenDigest(cloud::SecretToken::digest(idToken));
    if (!session || cloud::BackendClock::nowMs() >= session->idTokenExpiresAtMs)
        return std::nullopt;
    const auto account = store.accountByUid(session->uid);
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
