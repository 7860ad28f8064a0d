#pragma once

#include "cloud/accounts/account_store.h"
#include "cloud/postgres/postgres_connection.h"

#include <QByteArray>
#include <QRecursiveMutex>
#include <QString>

#include <memory>

namespace cloud {

// The accounts of korvaline-server on PostgreSQL (tables prefixed auth_, in the connection's
// schema). Several server processes share one database: a write transaction holds one advisory
// lock of the accounts for its whole length, so a read-then-write (a rate counter, a sign-up
// after a tombstone check) is never overtaken by another process, as on the embedded store.
// One connection serves every thread, one call at a time; `transaction` keeps it for the
// calling thread until its work is done, and calls made inside it on that thread join it.
class PostgresAccountStore final : public AccountStore {
public:
    // Connects and lays out or migrates the tables. `signingKeyFile` names the file of the key
    // that signs tokens (made on first use); empty leaves the store without one, and asking for
    // the key fails "failed-precondition".
    static std::shared_ptr<PostgresAccountStore> open(const QString &url, const QString &signingKeyFile);

    void transaction(const std::function<void()> &work) override;

    std::optional<Account> accountByUid(const QString &uid) override;
    std::optional<Account> accountByEmail(const QString &email) override;
    std::optional<Account> accountBySession(const QByteArray &refreshDigest) override;
    bool insertAccount(const Account &account) override;
    void setPasswordHash(const QString &uid, const QByteArray &hash, qint64 atMs) override;
    void setEmailVerified(const QString &uid, bool verified) override;
    void setDisabled(const QString &uid, bool disabled) override;
    void setLastSignIn(const QString &uid, qint64 atMs) override;
    void deleteAccount(const QString &uid, qint64 atMs) override;
    bool isDeleted(const QString &uid) override;

    void insertSession(const Session &session) override;
    std::optional<Session> sessionByRefreshDigest(const QByteArray &digest) override;
    std::optional<Session> sessionByIdTokenDigest(const QByteArray &digest) override;
    std::optional<std::pair<Session, Account>> sessionAndAccountByIdTokenDigest(const QByteArray &digest) override;
    void setSessionAuthTime(const QByteArray &refreshDigest, qint64 atMs) override;
    void setSessionIdToken(const QByteArray &refreshDigest, const QByteArray &idTokenDigest, qint64 expiresAtMs) override;
    void setSessionLastUsed(const QByteArray &refreshDigest, qint64 atMs) override;
    void deleteSession(const QByteArray &refreshDigest) override;
    void deleteSessionsOf(const QString &uid, const QByteArray &keep) override;

    void insertActionCode(const ActionCode &code) override;
    std::optional<ActionCode> actionCode(const QByteArray &digest) override;
    std::optional<ActionCode> takeActionCode(const QByteArray &digest) override;
    void deleteActionCodes(const QString &uid, const QString &purpose) override;
    void purgeExpiredActionCodes(qint64 nowMs) override;

    Failures failures(const QString &email) override;
    void setFailures(const QString &email, const Failures &failures) override;
    void clearFailures(const QString &email) override;

    int countInWindow(const QString &key, qint64 nowMs, qint64 windowMs, bool countOne) override;

    // Read from the deployment's key file, never from the database, so a copy of the database
    // (a dump, a standby) is no copy of the key.
    QByteArray signingKey() override;

private:
    PostgresAccountStore(const QString &url, QString signingKeyFile);
    PostgresResult exec(const char *sql, const std::vector<PostgresParam> &params);

    QRecursiveMutex mutex_;
    PostgresConnection connection_;
    QString signingKeyFile_;
    QByteArray signingKey_;
};

} // namespace cloud
