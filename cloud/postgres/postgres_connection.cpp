#include "cloud/postgres/postgres_connection.h"

#include "cloud/back_end_exception.h"

#include <libpq-fe.h>

#include <QRegularExpression>

#include <cstring>

namespace cloud {

PostgresResult::PostgresResult(pg_result *result)
    : result_(result)
{
}

PostgresResult::PostgresResult(PostgresResult &&other) noexcept
    : result_(std::exchange(other.result_, nullptr))
{
}

PostgresResult &PostgresResult::operator=(PostgresResult &&other) noexcept
{
    if (this != &other) {
        if (result_)
            PQclear(result_);
        result_ = std::exchange(other.result_, nullptr);
    }
    return *this;
}

PostgresResult::~PostgresResult()
{
    if (result_)
        PQclear(result_);
}

int PostgresResult::rows() const
{
    return result_ ? PQntuples(result_) : 0;
}

int PostgresResult::columns() const
{
    return result_ ? PQnfields(result_) : 0;
}

bool PostgresResult::isNull(int row, int column) const
{
    return PQgetisnull(result_, row, column) != 0;
}

QString PostgresResult::text(int row, int column) const
{
    return QString::fromUtf8(PQgetvalue(result_, row, column), PQgetlength(result_, row, column));
}

QByteArray PostgresResult::bytes(int row, int column) const
{
    return QByteArray(PQgetvalue(result_, row, column), PQgetlength(result_, row, column));
}

qint64 PostgresResult::integer(int row, int column) const
{
    if (PQfformat(result_, column) == 1) {
        // Binary int8/int4 values arrive in network order.
        const auto *data = reinterpret_cast<const unsigned char *>(PQgetvalue(result_, row, column));
        const int length = PQgetlength(result_, row, column);
        qint64 value = (length > 0 && (data[0] & 0x80)) ? -1 : 0;
        for (int i = 0; i < length; ++i)
            value = qint64(quint64(value) << 8) | data[i];
        return value;
    }
    return QByteArray(PQgetvalue(result_, row, column)).toLongLong();
}

bool PostgresResult::boolean(int row, int column) const
{
    const char *value = PQgetvalue(result_, row, column);
    if (PQfformat(result_, column) == 1)
        return value[0] != 0;
    return value[0] == 't';
}

qint64 PostgresResult::affected() const
{
    return result_ ? QByteArray(PQcmdTuples(result_)).toLongLong() : 0;
}

PostgresParam::PostgresParam(const QString &text)
    : data(text.toUtf8())
    , isNull(false)
{
}

PostgresParam::PostgresParam(const char *text)
    : data(text)
    , isNull(false)
{
}

PostgresParam::PostgresParam(qint64 number)
    : data(QByteArray::number(number))
    , isNull(false)
{
}

PostgresParam::PostgresParam(int number)
    : data(QByteArray::number(number))
    , isNull(false)
{
}

PostgresParam::PostgresParam(bool value)
    : data(value ? "true" : "false")
    , isNull(false)
{
}

PostgresParam PostgresParam::binary(const QByteArray &bytes)
{
    PostgresParam param;
    param.data = bytes;
    param.isNull = false;
    param.isBinary = true;
    return param;
}

namespace {

// Numbers and dates are exchanged as text in fixed forms whatever the server's defaults. A
// prepared statement is planned for the values of each execution, as an unnamed one was: a plan
// made once for any value cannot know that a change log is read from its last number or a page
// from its key, and may choose to read a whole table.
#define KORVALINE_SESSION_FORMS "SET client_encoding = 'UTF8'; SET TIME ZONE 'UTC'; SET DateStyle = 'ISO';"
constexpr const char *kSessionSettings = KORVALINE_SESSION_FORMS " SET plan_cache_mode = force_custom_plan";
// Where every statement names its rows by key, planning each execution anew costs several times
// what running it does.
constexpr const char *kSessionSettingsKeptPlans = KORVALINE_SESSION_FORMS " SET plan_cache_mode = auto";
#undef KORVALINE_SESSION_FORMS

QString codeForState(const QByteArray &state)
{
    if (state == "40001" || state == "40P01")
        return QString::fromLatin1(codes::kAborted);
    if (state == "23505")
        return QString::fromLatin1(codes::kAlreadyExists);
    if (state == "57014")
        return QString::fromLatin1(codes::kDeadlineExceeded);
    if (state.startsWith("08") || state == "57P01" || state == "57P02" || state == "57P03")
        return QString::fromLatin1(codes::kUnavailable);
    if (state.startsWith("53"))
        return QString::fromLatin1(codes::kResourceExhausted);
    return QString::fromLatin1(codes::kInternal);
}

} // namespace

PostgresConnection::PostgresConnection(const QString &url, QString plugin, Plans plans)
    : url_(url)
    , plugin_(std::move(plugin))
    , plans_(plans)
{
    const QByteArray conninfo = url.toUtf8();
    conn_ = PQconnectdb(conninfo.constData());
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        const QString reason = conn_ ? QString::fromUtf8(PQerrorMessage(conn_)).trimmed() : QStringLiteral("out of memory");
        if (conn_) {
            PQfinish(conn_);
            conn_ = nullptr;
        }
        throw BackEndException(plugin_, QString::fromLatin1(codes::kUnavailable),
                               QStringLiteral("The database %1 cannot be reached: %2").arg(redacted(url_), reason));
    }
    // Notices ("already exists, skipping") are the server talking to itself, not failures.
    PQsetNoticeProcessor(conn_, [](void *, const char *) {}, nullptr);
    applySessionSettings();
}

