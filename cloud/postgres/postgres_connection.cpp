#include "cloud/postgres/postgres_connection.h"

#include "cloud/back_end_exception.h"

#include <libpq-fe.h>

#include <QRegularExpression>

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

PostgresConnection::PostgresConnection(const QString &url, QString plugin)
    : url_(url)
    , plugin_(std::move(plugin))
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
    // Numbers and dates are exchanged as text in fixed forms whatever the server's defaults.
    exec(QStringLiteral("SET client_encoding = 'UTF8'; SET TIME ZONE 'UTC'; SET DateStyle = 'ISO'"));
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
        exec(QStringLiteral("SET client_encoding = 'UTF8'; SET TIME ZONE 'UTC'; SET DateStyle = 'ISO'"));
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

PostgresResult PostgresConnection::exec(const QString &sql, const std::vector<PostgresParam> &params, bool binaryResult)
{
    if (depth_ == 0)
        checkConnection();
    const QByteArray statement = sql.toUtf8();
    pg_result *result = nullptr;
    if (params.empty() && !binaryResult) {
        result = PQexec(conn_, statement.constData());
    } else {
        std::vector<const char *> values(params.size());
        std::vector<int> lengths(params.size());
        std::vector<int> formats(params.size());
        for (size_t i = 0; i < params.size(); ++i) {
            values[i] = params[i].isNull ? nullptr : params[i].data.constData();
            lengths[i] = int(params[i].data.size());
            formats[i] = params[i].isBinary ? 1 : 0;
        }
        result = PQexecParams(conn_, statement.constData(), int(params.size()), nullptr, values.data(), lengths.data(),
                              formats.data(), binaryResult ? 1 : 0);
    }
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(result, QStringLiteral("A database statement failed"));
    return PostgresResult(result);
}

void PostgresConnection::execScript(const QString &sql)
{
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
    exec(QStringLiteral("BEGIN ISOLATION LEVEL %1").arg(QString::fromLatin1(isolation)));
    depth_ = 1;
    try {
        work();
        depth_ = 0;
        exec(QStringLiteral("COMMIT"));
    } catch (...) {
        depth_ = 0;
        if (PQstatus(conn_) == CONNECTION_OK) {
            pg_result *rollback = PQexec(conn_, "ROLLBACK");
            if (rollback)
                PQclear(rollback);
        }
        throw;
    }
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
