/*
 * Signs users in and out, keeps the current session, and handles password changes, e-mail
 * verification and account removal, against either a local account store or a server. The choice
 * is made at construction: remote_ is set only by the constructor that takes a connection, and
 * operations that differ branch on it first. Locally a sign-in passes the throttle and the
 * password check, then startSession writes a session row and swaps state_; later calls ask the
 * store again through liveAccount or requireLiveAccount. Remotely takeRemoteSession hands the
 * server's tokens to state_, the connection and the refresh timer, and asSignedIn ends the sign-in
 * when a reply says it is over. Both ways share state_, guarded by stateMutex_, which is released
 * before a co_await or a signal.
 */
#include "cloud/accounts/account_client.h"

#include "cloud/accounts/account_mailer.h"
#include "cloud/accounts/auth_persistence.h"
#include "cloud/accounts/account_store.h"
#include "cloud/accounts/backend_clock.h"
#include "cloud/accounts/custom_token.h"
#include "cloud/accounts/password_hasher.h"
#include "cloud/accounts/request_source.h"
#include "cloud/accounts/run_on_worker.h"
#include "cloud/accounts/secret_token.h"
#include "cloud/back_end_exception.h"
#include "cloud/remote/backend_connection.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QDebug>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace cloud {

namespace {

// Marked noreturn so that callers can test an optional, call this, and use the value on the next
// line without an else. The code goes through fromLatin1, so it has to stay plain ASCII.
[[noreturn]] void authError(const char *code, const QString &message)
{
    throw BackEndException(QStringLiteral("accounts"), QString::fromLatin1(code), message);
}

// One message for both causes, so a caller cannot tell an unknown address from a wrong password.
[[noreturn]] void invalidCredential()
{
    authError("invalid-credential", QStringLiteral("The e-mail address or the password is wrong."));
}

// Deliberately plain: letters, digits and the usual punctuation of a local part, a dotted domain.
// Nothing that could break a mail header line gets through.
bool isValidEmail(const QString &email)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^[a-z0-9.!#$%&'*+/=?^_`{|}~-]+@[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?"
        "(?:\\.[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?)+$"));
    return email.size() <= 254 && pattern.match(email).hasMatch();
}

// Returns the normalized address, and callers go on with that value rather than their input,
// because lookups and failure counts are keyed by it.
QString requireValidEmail(const QString &email)
{
    const QString normalized = AccountClient::normalizeEmail(email);
    if (!isValidEmail(normalized))
        authError("invalid-email", QStringLiteral("The e-mail address is badly formatted."));
    return normalized;
}

// Throws instead of answering, so it has to run before the costly hashing. toUcs4 counts code
// points: an emoji stored as two UTF-16 units counts once.
void requireStrongPassword(const QString &password)
{
    // Counted in characters as the user sees them, not in UTF-16 units.
    if (password.toUcs4().size() < AccountClient::kMinimumPasswordLength)
        authError("weak-password",
                  QStringLiteral("The password must be at least %1 characters long.")
                      .arg(AccountClient::kMinimumPasswordLength));
}

// Takes over just the fields the app may see; the password hash does not get into state_ this way.
AuthUser toUser(const AccountStore::Account &account)
{
    return AuthUser{account.uid, account.email, account.emailVerified};
}

// How long before its ID token runs out a sign-in at the firm's server gets a fresh one, so the
// connection never goes on with a token the server no longer takes.
constexpr qint64 kRemoteRefreshAheadMs = 5 * 60 * 1000;

// Codes of a server reply that mean the sign-in itself is over, not just this request.
bool endsSignIn(const QString &code)
{
    // Any other code, such as one for an unreachable server, yields false and leaves the sign-in
    // standing.
    return code == QLatin1String(codes::kUnauthenticated) || code == QLatin1String("user-token-expired")
           || code == QLatin1String("user-not-found") || code == QLatin1String("user-disabled");
}

} // namespace

// Local mode without a known peer: remote_ stays null and source_ keeps its default, so per-source
// limits count all callers of such clients together under that one value.
AccountClient::AccountClient(std::shared_ptr<AccountStore> store, std::shared_ptr<AccountMailer> mailer,
                           std::shared_ptr<AuthPersistence> persistence, QObject *parent)
    : QObject(parent)
    , store_(std::move(store))
    , mailer_(std::move(mailer))
    , persistence_(std::move(persistence))
{
}

// Local mode on behalf of a peer: source_ is derived from its address, and the limits on sign-ups,
// failed sign-ins and mails of callers not signed in are counted under it.
AccountClient::AccountClient(std::shared_ptr<AccountStore> store, std::shared_ptr<AccountMailer> mailer,
                           std::shared_ptr<AuthPersistence> persistence, const QHostAddress &peer, QObject *parent)
    : QObject(parent)
    , store_(std::move(store))
    , mailer_(std::move(mailer))
    , persistence_(std::move(persistence))
    , source_(RequestSource::of(peer))
{
}

// Remote mode. store_ and mailer_ stay null here, so a method must branch on remote_ before it
// touches either of them.
AccountClient::AccountClient(std::shared_ptr<BackendConnection> connection, std::shared_ptr<AuthPersistence> persistence,
                           QObject *parent)
    : QObject(parent)
    , persistence_(std::move(persistence))
    , remote_(std::make_unique<RemoteAuthClient>(connection))
{
    // Single shot, because takeRemoteSession sets the timer anew after a successful refresh, from
    // the expiry of the new token.
    remoteRefresh_.setSingleShot(true);
    connect(&remoteRefresh_, &QTimer::timeout, this, [this] { refreshRemoteSessionQuietly(); });
    // The server refused the connection's token (revoked, switched off, or run out while the line
    // was down): a refresh either brings a new one or ends the sign-in here too.
    connect(connection.get(), &BackendConnection::sessionEnded, this, [this] { refreshRemoteSessionQuietly(); });
}

AccountClient::~AccountClient() = default;