void PostgresConnection::applySessionSettings()
{
    exec(QString::fromLatin1(plans_ == Plans::KeptWhereNoWorse ? kSessionSettingsKeptPlans : kSessionSettings));
}

PostgresConnection::~PostgresConnection()
{
    if (conn_)
        PQfinish(conn_);
}

QString PostgresConnection::redacted(const QString &url)
{
    QString text = url;
    // URI form: scheme://user:password@host
    static const QRegularExpression uriPassword(QStringLiteral("(://[^:/@?#]*):[^@/?#]*@"));
    text.replace(uriPassword, QStringLiteral("\\1:***@"));
    // URI parameter and key/value forms: password=...
    static const QRegularExpression keyPassword(QStringLiteral("(password\\s*=\\s*)('[^']*'|[^\\s&]*)"),
                                                QRegularExpression::CaseInsensitiveOption);
    text.replace(keyPassword, QStringLiteral("\\1***"));
    return text;
}

void PostgresConnection::checkConnection()
{
    collectUnread();
    // A database server that restarted closed this connection while it sat idle, and libpq
    // learns of it only when it next reads: what is waiting is read now (without blocking), so
    // the first statement after the restart runs on a new connection instead of failing. The
    // server says goodbye before it closes, so the close is seen by the second read.
    for (int read = 0; read < 2 && PQstatus(conn_) == CONNECTION_OK; ++read)
        PQconsumeInput(conn_);
    if (PQstatus(conn_) == CONNECTION_BAD) {
        // One reconnect: a server restarted or a connection cut while idle is normal in a long
        // running process. A transaction in flight is lost either way and fails.
        PQreset(conn_);
        if (PQstatus(conn_) != CONNECTION_OK)
            throw BackEndException(plugin_, QString::fromLatin1(codes::kUnavailable),
                                   QStringLiteral("The database %1 cannot be reached: %2")
                                       .arg(redacted(url_), QString::fromUtf8(PQerrorMessage(conn_)).trimmed()));
        depth_ = 0;
        // The new session knows none of the old one's prepared statements.
        prepared_.clear();
        deferred_.clear();
        applySessionSettings();
    }
}

