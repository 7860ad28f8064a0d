#pragma once

#include "cloud/cloud_export.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace cloud {

// Where the back end keeps its accounts, sessions, one-time action codes and sign-in throttling.
// Plain rows in, plain rows out: the rules (expiry, throttling, re-authentication) live in
// AccountClient. Every method is safe to call from any thread; a sequence that must be atomic runs
// inside `transaction`. Secrets never reach a store in the clear: passwords arrive hashed,
// tokens arrive as digests. StorageFactory makes the store of the deployment's engine.
class KORVALINE_CLOUD_EXPORT AccountStore {
public:
    struct Account {
        QString uid;
        QString email; // normalised; empty for an account made by a custom token
        QByteArray passwordHash;
        bool emailVerified = false;
        bool disabled = false;
        qint64 createdAtMs = 0;
        qint64 passwordChangedAtMs = 0; // when the account last got a password; 0 without one
    };

    struct Session {
        QByteArray refreshDigest;
        QString uid;
        qint64 authTimeMs = 0; // last time the account proved who it is
        QByteArray idTokenDigest;
        qint64 idTokenExpiresAtMs = 0;
        qint64 createdAtMs = 0;  // when the refresh token was issued
        qint64 lastUsedAtMs = 0; // last time the refresh token was seen in use
    };

    struct ActionCode {
        QByteArray digest;
        QString purpose;
        QString uid;
        QString email;
        qint64 expiresAtMs = 0;
    };

    struct Failures {
        int count = 0;
        qint64 firstAtMs = 0;
        qint64 lockedUntilMs = 0;
    };

    AccountStore() = default;
    virtual ~AccountStore() = default;
    AccountStore(const AccountStore &) = delete;
    AccountStore &operator=(const AccountStore &) = delete;

    // Runs `work` in one write transaction; an exception rolls everything back and propagates.
    virtual void transaction(const std::function<void()> &work) = 0;

    virtual std::optional<Account> accountByUid(const QString &uid) = 0;
    virtual std::optional<Account> accountByEmail(const QString &email) = 0;
    // The account behind a live session; none once the session was ended.
    virtual std::optional<Account> accountBySession(const QByteArray &refreshDigest) = 0;
    // False when the e-mail address (or the uid) is already taken, or the uid belonged to an
    // account that was deleted.
    virtual bool insertAccount(const Account &account) = 0;
    virtual void setPasswordHash(const QString &uid, const QByteArray &hash, qint64 atMs) = 0;
    virtual void setEmailVerified(const QString &uid, bool verified) = 0;
    virtual void setDisabled(const QString &uid, bool disabled) = 0;
    virtual void setLastSignIn(const QString &uid, qint64 atMs) = 0;
    // Removes the account with its sessions and pending action codes, and keeps its uid as a
    // tombstone so that no token or operator brings the account back.
    virtual void deleteAccount(const QString &uid, qint64 atMs) = 0;
    virtual bool isDeleted(const QString &uid) = 0;

    virtual void insertSession(const Session &session) = 0;
    virtual std::optional<Session> sessionByRefreshDigest(const QByteArray &digest) = 0;
    virtual std::optional<Session> sessionByIdTokenDigest(const QByteArray &digest) = 0;
    // The session of the ID token with `digest` together with its account: what every request
    // asks. None when either is gone. A store a round trip away answers it in one.
    virtual std::optional<std::pair<Session, Account>> sessionAndAccountByIdTokenDigest(const QByteArray &digest)
    {
        std::optional<Session> session = sessionByIdTokenDigest(digest);
        if (!session)
            return std::nullopt;
        std::optional<Account> account = accountByUid(session->uid);
        if (!account)
            return std::nullopt;
        return std::pair<Session, Account>(std::move(*session), std::move(*account));
    }
    virtual void setSessionAuthTime(const QByteArray &refreshDigest, qint64 atMs) = 0;
    virtual void setSessionIdToken(const QByteArray &refreshDigest, const QByteArray &idTokenDigest,
                                   qint64 expiresAtMs) = 0;
    virtual void setSessionLastUsed(const QByteArray &refreshDigest, qint64 atMs) = 0;
    virtual void deleteSession(const QByteArray &refreshDigest) = 0;
    // Every session of `uid` but `keep` (pass an empty digest to end them all).
    virtual void deleteSessionsOf(const QString &uid, const QByteArray &keep) = 0;

    virtual void insertActionCode(const ActionCode &code) = 0;
    virtual std::optional<ActionCode> actionCode(const QByteArray &digest) = 0;
    // Reads and deletes in one step, so a code is honoured at most once even across processes.
    virtual std::optional<ActionCode> takeActionCode(const QByteArray &digest) = 0;
    virtual void deleteActionCodes(const QString &uid, const QString &purpose) = 0;
    virtual void purgeExpiredActionCodes(qint64 nowMs) = 0;

    virtual Failures failures(const QString &email) = 0;
    virtual void setFailures(const QString &email, const Failures &failures) = 0;
    virtual void clearFailures(const QString &email) = 0;

    // How many events `key` counted since `windowStartMs`; a window older than `windowMs` starts
    // again at zero. `countOne` adds the event being asked about.
    virtual int countInWindow(const QString &key, qint64 nowMs, qint64 windowMs, bool countOne) = 0;

    // The key that signs custom tokens, the same for every process on this store. It is never
    // kept with the data, so a copy of the data is no copy of the key.
    virtual QByteArray signingKey() = 0;

    // A count that moves with every change to an account or a session, made through any handle or
    // process, so whoever keeps what it read of them can tell when to read again. Ask it before
    // the reads it vouches for. None when the store keeps no such count: keep nothing then.
    virtual std::optional<qint64> changeCount() { return std::nullopt; }
};

} // namespace cloud