QString AccountClient::normalizeEmail(const QString &email)
{
    return email.trimmed().toLower();
}

qint64 AccountClient::now() const
{
    return BackendClock::nowMs();
}

// Finds the account behind a session and enforces both time limits of the session: its total age
// and the time since its last use. Although const, it writes to the store: an overdue session is
// deleted and the time of use is moved forward. It does not look at the disabled flag, so callers
// have to.
std::optional<AccountStore::Account> AccountClient::liveAccount(const QByteArray &refreshDigest) const
{
    // Signed out, the digest is empty; this spares the store a lookup that stands for no session.
    if (refreshDigest.isEmpty())
        return std::nullopt;
    const auto session = store_->sessionByRefreshDigest(refreshDigest);
    if (!session)
        return std::nullopt;
    const qint64 at = now();
    // Rows of earlier builds carry no times: they count from their last proof of identity.
    const qint64 issued = session->createdAtMs > 0 ? session->createdAtMs : session->authTimeMs;
    // A last use of 0, or one before the issue time, counts as the issue time, so a row without
    // times is not taken for idle since 1970.
    const qint64 used = std::max(session->lastUsedAtMs, issued);
    // Both limits are inclusive: a session whose age equals the lifetime exactly is already over.
    // Deleting the row here means the next call finds no session at all.
    if (at - issued >= kRefreshTokenLifetimeMs || at - used >= kRefreshTokenIdleMs) {
        store_->deleteSession(refreshDigest);
        return std::nullopt;
    }
    // Marked as used at most once an hour, not at every call.
    if (at - used >= kIdTokenLifetimeMs)
        store_->setSessionLastUsed(refreshDigest, at);
    return store_->accountByUid(session->uid);
}

// The prefixes keep the two kinds of key apart, so a uid can never share a counter with a source
// of the same text. Someone signed in is counted by account, whatever address the call comes from.
QString AccountClient::callerKey() const
{
    const auto user = state().user;
    return user ? QStringLiteral("uid:") + user->uid : QStringLiteral("source:") + source_;
}

void AccountClient::throttleMail(const QString &email)
{
    // Counted whether or not an account uses the address, so the answer tells nothing about it.
    const int forAddress = store_->countInWindow(QStringLiteral("mail-address:") + email, now(), kMailWindowMs, false);
    // The first pass only reads both counters. A request refused by one limit therefore does not
    // use up the other, and refused requests do not prolong the wait. With a limit of n, the n-th
    // mail still passes, since n-1 were counted before it.
    const int forCaller = store_->countInWindow(QStringLiteral("mail-caller:") + callerKey(), now(), kMailWindowMs, false);
    if (forAddress >= kMailsPerAddress || forCaller >= kMailsPerCaller)
        authError("too-many-requests", QStringLiteral("Too many e-mails were asked for; try again later."));
    store_->countInWindow(QStringLiteral("mail-address:") + email, now(), kMailWindowMs, true);
    store_->countInWindow(QStringLiteral("mail-caller:") + callerKey(), now(), kMailWindowMs, true);
}

AccountClient::SessionState AccountClient::state() const
{
    // Hands out a copy, so callers work on a consistent snapshot without holding the lock. After a
    // co_await such a snapshot may be stale, which is why several methods compare tokens before
    // they write back.
    QMutexLocker lock(&stateMutex_);
    return state_;
}

std::optional<AuthUser> AccountClient::currentUser() const
{
    return state().user;
}

std::optional<CallerIdentity> AccountClient::currentCaller() const
{
    // The server judges every call itself; here the caller is only who this app signed in.
    if (remote_) {
        const auto user = state().user;
        if (!user)
            return std::nullopt;
        return CallerIdentity{user->uid, user->email, user->emailVerified, 0};
    }
    const QByteArray digest = state().refreshDigest;
    // Asked of the store, not of the cached user: a disabled, deleted or signed-out-elsewhere
    // account stops being a caller at once, and a verification applied by another process counts
    // at once.
    const auto account = liveAccount(digest);
    if (!account || account->disabled)
        return std::nullopt;
    return CallerIdentity{account->uid, account->email, account->emailVerified, account->passwordChangedAtMs};
}

// Takes over a session that already exists, proven by its ID token, without making new tokens. It
// emits no signal and saves nothing for the next start. With a server behind this client there is
// no store to look in, so the answer is empty.
std::optional<AuthUser> AccountClient::adoptSession(const QString &idToken)
{
    if (remote_)
        return std::nullopt;
    const auto session = store_->sessionByIdTokenDigest(SecretToken::digest(idToken));
    // The expiry moment itself already counts as expired, here and in the other token checks.
    if (!session || now() >= session->idTokenExpiresAtMs)
        return std::nullopt;
    const auto account = liveAccount(session->refreshDigest);
    if (!account || account->disabled)
        return std::nullopt;
    const AuthUser user = toUser(*account);
    QMutexLocker lock(&stateMutex_);
    // The local state holds the digest of the refresh token, not the token, because the store is
    // searched by digest.
    state_ = SessionState{user, session->refreshDigest, idToken, session->idTokenExpiresAtMs};
    return user;
}

std::pair<QString, qint64> AccountClient::currentIdToken() const
{
    const SessionState current = state();
    return {current.idToken, current.idTokenExpiresAtMs};
}

// Brings back the sign-in saved by an earlier run, and does nothing when none is saved or a user
// is already signed in.
QCoro::Task<void> AccountClient::restoreSession()
{
    if (remote_) {
        co_await restoreRemoteSession();
        co_return;
    }
    auto loading = savedRefreshToken();
    const std::optional<QString> token = co_await loading;
    if (!token)
        co_return;

    const QByteArray digest = SecretToken::digest(*token);
    const auto account = liveAccount(digest);
    // A saved token that leads to no usable account would fail again at the next start, so both
    // the session row and the stored copy are dropped.
    if (!account || account->disabled) {
        store_->deleteSession(digest);
        co_await forgetStoredRefreshToken("The expired sign-in could not be removed from the secure store.");
        co_return;
    }

    // Only the refresh token is saved between runs, so a new ID token is made here and its digest
    // written to the same session row.
    const QString idToken = SecretToken::generate();
    const qint64 expiresAt = now() + kIdTokenLifetimeMs;
    store_->setSessionIdToken(digest, SecretToken::digest(idToken), expiresAt);
    {
        QMutexLocker lock(&stateMutex_);
        state_ = SessionState{toUser(*account), digest, idToken, expiresAt};
    }
    // Emitted after the lock is released: a slot that calls currentUser directly takes the same
    // mutex and would otherwise block for good.
    Q_EMIT authStateChanged();
    Q_EMIT idTokenChanged();
}

