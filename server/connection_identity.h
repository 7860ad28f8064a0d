#pragma once

#include "cloud/accounts/account_store.h"
#include "cloud/caller_identity.h"
#include "cloud/documents/sign_in_revocation.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

namespace cloud {
class AccountClient;
}

namespace server {

class KnownCallers;

// Who one connection's requests come from: the account of the ID token the connection last
// presented, checked afresh at every request, so a revoked sign-in, a deactivated or deleted
// account or an expired token stops counting at the next request.
class ConnectionIdentity : public cloud::IdentitySource, public cloud::SignInRevoker {
public:
    // `known`, when given, keeps what the look-ups found for every connection on `store`.
    ConnectionIdentity(std::shared_ptr<cloud::AccountStore> store, std::shared_ptr<cloud::AccountClient> verifier,
                       std::shared_ptr<KnownCallers> known = nullptr);

    void setIdToken(const QString &idToken) { idToken_ = idToken; }
    bool hasIdToken() const { return !idToken_.isEmpty(); }
    const QString &idToken() const { return idToken_; }
    // The sign-in behind the token is over: revoked, signed out, or its account deactivated or
    // deleted. An ID token that merely expired is not: the client refreshes it.
    bool signInEnded() const;

    std::optional<cloud::CallerIdentity> currentCaller() const override;
    // The account `idToken` stands for now, asked of `store` (any handle on the accounts, so a
    // reader thread asks its own): nothing once the token expired, its sign-in ended, or its
    // account was switched off or deleted.
    static std::optional<cloud::CallerIdentity> callerOf(cloud::AccountStore &store, const QString &idToken);
    // Whom the sign-in of the ID token with `digest` stands for, and until when the token holds:
    // nothing once its sign-in ended or its account was switched off or deleted. The expiry is
    // the caller's to judge.
    struct SignedIn {
        cloud::CallerIdentity caller;
        qint64 idTokenExpiresAtMs = 0;
    };
    static std::optional<SignedIn> signedIn(cloud::AccountStore &store, const QByteArray &digest);
    // A commit that switched an account off or revoked its seat ends its sign-ins, as in the
    // application's own back end.
    void revokeSignInsOf(const QString &uid) override;

private:
    std::shared_ptr<cloud::AccountStore> store_;
    std::shared_ptr<cloud::AccountClient> verifier_;
    std::shared_ptr<KnownCallers> known_;
    QString idToken_;
};

// The caller of one request (a read on a reader thread, a callable's run with its many reads),
// as the connection's identity found it when the request began: judged as that caller without
// asking the accounts again at each read. The sign-ins its commits end are ended through the
// connection's identity, as for the connection's own commits; a request that only reads has none.
class JudgedCaller : public cloud::IdentitySource, public cloud::SignInRevoker {
public:
    explicit JudgedCaller(cloud::CallerIdentity caller, std::shared_ptr<ConnectionIdentity> connection = nullptr)
        : caller_(std::move(caller))
        , connection_(std::move(connection))
    {
    }
    std::optional<cloud::CallerIdentity> currentCaller() const override { return caller_; }
    void revokeSignInsOf(const QString &uid) override
    {
        if (connection_)
            connection_->revokeSignInsOf(uid);
    }

private:
    cloud::CallerIdentity caller_;
    std::shared_ptr<ConnectionIdentity> connection_;
};

// The callers one handle on the accounts found, kept while the accounts' count of changes
// (asked at every request, before any look-up) stands still, so the next request from the same ID
// token is answered without the look-ups; an expired token is refused all the same. A store that
// keeps no such count gets no keeping: every request looks up afresh. Safe from any thread.
class KnownCallers {
public:
    // As ConnectionIdentity::callerOf(store, idToken) answers at `nowMs` (BackendClock's time).
    // Always asked of the same store. `snapshotStamp`, when given, stands in for the store's count:
    // the stamp of a read's snapshot of the same database, taken before the look-ups (see
    // DocumentEngine::Reader::snapshotStamp), so a change committed while they run moves it too.
    std::optional<cloud::CallerIdentity> callerOf(cloud::AccountStore &store, const QString &idToken, qint64 nowMs,
                                                  const std::optional<QByteArray> &snapshotStamp = std::nullopt);
    // As ConnectionIdentity::signedIn(store, digest) answers, the expiry left to the caller.
    std::optional<ConnectionIdentity::SignedIn> signedIn(cloud::AccountStore &store, const QByteArray &digest,
                                                         const std::optional<QByteArray> &snapshotStamp = std::nullopt);

private:
    std::mutex mutex_;
    std::optional<QByteArray> stamp_;
    // By the ID token's digest, as the accounts keep it: no token is held here.
    QHash<QByteArray, ConnectionIdentity::SignedIn> known_;
};

} // namespace server
