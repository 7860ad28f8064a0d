#pragma once

#include "cloud/accounts/account_store.h"
#include "cloud/accounts/auth_user.h"
#include "cloud/caller_identity.h"
#include "cloud/cloud_export.h"
#include "cloud/back_end_exception.h"
#include "cloud/remote/remote_auth_client.h"

#include <QByteArray>
#include <QHostAddress>
#include <QCoroTask>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace cloud {

class AccountMailer;
class AuthPersistence;
class AccountStore;
class BackendConnection;

// The authentication client of one app: who is signed in on it, and every account operation that
// app offers. Accounts live in the shared AccountStore, so two apps on one database see the same
// accounts but each keeps its own signed-in user. Failures are BackEndException with plugin
// "accounts" and the usual codes ("invalid-email", "invalid-credential", ...). Every call
// runs on the event loop; password hashing and mail delivery happen on worker threads.
class KORVALINE_CLOUD_EXPORT AccountClient : public QObject, public IdentitySource {
    Q_OBJECT
public:
    static constexpr int kMinimumPasswordLength = 6;
    static constexpr int kMaxFailedSignIns = 5;
    static constexpr qint64 kFailureWindowMs = 15 * 60 * 1000;
    static constexpr qint64 kLockoutMs = 15 * 60 * 1000;
    static constexpr qint64 kRecentLoginMs = 5 * 60 * 1000;
    static constexpr qint64 kIdTokenLifetimeMs = 60 * 60 * 1000;
    static constexpr qint64 kVerifyEmailLifetimeMs = 3 * 24 * 60 * 60 * 1000LL;
    static constexpr qint64 kPasswordResetLifetimeMs = 60 * 60 * 1000;
    // A refresh token (the kept sign-in) ends this long after it was issued, or after this long
    // unused, whichever comes first.
    static constexpr qint64 kRefreshTokenLifetimeMs = 60 * 24 * 60 * 60 * 1000LL;
    static constexpr qint64 kRefreshTokenIdleMs = 14 * 24 * 60 * 60 * 1000LL;
    // Account e-mails (verification, reset) per address and per caller, and new accounts per
    // source, within one window.
    static constexpr qint64 kMailWindowMs = 60 * 60 * 1000;
    static constexpr int kMailsPerAddress = 5;
    static constexpr int kMailsPerCaller = 20;
    static constexpr qint64 kSignUpWindowMs = 60 * 60 * 1000;
    static constexpr int kSignUpsPerSource = 50;
    // Failed sign-ins from one source across all addresses (password spraying), on top of the
    // lock of one address.
    static constexpr int kMaxFailedSignInsPerSource = 30;

    AccountClient(std::shared_ptr<AccountStore> store, std::shared_ptr<AccountMailer> mailer,
                 std::shared_ptr<AuthPersistence> persistence = {}, QObject *parent = nullptr);
    // For the firm's server, which runs one of these per connection: `peer` is the address the
    // connection comes from as the server's socket saw it, and the throttles per source count it
    // (RequestSource). Fixed for the object's life, so nothing a client sends can move a sign-in
    // to a fresh source.
    AccountClient(std::shared_ptr<AccountStore> store, std::shared_ptr<AccountMailer> mailer,
                 std::shared_ptr<AuthPersistence> persistence, const QHostAddress &peer, QObject *parent = nullptr);
    // Signs in at the firm's server over `connection`: the accounts, the throttles and the mail
    // live there. The same calls answer with the same failures; the server's end of a sign-in
    // (revoked, switched off) signs this app out as it happens.
    explicit AccountClient(std::shared_ptr<BackendConnection> connection,
                          std::shared_ptr<AuthPersistence> persistence = {}, QObject *parent = nullptr);
    ~AccountClient() override;

    // Where passwords are hashed and checked (the global thread pool unless set). The firm's
    // server gives every connection's client one bounded pool of its own, so a crowd of sign-ins
    // waits there instead of taking the threads that answer reads or draw. `pool` must outlive
    // the hashes started on it.
    void setHashingPool(QThreadPool *pool) { hashingPool_ = pool; }

    // Trimmed and lower-cased: the one form in which addresses are stored and compared.
    static QString normalizeEmail(const QString &email);

    std::optional<AuthUser> currentUser() const;

    // Picks up the account kept by the persistence from an earlier run, if it is still valid.
    QCoro::Task<void> restoreSession();

    QCoro::Task<AuthUser> createUserWithEmailAndPassword(QString email, QString password);
    QCoro::Task<AuthUser> signInWithEmailAndPassword(QString email, QString password);
    QCoro::Task<AuthUser> signInWithCustomToken(QString token);
    QCoro::Task<void> signOut();