// The common end of local sign-up, sign-in and reauthentication. It makes a new pair of tokens,
// replaces this client's earlier session and returns the user. With announceSignIn false just
// idTokenChanged is emitted, since the user stays the same and only the tokens change.
QCoro::Task<AuthUser> AccountClient::startSession(QString uid, bool announceSignIn)
{
    const QString refreshToken = SecretToken::generate();
    const QString idToken = SecretToken::generate();
    // One reading of the clock serves all times of the row, so issue, last use and proof of
    // identity agree exactly. authTimeMs is what requireRecentLogin measures from.
    const qint64 at = now();
    AccountStore::Session session;
    session.refreshDigest = SecretToken::digest(refreshToken);
    session.uid = uid;
    session.authTimeMs = at;
    session.idTokenDigest = SecretToken::digest(idToken);
    session.idTokenExpiresAtMs = at + kIdTokenLifetimeMs;
    session.createdAtMs = at;
    session.lastUsedAtMs = at;

    const QByteArray previous = state().refreshDigest;
    std::optional<AccountStore::Account> account;
    // Removing the old session and inserting the new one go together, so this client does not
    // leave its former session usable beside the new one. The account is read back in the same
    // transaction, so the cached user matches what was stored.
    store_->transaction([&] {
        if (!previous.isEmpty())
            store_->deleteSession(previous);
        store_->insertSession(session);
        store_->setLastSignIn(uid, at);
        account = store_->accountByUid(uid);
    });
    if (!account)
        authError("user-not-found", QStringLiteral("The account no longer exists."));
    const AuthUser user = toUser(*account);
    {
        QMutexLocker lock(&stateMutex_);
        state_ = SessionState{user, session.refreshDigest, idToken, session.idTokenExpiresAtMs};
    }

    // Saving is a convenience for the next start. If it fails the sign-in still holds for this
    // run, so the failure is logged and not thrown.
    if (persistence_) {
        bool kept = true;
        try {
            co_await persistence_->saveRefreshToken(refreshToken);
        } catch (const std::exception &) {
            kept = false;
        }
        if (!kept)
            qDebug() << "The sign-in could not be kept in the secure store for the next start.";
    }
    if (announceSignIn)
        Q_EMIT authStateChanged();
    Q_EMIT idTokenChanged();
    co_return user;
}

// Ends the local session: the state first, then the store row and the saved token.
QCoro::Task<void> AccountClient::endSession()
{
    SessionState previous;
    {
        QMutexLocker lock(&stateMutex_);
        // State is emptied in one step under the lock, so a second call finds no user and returns
        // without emitting the signals again.
        previous = std::exchange(state_, SessionState{});
    }
    if (!previous.user)
        co_return;
    try {
        store_->deleteSession(previous.refreshDigest);
    } catch (const BackEndException &) {
        // Signing out locally must not fail; the session row ends with its account or a reset.
        qDebug() << "The session could not be ended in the account store.";
    }
    if (persistence_)
        co_await forgetStoredRefreshToken("The sign-in could not be removed from the secure store.");
    Q_EMIT authStateChanged();
    Q_EMIT idTokenChanged();
}

// The gate for local operations that need a signed-in user. It asks the store anew, refreshes the
// cached user, and signs this client out before throwing when the account is no longer usable.
QCoro::Task<AuthUser> AccountClient::requireLiveAccount()
{
    const SessionState current = state();
    if (!current.user)
        authError("no-current-user", QStringLiteral("No user is signed in."));
    const auto account = liveAccount(current.refreshDigest);
    const char *code = nullptr;
    // liveAccount answers empty both for an ended session and for a deleted account. A second
    // lookup by uid tells them apart: the account still exists for "user-token-expired" and is
    // gone for "user-not-found".
    if (!account)
        code = store_->accountByUid(current.user->uid) ? "user-token-expired" : "user-not-found";
    else if (account->disabled)
        code = "user-disabled";
    if (code) {
        co_await endSession();
        authError(code, QStringLiteral("The signed-in account is no longer valid; sign in again."));
    }
    const AuthUser user = toUser(*account);
    {
        // The session may have been replaced since the snapshot was taken. Comparing digests keeps
        // this user's data from being written over another sign-in.
        QMutexLocker lock(&stateMutex_);
        if (state_.refreshDigest == current.refreshDigest)
            state_.user = user;
    }
    co_return user;
}

// Guards changes that a long-open session alone should not allow. Age is measured from the last
// proof of identity, which using or refreshing the ID token does not renew;
// reauthenticateWithPassword does, by starting a new session. A missing session row fails as well.
void AccountClient::requireRecentLogin()
{
    const auto session = store_->sessionByRefreshDigest(state().refreshDigest);
    if (!session || now() - session->authTimeMs > kRecentLoginMs)
        authError("requires-recent-login",
                  QStringLiteral("This operation needs a recent sign-in; sign in again first."));
}

// Refuses in two cases: the address is locked, or the source has too many failures in the window,
// whatever addresses it tried. It has to run before the password check, so that a locked address
// gets no answer about a password, not even the right one.
void AccountClient::checkThrottle(const QString &email)
{
    if (store_->failures(email).lockedUntilMs > now()
        || store_->countInWindow(QStringLiteral("sign-in-failures:") + source_, now(), kFailureWindowMs, false)
            >= kMaxFailedSignInsPerSource)
        authError("too-many-requests",
                  QStringLiteral("Too many failed attempts; try again later."));
}

