#pragma once

#include "cloud/accounts/account_store.h"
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

// The accounts of the embedded engine, kept in the same SQLite file as the documents (tables
// prefixed auth_). Made through StorageFactory; what a store promises is AccountStore's.
class KORVALINE_CLOUD_EXPORT AuthStore final : public AccountStore {
public:
    // Opens (creating when missing, unless `options` say otherwise) the database file. Throws
    // StoreFileException naming the file: "unavailable" when it cannot be opened,
    // "failed-precondition" when it is damaged or not this application's store.
    static std::shared_ptr<AuthStore> open(const QString &path, const StoreFile::Options &options = {});
    ~AuthStore() override;

    const QString &path() const noexcept { return path_; }

    // Runs `work` in one write transaction; an exception rolls everything back and propagates.
    void transaction(const std::function<void()> &work) override;

    std::optional<Account> accountByUid(const QString &uid) override;
    std::optional<Account> accountByEmail(const QString &email) override;
    // The account behind a live session; none once the session was ended.
    std::optional<Account> accountBySession(const QByteArray &refreshDigest) override;
    // False when the e-mail address (or the uid) is already taken, or the uid belonged to an
    // account that was deleted.
    bool insertAccount(const Account &account) override;
    void setPasswordHash(const QString &uid, const QByteArray &hash, qint64 atMs) override;
    void setEmailVerified(const QString &uid, bool verified) override;
    void setDisabled(const QString &uid, bool disabled) override;
    void setLastSignIn(const QString &uid, qint64 atMs) override;
    // Removes the account with its sessions and pending action codes, and keeps its uid as a
    // tombstone so that no token or operator brings the account back.
    void deleteAccount(const QString &uid, qint64 atMs) override;
    bool isDeleted(const QString &uid) override;

    void insertSession(const Session &session) override;
    std::optional<Session> sessionByRefreshDigest(const QByteArray &digest) override;
    std::optional<Session> sessionByIdTokenDigest(const QByteArray &digest) override;
    void setSessionAuthTime(const QByteArray &refreshDigest, qint64 atMs) override;
    void setSessionIdToken(const QByteArray &refreshDigest, const QByteArray &idTokenDigest,
                           qint64 expiresAtMs) override;
    void setSessionLastUsed(const QByteArray &refreshDigest, qint64 atMs) override;
    void deleteSession(const QByteArray &refreshDigest) override;
    // Every session of `uid` but `keep` (pass an empty digest to end them all).
    void deleteSessionsOf(const QString &uid, const QByteArray &keep) override;

    void insertActionCode(const ActionCode &code) override;
    std::optional<ActionCode> actionCode(const QByteArray &digest) override;
    // Reads and deletes in one step, so a code is honoured at most once even across processes.
    std::optional<ActionCode> takeActionCode(const QByteArray &digest) override;
    void deleteActionCodes(const QString &uid, const QString &purpose) override;
    void purgeExpiredActionCodes(qint64 nowMs) override;

    Failures failures(const QString &email) override;
    void setFailures(const QString &email, const Failures &failures) override;
    void clearFailures(const QString &email) override;

    // How many events `key` counted since `windowStartMs`; a window older than `windowMs` starts
    // again at zero. `countOne` adds the event being asked about.
    int countInWindow(const QString &key, qint64 nowMs, qint64 windowMs, bool countOne) override;

    // The key that signs custom tokens. It lives in its own file beside the database (owner-only,
    // made from the random source on first use), never in the database with the documents, so
    // a copy of the data is no copy of the key; every process on this database shares it.
    QByteArray signingKey() override;
    std::optional<qint64> changeCount() override;
    // Where that key is kept.
    QString signingKeyPath() const;

    // The statements every request asks (whom an ID token stands for), prepared once.
    struct PreparedStatements;

private:
    explicit AuthStore(std::unique_ptr<StoreFile> file);
    void createSchema();
    void addColumnIfMissing(const char *table, const char *column, const char *definition);

    QString path_;
    std::unique_ptr<StoreFile> file_;
    sqlite3 *db_;
    // Gone before the file they were prepared on.
    std::unique_ptr<PreparedStatements> prepared_;
    QRecursiveMutex mutex_;
    int transactionDepth_ = 0;
    QByteArray signingKey_;
};

} // namespace cloud
