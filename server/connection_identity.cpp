#include "server/connection_identity.h"

#include "cloud/accounts/account_client.h"
#include "cloud/accounts/backend_clock.h"
#include "cloud/accounts/secret_token.h"

namespace server {

ConnectionIdentity::ConnectionIdentity(std::shared_ptr<cloud::AccountStore> store, std::shared_ptr<cloud::AccountClient> verifier,
                                       std::shared_ptr<KnownCallers> known)
    : store_(std::move(store))
    , verifier_(std::move(verifier))
    , known_(std::move(known))
{
}

std::optional<cloud::CallerIdentity> ConnectionIdentity::currentCaller() const
{
    if (known_)
        return known_->callerOf(*store_, idToken_, cloud::BackendClock::nowMs());
    return callerOf(*store_, idToken_);
}

std::optional<cloud::CallerIdentity> ConnectionIdentity::callerOf(cloud::AccountStore &store, const QString &idToken)
{
    if (idToken.isEmpty())
        return std::nullopt;
    const std::optional<SignedIn> found = signedIn(store, cloud::SecretToken::digest(idToken));
    if (!found || cloud::BackendClock::nowMs() >= found->idTokenExpiresAtMs)
        return std::nullopt;
    return found->caller;
}

std::optional<ConnectionIdentity::SignedIn> ConnectionIdentity::signedIn(cloud::AccountStore &store, const QByteArray &digest)
{
    // As the accounts' own verification of an ID token judges it, with the account read once.
    const auto found = store.sessionAndAccountByIdTokenDigest(digest);
    if (!found || found->second.disabled)
        return std::nullopt;
    const auto &[session, account] = *found;
    return SignedIn{cloud::CallerIdentity{account.uid, account.email, account.emailVerified, account.passwordChangedAtMs},
                    session.idTokenExpiresAtMs};
}

std::optional<cloud::CallerIdentity> KnownCallers::callerOf(cloud::AccountStore &store, const QString &idToken, qint64 nowMs,
                                                            const std::optional<QByteArray> &snapshotStamp)
{
    if (idToken.isEmpty())
        return std::nullopt;
    const std::optional<ConnectionIdentity::SignedIn> found = signedIn(store, cloud::SecretToken::digest(idToken), snapshotStamp);
    if (!found || nowMs >= found->idTokenExpiresAtMs)
        return std::nullopt;
    return found->caller;
}

std::optional<ConnectionIdentity::SignedIn> KnownCallers::signedIn(cloud::AccountStore &store, const QByteArray &digest,
                                                                    const std::optional<QByteArray> &snapshotStamp)
{
    std::lock_guard lock(mutex_);
    // Asked before the look-ups: a change committed while they run moves the count the next
    // request sees, so nothing read before the change outlives it.
    std::optional<QByteArray> stamp = snapshotStamp;
    if (!stamp) {
        if (const std::optional<qint64> count = store.changeCount())
            stamp = QByteArray::number(*count);
    }
    if (!stamp || stamp != stamp_) {
        known_.clear();
        stamp_ = std::move(stamp);
    }
    if (const auto it = known_.constFind(digest); it != known_.cend())
        return *it;
    std::optional<ConnectionIdentity::SignedIn> found = ConnectionIdentity::signedIn(store, digest);
    if (!found || !stamp_)
        return found;
    // One entry per sign-in that comes through this handle; a server with many more starts over.
    constexpr qsizetype kMostKept = 4096;
    if (known_.size() >= kMostKept)
        known_.clear();
    known_.insert(digest, *found);
    return found;
}

bool ConnectionIdentity::signInEnded() const
{
    // Asked after every call the connection makes: the keeping spares the look-up while the
    // accounts stand still.
    const QByteArray digest = cloud::SecretToken::digest(idToken_);
    return !(known_ ? known_->signedIn(*store_, digest) : signedIn(*store_, digest));
}

void ConnectionIdentity::revokeSignInsOf(const QString &uid)
{
    if (!uid.isEmpty())
        store_->deleteSessionsOf(uid, QByteArray());
}

} // namespace server