void AccountClient::recordFailedSignIn(const QString &email)
{
    const qint64 at = now();
    // Reading and writing the record in one transaction keeps parallel failures from overwriting
    // each other's count.
    store_->transaction([&] {
        AccountStore::Failures f = store_->failures(email);
        // A first failure, or one after the window has passed, starts a new window at this moment.
        // The window is fixed, not sliding: later failures do not move firstAtMs.
        if (f.count == 0 || at - f.firstAtMs > kFailureWindowMs)
            f = AccountStore::Failures{0, at, 0};
        // The failure that reaches the limit sets the lock and puts the count back to 0. With a
        // limit of 3, counts 1 and 2 are stored as they are and the third stores 0 with a lock, so
        // counting starts afresh once the lock has run out.
        if (++f.count >= kMaxFailedSignIns)
            f = AccountStore::Failures{0, at, at + kLockoutMs};
        store_->setFailures(email, f);
        store_->countInWindow(QStringLiteral("sign-in-failures:") + source_, at, kFailureWindowMs, true);
    });
}

QCoro::Task<QByteArray> AccountClient::hashPassword(QString password)
{
    // Hashing runs on hashingPool_, so the calling thread is not held up by it. A hashing failure
    // is carried back as an empty array and turned into an error after the await.
    auto hashing = runOnWorker([password] {
        try {
            return PasswordHasher::hash(password);
        } catch (const BackEndException &) {
            return QByteArray();
        }
    }, hashingPool_);
    const QByteArray hash = co_await hashing;
    if (hash.isEmpty())
        authError(codes::kResourceExhausted, QStringLiteral("The password could not be hashed."));
    co_return hash;
}

QCoro::Task<bool> AccountClient::passwordMatches(QByteArray hash, QString password)
{
    // The future is named before it is awaited: GCC 12 mishandles temporaries with destructors
    // (here the lambda's captures) inside a co_await expression.
    auto verification = runOnWorker([hash, password] {
        // An empty hash stands for an unknown address. The hasher is still called, so that such an
        // address is not given away by an immediate answer; the result is false whatever the
        // password.
        if (hash.isEmpty()) {
            PasswordHasher::verifyAgainstNothing(password);
            return false;
        }
        return PasswordHasher::verify(hash, password);
    }, hashingPool_);
    co_return co_await verification;
}

QCoro::Task<AuthUser> AccountClient::createUserWithEmailAndPassword(QString email, QString password)
{
    // The raw input goes to the server, which applies its own checks; the rules below hold for the
    // local store.
    if (remote_) {
        auto signingUp = remote_->signUp(email, password);
        RemoteAuthClient::Session session = co_await signingUp;
        auto taking = takeRemoteSession(std::move(session), true);
        co_return co_await taking;
    }
    const QString address = requireValidEmail(email);
    requireStrongPassword(password);
    const auto emailTaken = [] {
        authError("email-already-in-use",
                  QStringLiteral("The e-mail address is already in use by another account."));
    };
    // An early look that spares the hashing. It does not settle the matter, since the address can
    // be taken while the hash is computed; insertAccount below decides.
    if (store_->accountByEmail(address))
        emailTaken();
    // This attempt is counted first and then compared, hence > and not >=: with a limit of n, the
    // n-th sign-up passes and the next is refused. Attempts that fail later still count.
    if (store_->countInWindow(QStringLiteral("sign-up:") + source_, now(), kSignUpWindowMs, true)
        > kSignUpsPerSource)
        authError("too-many-requests", QStringLiteral("Too many accounts were made; try again later."));

    const QByteArray hash = co_await hashPassword(password);

    AccountStore::Account account;
    account.uid = SecretToken::newUid();
    account.email = address;
    account.passwordHash = hash;
    account.createdAtMs = now();
    // A false answer here means the address was taken in the meantime, and it gets the same error
    // as the early check.
    if (!store_->insertAccount(account))
        emailTaken();
    co_return co_await startSession(account.uid, true);
}

QCoro::Task<AuthUser> AccountClient::signInWithEmailAndPassword(QString email, QString password)
{
    if (remote_) {
        auto signingIn = remote_->signIn(email, password);
        RemoteAuthClient::Session session = co_await signingIn;
        auto taking = takeRemoteSession(std::move(session), true);
        co_return co_await taking;
    }
    const QString address = requireValidEmail(email);
    checkThrottle(address);
    // A missing account is not reported yet. It goes on with an empty hash, so that it takes the
    // same path through passwordMatches as a wrong password.
    const auto account = store_->accountByEmail(address);
    const QByteArray hash = account ? account->passwordHash : QByteArray();
    const bool matches = co_await passwordMatches(hash, password);
    if (!account || !matches) {
        // Unknown address and wrong password look the same, and both count towards the lock.
        recordFailedSignIn(address);
        invalidCredential();
    }
    // Checked after the password, so only someone who knows it learns that the account is
    // disabled.
    if (account->disabled)
        authError("user-disabled", QStringLiteral("This account has been disabled."));
    // Clears the record of the address only; the failure count of the source stays until its
    // window passes.
    store_->clearFailures(address);
    co_return co_await startSession(account->uid, true);
}

QCoro::Task<AuthUser> AccountClient::signInWithCustomToken(QString token)
{
    if (remote_) {
        auto signingIn = remote_->signInWithCustomToken(token);
        RemoteAuthClient::Session session = co_await signingIn;
        auto taking = takeRemoteSession(std::move(session), true);
        co_return co_await taking;
    }
    // Checks the token against the store's signing key and the current time; an empty answer
    // covers both a bad and an expired token.
    const auto uid = CustomToken::verify(store_->signingKey(), token, now());
    if (!uid)
        authError("invalid-custom-token", QStringLiteral("The custom token is invalid or expired."));
    // A token signs in an account the operator made; it never makes one, nor brings back a
    // deleted one.
    const auto account = store_->accountByUid(*uid);
    if (!account)
        authError("user-not-found", QStringLiteral("There is no account for this token."));
    if (account->disabled)
        authError("user-disabled", QStringLiteral("This account has been disabled."));
    co_return co_await startSession(*uid, true);
}