    // Re-reads the current account ("no-current-user" without one).
    QCoro::Task<void> reload();
    QCoro::Task<QString> getIdToken(bool forceRefresh = false);
    // The account id an ID token stands for while it is valid.
    std::optional<QString> verifyIdToken(const QString &idToken) const;

    QCoro::Task<void> reauthenticateWithPassword(QString email, QString password);
    QCoro::Task<void> updatePassword(QString newPassword);
    QCoro::Task<void> deleteCurrentUser();

    QCoro::Task<void> sendEmailVerification();
    // Answers the same whether or not an account uses the address.
    QCoro::Task<void> sendPasswordResetEmail(QString email);
    // Applies the code of a verification e-mail.
    QCoro::Task<void> applyActionCode(QString code);
    // The address a password-reset code belongs to, without using the code up.
    QCoro::Task<QString> verifyPasswordResetCode(QString code);
    QCoro::Task<void> confirmPasswordReset(QString code, QString newPassword);

    std::optional<CallerIdentity> currentCaller() const override;

    // Takes up the sign-in that a valid ID token belongs to, as the client that holds it is
    // signed in: a connection that reconnects with its token can then reload, re-authenticate,
    // change the password or delete the account. Nothing when the token is not valid.
    std::optional<AuthUser> adoptSession(const QString &idToken);
    // The ID token of the current sign-in and when it expires, without refreshing it.
    std::pair<QString, qint64> currentIdToken() const;

Q_SIGNALS:
    // Signals only report changes: a new listener reads currentUser() for the state it starts
    // from. Someone signed in or out.
    void authStateChanged();
    // The ID token changed: sign-in, sign-out or a refresh.
    void idTokenChanged();

private:
    struct SessionState {
        std::optional<AuthUser> user;
        QByteArray refreshDigest;
        QString idToken;
        qint64 idTokenExpiresAtMs = 0;
        // Held only by a sign-in at the firm's server; here the store keeps its digest instead.
        QString refreshToken;
    };

    qint64 now() const;
    SessionState state() const;
    // The account behind a refresh token while the token is within its lifetimes; an expired
    // token is ended on the way.
    std::optional<AccountStore::Account> liveAccount(const QByteArray &refreshDigest) const;
    // Throttles keyed by who asks: the signed-in account, else where the request comes from.
    QString callerKey() const;
    void throttleMail(const QString &email);
    QCoro::Task<AuthUser> startSession(QString uid, bool announceSignIn);
    QCoro::Task<void> endSession();
    // The live account of the current session; ends the session and throws when it is gone.
    QCoro::Task<AuthUser> requireLiveAccount();
    void requireRecentLogin();
    void checkThrottle(const QString &email);
    void recordFailedSignIn(const QString &email);
    QString issueActionCode(const QString &purpose, const QString &uid, const QString &email,
                            qint64 lifetimeMs);
    QCoro::Task<QByteArray> hashPassword(QString password);
    QCoro::Task<bool> passwordMatches(QByteArray hash, QString password);

    // The sign-in at the firm's server.
    QCoro::Task<AuthUser> takeRemoteSession(RemoteAuthClient::Session session, bool announceSignIn);
    QCoro::Task<void> endRemoteSession();
    // The signed-in account with an ID token that is still valid, refreshed when it ran out.
    QCoro::Task<AuthUser> requireRemoteSession();
    QCoro::Task<void> refreshRemoteSession(QString refreshToken);
    // The refresh token kept from the last run, when there is one to restore and nobody is signed in.
    QCoro::Task<std::optional<QString>> savedRefreshToken();
    // Removes the stored refresh token; a store that refuses is logged with `failureLine` (a
    // literal: it outlives the call) and never fails the caller.
    QCoro::Task<void> forgetStoredRefreshToken(const char *failureLine);
    QCoro::Task<void> restoreRemoteSession();
    QCoro::Task<void> refreshRemoteSessionQuietly();
    // A refusal of a call made as the signed-in account: one that ends the sign-in ends it here.
    QCoro::Task<void> rethrowRemote(BackEndException error);
    // Awaits a call made as the signed-in account and passes its refusal through rethrowRemote.
    template<class T>
    QCoro::Task<T> asSignedIn(QCoro::Task<T> call);
    QCoro::Task<void> asSignedIn(QCoro::Task<void> call);
    void scheduleRemoteRefresh(qint64 expiresAtMs);

    std::shared_ptr<AccountStore> store_;
    std::shared_ptr<AccountMailer> mailer_;
    std::shared_ptr<AuthPersistence> persistence_;
    // Where requests come from. The embedded back end serves the one computer it runs on.
    const QString source_ = QStringLiteral("local");
    mutable QMutex stateMutex_;
    SessionState state_;
    std::unique_ptr<RemoteAuthClient> remote_;
    QTimer remoteRefresh_;
    QThreadPool *hashingPool_ = nullptr;
};

} // namespace cloud