void PostgresConnection::fail(pg_result *result, const QString &what)
{
    const QByteArray state = result ? QByteArray(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QByteArray();
    QString message = result ? QString::fromUtf8(PQresultErrorMessage(result)).trimmed() : QString();
    if (message.isEmpty())
        message = QString::fromUtf8(PQerrorMessage(conn_)).trimmed();
    if (result)
        PQclear(result);
    QString code = codeForState(state);
    if (state.isEmpty() && PQstatus(conn_) == CONNECTION_BAD)
        code = QString::fromLatin1(codes::kUnavailable);
    throw BackEndException(plugin_, code, QStringLiteral("%1 (%2): %3").arg(what, redacted(url_), message));
}

namespace {

// Statements prepared per connection at most; past it a statement runs unnamed. The engine's
// statements are a few dozen; only queries with lists of a new length add more.
constexpr size_t kMaxPrepared = 512;
// Deferred statements sent together at most: a pipeline much longer than this fills the socket's
// buffers before the answers are read.
constexpr size_t kMaxDeferred = 256;

struct BoundParams {
    std::vector<const char *> values;
    std::vector<int> lengths;
    std::vector<int> formats;

    explicit BoundParams(const std::vector<PostgresParam> &params)
        : values(params.size())
        , lengths(params.size())
        , formats(params.size())
    {
        for (size_t i = 0; i < params.size(); ++i) {
            values[i] = params[i].isNull ? nullptr : params[i].data.constData();
            lengths[i] = int(params[i].data.size());
            formats[i] = params[i].isBinary ? 1 : 0;
        }
    }
};

bool succeeded(pg_result *result)
{
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

} // namespace

QByteArray PostgresConnection::preparedName(const QByteArray &sql, int params, bool pipelined)
{
    const auto found = prepared_.find(sql);
    if (found != prepared_.end())
        return found->second;
    if (prepared_.size() >= kMaxPrepared)
        return {};
    // Never a name used before on this session: a name whose PREPARE failed may still be taken.
    const QByteArray name = "korvaline_" + QByteArray::number(++preparedCount_);
    if (pipelined) {
        // Its answer is read in turn with the others'; a failure there fails the pipeline.
        if (!PQsendPrepare(conn_, name.constData(), sql.constData(), params, nullptr))
            fail(nullptr, QStringLiteral("A database statement could not be sent"));
    } else {
        pg_result *result = PQprepare(conn_, name.constData(), sql.constData(), params, nullptr);
        if (!succeeded(result))
            fail(result, QStringLiteral("A database statement failed"));
        PQclear(result);
    }
    prepared_.emplace(sql, name);
    return name;
}

PostgresResult PostgresConnection::execOne(const Statement &statement)
{
    pg_result *result = nullptr;
    if (statement.params.empty() && !statement.binaryResult) {
        result = PQexec(conn_, statement.sql.constData());
    } else {
        const BoundParams bound(statement.params);
        const QByteArray name = preparedName(statement.sql, int(statement.params.size()), false);
        const int resultFormat = statement.binaryResult ? 1 : 0;
        if (name.isEmpty())
            result = PQexecParams(conn_, statement.sql.constData(), int(statement.params.size()), nullptr, bound.values.data(),
                                  bound.lengths.data(), bound.formats.data(), resultFormat);
        else
            result = PQexecPrepared(conn_, name.constData(), int(statement.params.size()), bound.values.data(), bound.lengths.data(),
                                    bound.formats.data(), resultFormat);
    }
    if (!succeeded(result))
        fail(result, QStringLiteral("A database statement failed"));
    return PostgresResult(result);
}

PostgresResult PostgresConnection::execPipeline(std::vector<Statement> statements)
{
    if (!PQenterPipelineMode(conn_))
        fail(nullptr, QStringLiteral("A database pipeline could not be started"));
    // What each statement sent: a PREPARE answers first when the statement is new here.
    std::vector<bool> preparedNow;
    preparedNow.reserve(statements.size());
    bool sent = true;
    for (const Statement &statement : statements) {
        const BoundParams bound(statement.params);
        const size_t known = prepared_.size();
        const QByteArray name = preparedName(statement.sql, int(statement.params.size()), true);
        preparedNow.push_back(prepared_.size() != known);
        const int resultFormat = statement.binaryResult ? 1 : 0;
        if (name.isEmpty())
            sent = PQsendQueryParams(conn_, statement.sql.constData(), int(statement.params.size()), nullptr, bound.values.data(),
                                     bound.lengths.data(), bound.formats.data(), resultFormat);
        else
            sent = PQsendQueryPrepared(conn_, name.constData(), int(statement.params.size()), bound.values.data(), bound.lengths.data(),
                                       bound.formats.data(), resultFormat);
        if (!sent)
            break;
    }
    sent = sent && PQpipelineSync(conn_);
    if (!sent) {
        // The connection broke while sending; nothing more can be read from it.
        for (size_t i = 0; i < preparedNow.size(); ++i) {
            if (preparedNow[i])
                prepared_.erase(statements[i].sql);
        }
        PQexitPipelineMode(conn_);
        fail(nullptr, QStringLiteral("A database statement could not be sent"));
    }
    pg_result *failure = nullptr;
    PostgresResult last;
    // Whether the statement (or its PREPARE) succeeded.
    const auto take = [&](size_t index, bool keep) {
        // One result per statement, then a null that ends it.
        pg_result *result = PQgetResult(conn_);
        while (pg_result *more = PQgetResult(conn_))
            PQclear(more);
        if (!result) {
            if (!failure)
                failure = PQmakeEmptyPGresult(conn_, PGRES_FATAL_ERROR);
            return false;
        }
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_PIPELINE_ABORTED || !succeeded(result)) {
            if (!failure && status != PGRES_PIPELINE_ABORTED)
                failure = result;
            else
                PQclear(result);
            return false;
        }
        if (!keep) {
            PQclear(result);
            return true;
        }
        PostgresResult wrapped(result);
        if (statements[index].onResult && !failure)
            statements[index].onResult(wrapped);
        if (index + 1 == statements.size())
            last = std::move(wrapped);
        return true;
    };
    for (size_t i = 0; i < statements.size(); ++i) {
        // A PREPARE that did not run leaves no statement of the name: it is prepared again the
        // next time. One that ran stays, whatever became of the transaction.
        if (preparedNow[i] && !take(i, false))
            prepared_.erase(statements[i].sql);
        take(i, true);
    }
    // The sync's own answer closes the pipeline.
    while (pg_result *result = PQgetResult(conn_)) {
        const bool synced = PQresultStatus(result) == PGRES_PIPELINE_SYNC;
        PQclear(result);
        if (synced)
            break;
    }
    PQexitPipelineMode(conn_);
    if (failure)
        fail(failure, QStringLiteral("A database statement failed"));
    return last;
}

void PostgresConnection::sendUnread(const char *sql)
{
    if (!PQsendQuery(conn_, sql))
        fail(nullptr, QStringLiteral("A database statement could not be sent"));
    unread_ = true;
}

void PostgresConnection::collectUnread()
{
    if (!std::exchange(unread_, false))
        return;
    while (pg_result *result = PQgetResult(conn_))
        PQclear(result);
}

PostgresResult PostgresConnection::exec(const QString &sql, const std::vector<PostgresParam> &params, bool binaryResult)
{
    collectUnread();
    if (depth_ == 0 && deferred_.empty())
        checkConnection();
    Statement statement{sql.toUtf8(), params, binaryResult, {}};
    if (deferred_.empty())
        return execOne(statement);
    std::vector<Statement> statements = std::exchange(deferred_, {});
    statements.push_back(std::move(statement));
    return execPipeline(std::move(statements));
}

void PostgresConnection::defer(const QString &sql, std::vector<PostgresParam> params, std::function<void(const PostgresResult &)> onResult)
{
    deferred_.push_back(Statement{sql.toUtf8(), std::move(params), false, std::move(onResult)});
    if (deferred_.size() >= kMaxDeferred)
        flush();
}

void PostgresConnection::deferLocalSetting(const QString &name, const QString &value)
{
    Statement statement{QByteArrayLiteral("SELECT set_config($1, $2, true)"), {name, value}, false, {}};
    statement.localSetting = true;
    deferred_.push_back(std::move(statement));
    if (deferred_.size() >= kMaxDeferred)
        flush();
}

void PostgresConnection::flush()
{
    if (deferred_.empty())
        return;
    collectUnread();
    execPipeline(std::exchange(deferred_, {}));
}

void PostgresConnection::execScript(const QString &sql)
{
    flush();
    exec(sql);
}

void PostgresConnection::transaction(const std::function<void()> &work, const char *isolation)
{
    if (depth_ > 0) {
        ++depth_;
        try {
            work();
        } catch (...) {
            --depth_;
            throw;
        }
        --depth_;
        return;
    }
    checkConnection();
    // Goes out with the transaction's first statement.
    defer(QStringLiteral("BEGIN ISOLATION LEVEL %1").arg(QString::fromLatin1(isolation)));
    depth_ = 1;
    try {
        work();
        depth_ = 0;
        while (!deferred_.empty() && deferred_.back().localSetting)
            deferred_.pop_back();
        if (deferred_.empty() && std::strstr(isolation, "READ ONLY"))
            sendUnread("COMMIT");
        else
            exec(QStringLiteral("COMMIT"));
    } catch (...) {
        depth_ = 0;
        // What was not sent yet is dropped with the transaction.
        deferred_.clear();
        collectUnread();
        if (PQstatus(conn_) == CONNECTION_OK) {
            pg_result *rollback = PQexec(conn_, "ROLLBACK");
            if (rollback)
                PQclear(rollback);
        }
        throw;
    }
}

bool PostgresConnection::transactionBroken() const
{
    return PQtransactionStatus(conn_) != PQTRANS_INTRANS;
}

void PostgresConnection::listen(const QString &channel)
{
    // Channel names are identifiers: quote them as one, never splice raw text.
    const QByteArray name = channel.toUtf8();
    char *quoted = PQescapeIdentifier(conn_, name.constData(), size_t(name.size()));
    if (!quoted)
        fail(nullptr, QStringLiteral("A channel name could not be quoted"));
    const QString statement = QStringLiteral("LISTEN %1").arg(QString::fromUtf8(quoted));
    PQfreemem(quoted);
    exec(statement);
}

int PostgresConnection::socket() const
{
    return conn_ ? PQsocket(conn_) : -1;
}

QStringList PostgresConnection::takeNotifications()
{
    collectUnread();
    QStringList payloads;
    if (!PQconsumeInput(conn_))
        fail(nullptr, QStringLiteral("The database connection broke"));
    while (PGnotify *notify = PQnotifies(conn_)) {
        payloads << QString::fromUtf8(notify->extra);
        PQfreemem(notify);
    }
    return payloads;
}

void PostgresConnection::cancel()
{
    if (!conn_)
        return;
    if (PGcancel *request = PQgetCancel(conn_)) {
        char error[256];
        PQcancel(request, error, int(sizeof error));
        PQfreeCancel(request);
    }
}

void PostgresSchema::migrate(PostgresConnection &connection, const QString &component, const QStringList &migrations)
{
    // Every connection a server opens comes here (a reader thread's too): one already current
    // answers without waiting for the lock that servers migrating at once take in turn.
    if (version(connection, component) == int(migrations.size()))
        return;
    connection.transaction([&] {
        // One lock for every component's migrations: a second server starting now waits here and
        // then finds the work done.
        connection.exec(QStringLiteral("SELECT pg_advisory_xact_lock(4815162342)"));
        connection.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS korvaline_schema(component text PRIMARY KEY, version integer NOT NULL)"));
        const std::optional<int> current = version(connection, component);
        const int have = current.value_or(0);
        const int known = int(migrations.size());
        if (have > known)
            throw BackEndException(QStringLiteral("back_end"), QString::fromLatin1(codes::kFailedPrecondition),
                                   QStringLiteral("The database %1 holds %2 tables of version %3, newer than this server knows (%4). "
                                                  "Update the server.")
                                       .arg(connection.location(), component)
                                       .arg(have)
                                       .arg(known));
        for (int step = have; step < known; ++step)
            connection.execScript(migrations.at(step));
        if (have != known) {
            connection.exec(QStringLiteral("INSERT INTO korvaline_schema(component, version) VALUES ($1, $2) "
                                           "ON CONFLICT (component) DO UPDATE SET version = EXCLUDED.version"),
                            {component, known});
        }
    });
}

std::optional<int> PostgresSchema::version(PostgresConnection &connection, const QString &component)
{
    const PostgresResult exists = connection.exec(QStringLiteral("SELECT to_regclass('korvaline_schema') IS NOT NULL"));
    if (!exists.boolean(0, 0))
        return std::nullopt;
    const PostgresResult row = connection.exec(QStringLiteral("SELECT version FROM korvaline_schema WHERE component = $1"), {component});
    if (row.rows() == 0)
        return std::nullopt;
    return int(row.integer(0, 0));
}

} // namespace cloud