QCoro::Task<void> AccountClient::signOut()
{
    if (remote_) {
        // The refresh token is taken from a snapshot, because the server needs it to end the
        // sign-in and endRemoteSession erases it.
        const SessionState current = state();
        if (current.user) {
            bool told = true;
            try {
                auto signingOut = remote_->signOut(current.refreshToken);
                co_await signingOut;
            } catch (const BackEndException &) {
                told = false;
            }
            // Signing out here must not fail; the server ends the sign-in when it runs out.
            if (!told)
                qDebug() << "The sign-in could not be ended at the server.";
        }
        co_await endRemoteSession();
        co_return;
    }
    co_await endSession();
}

QCoro::Task<void> AccountClient::reload()
{
    if (remote_) {
        co_await requireRemoteSession();
        // Remembers which sign-in the question belongs to. If another one has replaced it by the
        // time the reply arrives, the reply is dropped below instead of being written over the new
        // user.
        const QString refreshToken = state().refreshToken;
        auto reloading = asSignedIn(remote_->reload());
        const AuthUser user = co_await reloading;
        QMutexLocker lock(&stateMutex_);
        if (state_.user && state_.refreshToken == refreshToken)
            state_.user = user;
        co_return;
    }
    co_await requireLiveAccount();
}

QCoro::Task<QString> AccountClient::getIdToken(bool forceRefresh)
{
    if (remote_) {
        const SessionState current = state();
        if (!current.user)
            authError("no-current-user", QStringLiteral("No user is signed in."));
        // The server is asked only when the token has run out or the caller insists. The token is
        // then read from state_ again, because the refresh replaced it and the snapshot still
        // holds the old one.
        if (forceRefresh || now() >= current.idTokenExpiresAtMs)
            co_await refreshRemoteSession(current.refreshToken);
        co_return state().idToken;
    }
    co_await requireLiveAccount();
    // Read after requireLiveAccount, which may have waited or changed the cached state.
    const SessionState current = state();
    if (!forceRefresh && now() < current.idTokenExpiresAtMs)
        co_return current.idToken;

    const QString idToken = SecretToken::generate();
    const qint64 expiresAt = now() + kIdTokenLifetimeMs;
    // The store learns the new digest before the token is handed out, so whoever receives it can
    // have it verified at once.
    store_->setSessionIdToken(current.refreshDigest, SecretToken::digest(idToken), expiresAt);
    {
        QMutexLocker lock(&stateMutex_);
        // If the session changed meanwhile, its own ID token must stay; the one made here belongs
        // to the earlier session.
        if (state_.refreshDigest == current.refreshDigest) {
            state_.idToken = idToken;
            state_.idTokenExpiresAtMs = expiresAt;
        }
    }
    Q_EMIT idTokenChanged();
    co_return idToken;
}

std::optional<QString> AccountClient::verifyIdToken(const QString &idToken) const
{
    // Only the server can tell of another app's token; this app knows its own.
    if (remote_) {
        // An exact match with this client's own unexpired token is needed; a valid token of
        // another client also yields nothing here.
        const SessionState current = state();
        if (!current.user || idToken.isEmpty() || idToken != current.idToken || now() >= current.idTokenExpiresAtMs)
            return std::nullopt;
        return current.user->uid;
    }
    // Session and account come from one lookup, so expiry and the disabled flag are judged
    // together. This does not mark the session as used.
    const auto found = store_->sessionAndAccountByIdTokenDigest(SecretToken::digest(idToken));
    if (!found || now() >= found->first.idTokenExpiresAtMs || found->second.disabled)
        return std::nullopt;
    return found->second.uid;
}

// Proves the identity of the user who is already signed in. It never switches accounts: another
// address is refused before any password is checked.
QCoro::Task<void> AccountClient::reauthenticateWithPassword(QString email, QString password)
{
    if (remote_) {
        const AuthUser user = co_await requireRemoteSession();
        if (requireValidEmail(email) != user.email)
            authError("user-mismatch", QStringLiteral("The credential does not belong to the signed-in account."));
        auto proving = asSignedIn(remote_->reauthenticate(email, password));
        RemoteAuthClient::Session session = co_await proving;
        auto taking = takeRemoteSession(std::move(session), false);
        co_await taking;
        co_return;
    }
    const AuthUser user = co_await requireLiveAccount();
    const QString address = requireValidEmail(email);
    if (address != user.email)
        authError("user-mismatch",
                  QStringLiteral("The credential does not belong to the signed-in account."));
    // The same throttle and failure record as for a sign-in, so this call offers no extra attempts
    // at guessing a password.
    checkThrottle(address);
    const auto account = store_->accountByUid(user.uid);
    const QByteArray hash = account ? account->passwordHash : QByteArray();
    const bool matches = co_await passwordMatches(hash, password);
    if (!account || !matches) {
        recordFailedSignIn(address);
        invalidCredential();
    }
    store_->clearFailures(address);
    // A fresh session: new tokens, and the proof of identity dated now.
    co_await startSession(user.uid, false);
}

