#pragma once

#include "cloud/cloud_export.h"
#include "cloud/store_file.h"

#include <QByteArray>
#include <QRecursiveMutex>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

struct sqlite3;

namespace cloud {

// The accounts of the back end, kept in the same SQLite file as the documents (tables prefixed
// auth_). Plain rows in, plain rows out: the rules (expiry, throttling, re-authentication) live in
// FirebaseAuth. Every method is safe to call from any thread; a sequence that must be atomic runs
// inside `transaction`. Secrets never reach this class in the clear: passwords arrive hashed,
// tokens arrive as digests.
class KORVALINE_CLOUD_EXPORT AuthStore {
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

    // Opens (creating when missing, unless `options` say otherwise) the database file. Throws
    // StoreFileException naming the file: "unavailable" when it cannot be opened,
    // "failed-precondition" when it is damaged or not this application's store.
    static std::shared_ptr<AuthStore> open(const QString &path, const StoreFile::Options &options = {});
    ~AuthStore();

    AuthStore(const AuthStore &) = delete;
    AuthStore &operator=(const AuthStore &) = delete;

    const QString &path() const noexcept { return path_; }

    // Runs `work` in one write transaction; an exception rolls everything back and propagates.
    void transaction(const std::function<void()> &work);

    std::optional<Account> accountByUid(const QString &uid);
    std::optional<Account> accountByEmail(const QString &email);
    // The account behind a live session; none once the session was ended.
    std::optional<Account> accountBySession(const QByteArray &refreshDigest);
    // False when the e-mail address (or the uid) is already taken, or the uid belonged to an
    // account that was deleted.
    bool insertAccount(const Account &account);
    void setPasswordHash(const QString &uid, const QByteArray &hash, qint64 atMs);
    void setEmailVerified(const QString &uid, bool verified);
    void setDisabled(const QString &uid, bool disabled);
    void setLastSignIn(const QString &uid, qint64 atMs);
    // Removes the account with its sessions and pending action codes, and keeps its uid as a
    // tombstone so that no token or operator brings the account back.
    void deleteAccount(const QString &uid, qint64 atMs);
    bool isDeleted(const QString &uid);

    void insertSession(const Session &session);
    std::optional<Session> sessionByRefreshDigest(const QByteArray &digest);
    std::optional<Session> sessionByIdTokenDigest(const QByteArray &digest);
    void setSessionAuthTime(const QByteArray &refreshDigest, qint64 atMs);
    void setSessionIdToken(const QByteArray &refreshDigest, const QByteArray &idTokenDigest,
                           qint64 expiresAtMs);
    void setSessionLastUsed(const QByteArray &refreshDigest, qint64 atMs);
    void deleteSession(const QByteArray &refreshDigest);
    // Every session of `uid` but `keep` (pass an empty digest to end them all).
    void deleteSessionsOf(const QString &uid, const QByteArray &keep);

    void insertActionCode(const ActionCode &code);
    std::optional<ActionCode> actionCode(const QByteArray &digest);
    // Reads and deletes in one step, so a code is honoured at most once even across processes.
    std::optional<ActionCode> takeActionCode(const QByteArray &digest);
    void deleteActionCodes(const QString &uid, const QString &purpose);
    void purgeExpiredActionCodes(qint64 nowMs);

    Failures failures(const QString &email);
    void setFailures(const QString &email, const Failures &failures);
    void clearFailures(const QString &email);

    // How many events `key` counted since `windowStartMs`; a window older than `windowMs` starts
    // again at zero. `countOne` adds the event being asked about.
    int countInWindow(const QString &key, qint64 nowMs, qint64 windowMs, bool countOne);

    // The key that signs custom tokens. It lives in its own file beside the database (owner-only,
    // made from the random source on first use), never in the database with the documents, so
    // a copy of the data is no copy of the key; every process on this database shares it.
    QByteArray signingKey();
    // Where that key is kept.
    QString signingKeyPath() const;

private:
    explicit AuthStore(std::unique_ptr<StoreFile> file);
    void createSchema();
    void addColumnIfMissing(const char *table, const char *column, const char *definition);

    QString path_;
    std::unique_ptr<StoreFile> file_;
    sqlite3 *db_;
    QRecursiveMutex mutex_;
    int transactionDepth_ = 0;
    QByteArray signingKey_;
};

} // namespace cloud
