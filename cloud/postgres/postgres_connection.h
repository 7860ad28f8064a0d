#pragma once


#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

struct pg_conn;
struct pg_result;

namespace cloud {

// One result of a statement, freed with it. Values come back in PostgreSQL's text form, bytea
// columns in their binary form (the statements ask for binary results only where they say so).
class PostgresResult {
public:
    PostgresResult() = default;
    explicit PostgresResult(pg_result *result);
    PostgresResult(PostgresResult &&other) noexcept;
    PostgresResult &operator=(PostgresResult &&other) noexcept;
    PostgresResult(const PostgresResult &) = delete;
    PostgresResult &operator=(const PostgresResult &) = delete;
    ~PostgresResult();

    int rows() const;
    int columns() const;
    bool isNull(int row, int column) const;
    QString text(int row, int column) const;
    // The raw bytes of a value: the bytea itself in a binary result.
    QByteArray bytes(int row, int column) const;
    qint64 integer(int row, int column) const;
    bool boolean(int row, int column) const;
    // Rows changed by an INSERT, UPDATE or DELETE.
    qint64 affected() const;

private:
    pg_result *result_ = nullptr;
};

// One value bound to a statement parameter: text, or binary for bytea. Values are always bound,
// never spliced into the statement, so no input can change what a statement does.
struct PostgresParam {
    PostgresParam() = default; // NULL
    PostgresParam(const QString &text);
    PostgresParam(const char *text);
    PostgresParam(qint64 number);
    PostgresParam(int number);
    PostgresParam(bool value);
    static PostgresParam binary(const QByteArray &bytes);
    static PostgresParam null() { return {}; }

    QByteArray data;
    bool isNull = true;
    bool isBinary = false;
};

// One libpq connection to the deployment's database. Not shared between threads.
//
// A statement with parameters is prepared once per connection and executed by name afterwards:
// the server parses it once. A statement whose answer the caller does not need can be deferred:
// it goes out with the next statement that needs one (in libpq's pipeline mode, one round trip
// for all of them), and a failure of it surfaces there. A transaction's BEGIN goes out with its
// first statement and its COMMIT with its last deferred writes.
//
// Every call fails with BackEndException: "unavailable" when the server cannot be reached or the
// connection broke, "aborted" for a serialization failure or a deadlock (the caller may retry
// the whole transaction), "already-exists" for a unique violation and "internal" otherwise.
// The connection string's password never appears in a message.
class PostgresConnection {
public:
    // How the server plans a prepared statement: for the values of each execution, or once where
    // that costs no more (for a connection whose statements all name their rows by key).
    enum class Plans { PerExecution, KeptWhereNoWorse };

    // `url` is a libpq connection string or URI ("postgresql://user@host/db?..."). `plugin` names
    // the part of the back end in failures ("documents", "accounts").
    PostgresConnection(const QString &url, QString plugin, Plans plans = Plans::PerExecution);
    ~PostgresConnection();
    PostgresConnection(const PostgresConnection &) = delete;
    PostgresConnection &operator=(const PostgresConnection &) = delete;

    // The connection string with any password left out, for messages and logs.
    static QString redacted(const QString &url);
    QString location() const { return redacted(url_); }

    PostgresResult exec(const QString &sql, const std::vector<PostgresParam> &params = {}, bool binaryResult = false);
    // Sends `sql` with the next statement that is executed (or flushed) on this connection, and
    // hands its result to `onResult`, when given, then. One statement only, no script.
    void defer(const QString &sql, std::vector<PostgresParam> params = {}, std::function<void(const PostgresResult &)> onResult = {});
    // Inside a transaction: sets `name` to `value` for the rest of it, sent with the transaction's
    // next statement. Should the transaction end first, the setting is not sent at all: the end
    // would undo it anyway, and a read-only transaction's COMMIT keeps going out unanswered.
    void deferLocalSetting(const QString &name, const QString &value);
    // Sends the deferred statements now, if any.
    void flush();
    // Plain statements with no parameters, several at once (the schema's migrations).
    void execScript(const QString &sql);

    // Runs `work` in one transaction at `isolation` ("READ COMMITTED", "REPEATABLE READ",
    // "SERIALIZABLE"); an exception rolls back and propagates. A transaction already open on this
    // connection is joined instead. One that is READ ONLY ("REPEATABLE READ READ ONLY") returns
    // once its COMMIT is sent: a read-only transaction's answers are final when its statements
    // answered, so its COMMIT's reply is read with the connection's next statement instead of
    // costing a round trip of its own.
    void transaction(const std::function<void()> &work, const char *isolation = "READ COMMITTED");
    bool inTransaction() const { return depth_ > 0; }
    // Inside a transaction: the database refused a statement of it (or the connection broke), so
    // nothing more of it can stand.
    bool transactionBroken() const;

    // Wake-ups: LISTEN on `channel`; the socket becomes readable when a notification may have
    // arrived, and `takeNotifications` returns the payloads that did (without blocking).
    void listen(const QString &channel);
    int socket() const;
    QStringList takeNotifications();

    // Asks the server to cancel the statement running now; safe from any thread.
    void cancel();

    pg_conn *handle() const { return conn_; }

private:
    struct Statement {
        QByteArray sql;
        std::vector<PostgresParam> params;
        bool binaryResult = false;
        std::function<void(const PostgresResult &)> onResult;
        // A transaction-local setting: dropped when nothing of the transaction follows it.
        bool localSetting = false;
    };

    [[noreturn]] void fail(pg_result *result, const QString &what);
    void checkConnection();
    // The name `sql` is prepared under on this connection, preparing it (or sending its PREPARE
    // ahead in a pipeline) the first time; empty when the cache is full and it runs unnamed.
    QByteArray preparedName(const QByteArray &sql, int params, bool pipelined);
    PostgresResult execOne(const Statement &statement);
    // Sends `sql` (no parameters) and leaves its reply to collectUnread(): a read-only
    // transaction's COMMIT, whose outcome changes nothing.
    void sendUnread(const char *sql);
    // Reads and drops the reply sendUnread left, before anything else goes out. A failure there is
    // not the next statement's: a connection it broke is found and made anew by checkConnection.
    void collectUnread();
    // Sends `statements` in one pipeline and returns the last one's result; the first failure
    // throws once every result has been read.
    PostgresResult execPipeline(std::vector<Statement> statements);

    // The session's fixed forms and its planning, on every (re)connection.
    void applySessionSettings();
    QString url_;
    QString plugin_;
    Plans plans_ = Plans::PerExecution;
    pg_conn *conn_ = nullptr;
    int depth_ = 0;
    bool unread_ = false;
    std::unordered_map<QByteArray, QByteArray> prepared_;
    quint64 preparedCount_ = 0;
    std::vector<Statement> deferred_;
};

// Versioned migrations of one component's tables ("documents", "accounts"), applied in order at
// start under an advisory lock, so servers starting together migrate once. A database whose
// recorded version is newer than the migrations known here is refused: an older server must not
// write into a layout it does not understand.
class PostgresSchema {
public:
    // Migration N (1-based) brings the component from version N-1 to N.
    static void migrate(PostgresConnection &connection, const QString &component, const QStringList &migrations);
    static std::optional<int> version(PostgresConnection &connection, const QString &component);
};

} // namespace cloud