QCoro::Task<void> AccountClient::updatePassword(QString newPassword)
{
    if (remote_) {
        co_await requireRemoteSession();
        requireStrongPassword(newPassword);
        auto changing = asSignedIn(remote_->updatePassword(newPassword));
        RemoteAuthClient::Session session = co_await changing;
        // The server answers a password change with a new session. It replaces the tokens here
        // without announcing a sign-in, since the user is the same.
        auto taking = takeRemoteSession(std::move(session), false);
        co_await taking;
        co_return;
    }
    const AuthUser user = co_await requireLiveAccount();
    // The cheap checks come before the hashing, so a refused request costs no work on the pool.
    requireStrongPassword(newPassword);
    requireRecentLogin();
    const QByteArray hash = co_await hashPassword(newPassword);
    // Read after the hashing, so that the session spared below is the one in use now and not one
    // replaced during the wait.
    const QByteArray keep = state().refreshDigest;
    // Every other device signed in with the old password is signed out; a pending reset link
    // would undo the change, so it stops working too.
    store_->transaction([&] {
        store_->setPasswordHash(user.uid, hash, now());
        store_->deleteSessionsOf(user.uid, keep);
        store_->deleteActionCodes(user.uid, AccountMailer::kResetPassword);
    });
}

QCoro::Task<void> AccountClient::deleteCurrentUser()
{
    if (remote_) {
        co_await requireRemoteSession();
        auto deleting = asSignedIn(remote_->deleteUser());
        co_await deleting;
        co_await endRemoteSession();
        co_return;
    }
    const AuthUser user = co_await requireLiveAccount();
    requireRecentLogin();
    store_->transaction([&] {
        store_->deleteAccount(user.uid, now());
        // The failure record is keyed by address, not by uid. Clearing it lets a new account with
        // the same address start without an old lock.
        if (!user.email.isEmpty())
            store_->clearFailures(user.email);
    });
    // The account is gone already, so this mainly empties the state and the saved token and emits
    // the signals; an error from the store is only logged there.
    co_await endSession();
}

// Makes a single-use code for a mailed link and returns its plain text. The store gets just the
// digest, so the plain code cannot be read back from there later.
QString AccountClient::issueActionCode(const QString &purpose, const QString &uid,
                                      const QString &email, qint64 lifetimeMs)
{
    const QString code = SecretToken::generate();
    AccountStore::ActionCode row;
    row.digest = SecretToken::digest(code);
    row.purpose = purpose;
    row.uid = uid;
    // The address is kept with the code: a link applies only while the account still has the
    // address it was sent to.
    row.email = email;
    row.expiresAtMs = now() + lifetimeMs;
    store_->transaction([&] {
        store_->purgeExpiredActionCodes(now());
        // One live reset link per account: a new one replaces the one before.
        if (purpose == AccountMailer::kResetPassword)
            store_->deleteActionCodes(uid, purpose);
        store_->insertActionCode(row);
    });
    return code;
}

QCoro::Task<void> AccountClient::sendEmailVerification()
{
    if (remote_) {
        co_await requireRemoteSession();
        auto sending = asSignedIn(remote_->sendEmailVerification());
        co_await sending;
        co_return;
    }
    const AuthUser user = co_await requireLiveAccount();
    if (user.email.isEmpty())
        authError("invalid-email", QStringLiteral("The account has no e-mail address."));
    // Counted before the code is made, so a refused request neither stores a code nor replaces a
    // live one.
    throttleMail(user.email);
    const QString code =
        issueActionCode(AccountMailer::kVerifyEmail, user.uid, user.email, kVerifyEmailLifetimeMs);
    co_await mailer_->sendVerification(user.email, code);
}

QCoro::Task<void> AccountClient::sendPasswordResetEmail(QString email)
{
    if (remote_) {
        auto sending = remote_->sendPasswordReset(email);
        co_await sending;
        co_return;
    }
    const QString address = requireValidEmail(email);
    // Runs before the account is looked up, so the limits apply alike to known and unknown
    // addresses.
    throttleMail(address);
    const auto account = store_->accountByEmail(address);
    // Ends without an error, so the caller cannot learn from the answer whether the address has a
    // usable account.
    if (!account || account->disabled)
        co_return;
    const QString code = issueActionCode(AccountMailer::kResetPassword, account->uid, address,
                                         kPasswordResetLifetimeMs);
    co_await mailer_->sendPasswordReset(address, code);
}

namespace {

// Checks a code without using it up; the caller takes it inside its transaction.
AccountStore::ActionCode validActionCode(AccountStore &store, const QString &code,
                                      const QString &purpose, qint64 now)
{
    // Trimming forgives blanks picked up when a code is pasted. A code of another purpose gets the
    // same error as an unknown one, so a verification link cannot reset a password.
    const auto row = store.actionCode(SecretToken::digest(code.trimmed()));
    if (!row || row->purpose != purpose)
        authError("invalid-action-code",
                  QStringLiteral("The link is invalid or has already been used."));
    if (now >= row->expiresAtMs)
        authError("expired-action-code", QStringLiteral("The link has expired."));
    return *row;
}

void takeActionCode(AccountStore &store, const AccountStore::ActionCode &expected)
{
    // Another process may have used the code since it was checked.
    if (!store.takeActionCode(expected.digest))
        authError("invalid-action-code",
                  QStringLiteral("The link is invalid or has already been used."));
}

} // namespace

QCoro::Task<void> AccountClient::applyActionCode(QString code)
{
    if (remote_) {
        auto applying = remote_->applyActionCode(code);
        co_await applying;
        co_return;
    }
    // A first check outside the transaction gives the precise error. The code is used up inside
    // it, where a false answer from the store stops a second use.
    const auto row = validActionCode(*store_, code, AccountMailer::kVerifyEmail, now());
    store_->transaction([&] {
        takeActionCode(*store_, row);
        const auto account = store_->accountByUid(row.uid);
        if (!account || account->email != row.email)
            authError("invalid-action-code",
                      QStringLiteral("The link belongs to an address the account no longer has."));
        store_->setEmailVerified(row.uid, true);
        // Verification codes do not replace one another when issued, so several may be open; one
        // success makes the rest pointless.
        store_->deleteActionCodes(row.uid, AccountMailer::kVerifyEmail);
    });
    co_return;
}

QCoro::Task<QString> AccountClient::verifyPasswordResetCode(QString code)
{
    if (remote_)
{
        auto checking = remote_->verifyPasswordResetCode(code);
        co_return co_await checking;
    }
    // Only looks at the code and leaves it usable, so a form can show the address first and
    // confirmPasswordReset can take the same code afterwards.
    co_return validActionCode(*store_, code, AccountMailer::kResetPassword, now()).email;
}

QCoro::Task<void> AccountClient::confirmPasswordReset(QString code, QString newPassword)
{
    if (remote_) {
        auto confirming = remote_->confirmPasswordReset(code, newPassword);
        co_await confirming;
        co_return;
    }
    requireStrongPassword(newPassword);
    const auto row = validActionCode(*store_, code, AccountMailer::kResetPassword, now());
    // Hashing comes between the check and the use of the code. A bad code costs no hashing, and a
    // failed hashing leaves the link usable.
    const QByteArray hash = co_await hashPassword(newPassword);
    store_->transaction([&] {
        takeActionCode(*store_, row);
        const auto account = store_->accountByUid(row.uid);
        if (!account || account->email != row.email)
            authError("invalid-action-code",
                      QStringLiteral("The link belongs to an address the account no longer has."));
        if (account->disabled)
            authError("user-disabled", QStringLiteral("This account has been disabled."));
        store_->setPasswordHash(row.uid, hash, now());
        // Following the link proved the mailbox is the holder's.
        store_->setEmailVerified(row.uid, true);
        // With an empty digest no session is spared, unlike in updatePassword: whoever was signed
        // in before the reset has to sign in again.
        store_->deleteSessionsOf(row.uid, QByteArray());
        store_->deleteActionCodes(row.uid, AccountMailer::kResetPassword);
        // The holder can sign in with the new password at once, even if failed attempts had locked
        // the address.
        store_->clearFailures(row.email);
    });
}

// The sign-in at the firm's server. The server keeps the accounts and judges every call; here
// live the tokens it handed out, the refresh token kept for the next start, and the signals.

QCoro::Task<AuthUser> AccountClient::takeRemoteSession(RemoteAuthClient::Session session, bool announceSignIn)
{
    // The token before the change decides two later steps: whether an earlier sign-in must be
    // ended at the server and whether anything new has to be saved.
    QString previousRefresh;
    {
        QMutexLocker lock(&stateMutex_);
        previousRefresh = state_.refreshToken;
        // A reply without a refresh token means the present one goes on; storing the empty value
        // would make the next refresh impossible.
        if (session.refreshToken.isEmpty())
            session.refreshToken = previousRefresh;
        state_ = SessionState{session.user, QByteArray(), session.idToken, session.idTokenExpiresAtMs, session.refreshToken};
    }
    // Sent again on every new connection, so the listeners resume as this account.
    remote_->connection()->setIdToken(session.idToken);
    scheduleRemoteRefresh(session.idTokenExpiresAtMs);
    // This object can be destroyed while a co_await below is pending. The guard is tested after
    // these waits and before members or signals are used again.
    const QPointer<AccountClient> self(this);
    // A sign-in over an earlier one ends the earlier one at the server, as it does in this process.
    if (announceSignIn && !previousRefresh.isEmpty() && previousRefresh != session.refreshToken) {
        bool ended = true;
        try {
            auto signingOut = remote_->signOut(previousRefresh);
            co_await signingOut;
        } catch (const BackEndException &) {
            ended = false;
        }
        if (!ended)
            qDebug() << "The earlier sign-in could not be ended at the server.";
        if (!self)
            co_return session.user;
    }
    // An ordinary refresh that keeps its token writes nothing to the secure store.
    if (persistence_ && session.refreshToken != previousRefresh) {
        bool kept = true;
        try {
            co_await persistence_->saveRefreshToken(session.refreshToken);
        } catch (const std::exception &) {
            kept = false;
        }
        if (!kept)
            qDebug() << "The sign-in could not be kept in the secure store for the next start.";
        if (!self)
            co_return session.user;
    }
    if (announceSignIn)
        Q_EMIT authStateChanged();
    Q_EMIT idTokenChanged();
    co_return session.user;
}

QCoro::Task<void> AccountClient::endRemoteSession()
{
    SessionState previous;
    {
        QMutexLocker lock(&stateMutex_);
        previous = std::exchange(state_, SessionState{});
    }
    // Timer and connection are cleared along with the state, so no refresh fires for an ended
    // sign-in and the connection does not go on with its token.
    remoteRefresh_.stop();
    remote_->connection()->setIdToken(QString());
    if (!previous.user)
        co_return;
    const QPointer<AccountClient> self(this);
    if (persistence_) {
        co_await forgetStoredRefreshToken("The sign-in could not be removed from the secure store.");
        if (!self)
            co_return;
    }
    Q_EMIT authStateChanged();
    Q_EMIT idTokenChanged();
}

// The remote counterpart of requireLiveAccount: it makes sure of an unexpired token but does not
// ask the server about the account while the token is current.
QCoro::Task<AuthUser> AccountClient::requireRemoteSession()
{
    const SessionState current = state();
    if (!current.user)
        authError("no-current-user", QStringLiteral("No user is signed in."));
    if (now() >= current.idTokenExpiresAtMs)
        co_await refreshRemoteSession(current.refreshToken);
    // Looked up again, because the sign-in may have ended while the refresh was under way.
    const auto user = state().user;
    if (!user)
        authError("no-current-user", QStringLiteral("No user is signed in."));
    co_return *user;
}

// Exchanges the refresh token for a new session. The token passed in also names the sign-in this
// refresh is for, and it is compared with the state once the reply has arrived.
QCoro::Task<void> AccountClient::refreshRemoteSession(QString refreshToken)
{
    const QPointer<AccountClient> self(this);
    // The error is carried out of the handler because C++ allows no co_await inside a catch block,
    // and ending the session needs one.
    std::optional<BackEndException> refused;
    RemoteAuthClient::Session session;
    try {
        auto refreshing = remote_->refresh(refreshToken);
        session = co_await refreshing;
    } catch (const BackEndException &e) {
        refused = e;
    }
    if (!self)
        co_return;
    if (refused) {
        // Out of reach, or too many calls: the sign-in still stands.
        if (!endsSignIn(refused->code()))
            throw *refused;
        // Ends the sign-in only if it is still the one that was refused; a newer one is left
        // alone, though the caller gets the error either way.
        if (state().refreshToken == refreshToken)
            co_await endRemoteSession();
        authError("user-token-expired", QStringLiteral("The signed-in account is no longer valid; sign in again."));
    }
    // Signed out, or in as someone else, while the refresh travelled: it is not this sign-in's.
    if (state().refreshToken != refreshToken || refreshToken.isEmpty())
        co_return;
    auto taking = takeRemoteSession(std::move(session), false);
    co_await taking;
}

// For the timer and the connection's signal, where nobody awaits the result: a back-end error is
// caught and logged here. After the wait no member is used, so it may finish after this object is
// gone.
QCoro::Task<void> AccountClient::refreshRemoteSessionQuietly()
{
    const QString refreshToken = state().refreshToken;
    if (refreshToken.isEmpty())
        co_return;
    bool refreshed = true;
    try {
        co_await refreshRemoteSession(refreshToken);
    } catch (const BackEndException &) {
        refreshed = false;
    }
    // The next call, or the next connection, tries again; an ended sign-in is already signed out.
    if (!refreshed)
        qDebug() << "The sign-in could not be renewed at the server.";
}

void AccountClient::scheduleRemoteRefresh(qint64 expiresAtMs)
{
    // A token good for 60 minutes is renewed after 55; one with 2 minutes left gives a negative
    // wait, raised to 0, so the timer fires as soon as the event loop runs.
    const qint64 in = std::max<qint64>(0, expiresAtMs - kRemoteRefreshAheadMs - now());
    // QTimer takes an int of milliseconds, about 24.8 days at most, so a longer wait is cut to
    // that. Starting a running timer restarts it, so one refresh is pending at a time.
    remoteRefresh_.start(int(std::min<qint64>(in, std::numeric_limits<int>::max())));
}

// Always ends by throwing. Codes that end the sign-in clear the session first, and the others pass
// through with the sign-in kept.
QCoro::Task<void> AccountClient::rethrowRemote(BackEndException error)
{
    if (endsSignIn(error.code())) {
        co_await endRemoteSession();
        // The server refused the connection's token; in this process that reads as an ended sign-in.
        if (error.code() == QLatin1String(codes::kUnauthenticated))
            authError("user-token-expired", QStringLiteral("The signed-in account is no longer valid; sign in again."));
    }
    throw error;
}

// Wraps server calls made for the signed-in user. Sign-in, sign-up and reset calls are not
// wrapped: a "user-not-found" there concerns the address typed in and must not end the present
// sign-in.
template<class T>
QCoro::Task<T> AccountClient::asSignedIn(QCoro::Task<T> call)
{
    std::optional<BackEndException> refused;
    // An optional, so that T needs no default constructor. It is filled whenever the last line is
    // reached, because rethrowRemote throws after a refusal.
    std::optional<T> value;
    try {
        value.emplace(co_await std::move(call));
    } catch (const BackEndException &e) {
        refused = e;
    }
    if (refused)
        co_await rethrowRemote(*refused);
    co_return std::move(*value);
}

// The overload for calls without a result, since there can be no optional of void.
QCoro::Task<void> AccountClient::asSignedIn(QCoro::Task<void> call)
{
    std::optional<BackEndException> refused;
    try {
        co_await std::move(call);
    } catch (const BackEndException &e) {
        refused = e;
    }
    if (refused)
        co_await rethrowRemote(*refused);
}

QCoro::Task<std::optional<QString>> AccountClient::savedRefreshToken()
{
    // With a user already signed in the saved token is not even read, so restoring cannot displace
    // a sign-in made earlier in this run.
    if (!persistence_ || state().user)
        co_return std::nullopt;
    std::optional<QString> token;
    try {
        token = co_await persistence_->loadRefreshToken();
    } catch (const std::exception &) {
        qDebug() << "The saved sign-in could not be read from the secure store.";
    }
    if (!token || token->isEmpty())
        co_return std::nullopt;
    co_return token;
}

// Needs persistence_ to be set; callers either test it or hold a token that came from it.
// failureLine is kept as a bare pointer across the wait, so pass a string literal.
QCoro::Task<void> AccountClient::forgetStoredRefreshToken(const char *failureLine)
{
    bool cleared = true;
    try {
        co_await persistence_->clearRefreshToken();
    } catch (const std::exception &) {
        cleared = false;
    }
    if (!cleared)
        qDebug() << failureLine;
}

QCoro::Task<void> AccountClient::restoreRemoteSession()
{
    auto loading = savedRefreshToken();
    const std::optional<QString> token = co_await loading;
    if (!token)
        co_return;

    // Kept for after the handler, as a refusal is answered with another co_await.
    std::optional<BackEndException> refused;
    RemoteAuthClient::Session session;
    try {
        auto refreshing = remote_->refresh(*token);
        session = co_await refreshing;
    } catch (const BackEndException &e) {
        refused = e;
    }
    if (refused && !endsSignIn(refused->code())) {
        // Kept for the next start: the server may be back by then.
        qDebug() << "The saved sign-in could not be checked: the server is out of reach.";
        co_return;
    }
    if (refused) {
        co_await forgetStoredRefreshToken("The expired sign-in could not be removed from the secure store.");
        co_return;
    }
    if (session.refreshToken.isEmpty())
        session.refreshToken = *token;
    {
        // Already the kept one: it is not saved again.
        QMutexLocker lock(&stateMutex_);
        // Set in advance so that takeRemoteSession sees the same token before and after. It then
        // neither saves it again nor signs it out at the server as an earlier sign-in, which
        // announceSignIn would otherwise bring about. A token the server has just renewed is not
        // saved by this path either.
        state_.refreshToken = session.refreshToken;
    }
    auto taking = takeRemoteSession(std::move(session), true);
    co_await taking;
}

} // namespace cloud
