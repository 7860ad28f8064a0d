/*
 * Turns environment variables into one checked settings object before the server starts. The
 * deployment settings are read first, then the server's own variables override or complete them;
 * later defaults build on earlier results, so the database path and storage engine must be settled
 * before the key and certificate paths. A value that is out of range or contradicts another throws
 * std::invalid_argument, which serverMain logs as the reason for stopping before it returns 1. The
 * thread-count helpers derive defaults from the machine's cores, and the storage accessors choose
 * between file path and connection string by the engine.
 */
#include "server/server_settings.h"

#include "cloud/functions/secret_box.h"
#include "cloud/postgres/postgres_connection.h"
#include "cloud/remote/wire_protocol.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <stdexcept>

namespace server {

namespace {

QString value(const QProcessEnvironment &environment, const char *name)
{
    // Trimming makes a variable holding only spaces come back empty, so callers treat it like one
    // that is not set.
    return environment.value(QString::fromLatin1(name)).trimmed();
}

// A whole number within [low, high], or `fallback` when the variable is not set.
qint64 number(const QProcessEnvironment &environment, const char *name, qint64 fallback, qint64 low, qint64 high)
{
    // The fallback is returned without a range check, so a default outside [low, high] would pass
    // unnoticed.
    const QString text = value(environment, name);
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    const qint64 parsed = text.toLongLong(&ok);
    // Text such as "10k", or a number too large for 64 bits, clears `ok` and is refused like one
    // outside the bounds, rather than being cut to fit.
    if (!ok || parsed < low || parsed > high)
        throw std::invalid_argument(QStringLiteral("%1 must be a whole number from %2 to %3.").arg(QString::fromLatin1(name)).arg(low).arg(high).toStdString());
    return parsed;
}

} // namespace

ServerSettings ServerSettings::fromEnvironment(const QProcessEnvironment &environment)
{
    ServerSettings s;
    s.deployment = cloud::DeploymentSettings::fromEnvironment(environment);

    s.databasePath = value(environment, "KORVALINE_SERVER_DATABASE");
    // Needs the deployment settings read above; the next assignment then makes both paths agree
    // again.
    if (s.databasePath.isEmpty())
        s.databasePath = s.deployment.databasePath;
    // Whatever the application's own variable says, the server's store is this one file.
    s.deployment.databasePath = s.databasePath;
    // Presence decides here, not content: a variable that is set but blank still turns folder
    // creation off.
    s.deployment.createDatabaseFolder = !environment.contains(QStringLiteral("KORVALINE_SERVER_DATABASE"))
                                        && !environment.contains(QStringLiteral("KORVALINE_DATABASE_PATH"));

    const QString storage = value(environment, "KORVALINE_SERVER_STORAGE");
    // Whatever the application's own engine variable says, the server's engine is this one.
    s.storage = storage.isEmpty() ? QStringLiteral("sqlite") : storage.toLower();
    if (s.storage != QLatin1String("sqlite") && s.storage != QLatin1String("postgresql"))
        throw std::invalid_argument(QStringLiteral("KORVALINE_SERVER_STORAGE must be sqlite or postgresql, not \"%1\".").arg(storage).toStdString());
    // From here on onPostgres() can be relied on, since it reads the `storage` just checked.
    s.deployment.backendEngine = s.storage;
    if (s.onPostgres()) {
        s.databaseUrl = value(environment, "KORVALINE_DATABASE_URL");
        if (s.databaseUrl.isEmpty())
            throw std::invalid_argument("KORVALINE_SERVER_STORAGE=postgresql needs KORVALINE_DATABASE_URL, the connection string of the "
                                        "firm's PostgreSQL database (postgresql://user@host/database).");
        s.signingKeyFile = value(environment, "KORVALINE_SERVER_SIGNING_KEY_FILE");
        if (s.signingKeyFile.isEmpty())
            throw std::invalid_argument("KORVALINE_SERVER_STORAGE=postgresql needs KORVALINE_SERVER_SIGNING_KEY_FILE, the file of the key "
                                        "that signs sign-in tokens, the same file for every server on the database (made on first use).");
    }

    s.secretsKeyFile = value(environment, "KORVALINE_SERVER_SECRETS_KEY_FILE");
    if (s.secretsKeyFile.isEmpty()) {
        // With a signing key at /data/keys/sign.key the default is /data/keys/firm-secrets.key, so
        // the signing key's path has to be known by now.
        s.secretsKeyFile = s.onPostgres() ? QFileInfo(s.signingKeyFile).absoluteDir().filePath(QStringLiteral("firm-secrets.key"))
                                          : cloud::SecretBox::keyFileBeside(s.databasePath);
    }
    // Absolute paths are compared so that a relative and a full spelling of one file still match.
    // The check also covers the default above, which collides when the signing key file is itself
    // called firm-secrets.key.
    if (s.onPostgres() && QFileInfo(s.secretsKeyFile).absoluteFilePath() == QFileInfo(s.signingKeyFile).absoluteFilePath())
        throw std::invalid_argument("KORVALINE_SERVER_SECRETS_KEY_FILE must name another file than KORVALINE_SERVER_SIGNING_KEY_FILE: one key "
                                    "signs sign-in tokens, the other seals the firms' secrets.");

    // On PostgreSQL that file is never made; its folder (the server's data folder unless
    // KORVALINE_SERVER_DATABASE names another) still holds the certificate by default.
    const QDir beside = QFileInfo(s.databasePath).absoluteDir();
    s.certificatePath = value(environment, "KORVALINE_SERVER_CERT");
    if (s.certificatePath.isEmpty())
        s.certificatePath = beside.filePath(QStringLiteral("server-cert.pem"));
    s.keyPath = value(environment, "KORVALINE_SERVER_KEY");
    if (s.keyPath.isEmpty())
        s.keyPath = beside.filePath(QStringLiteral("server-key.pem"));

    const QString port = value(environment, "KORVALINE_SERVER_PORT");
    if (!port.isEmpty()) {
        bool ok = false;
        const uint number = port.toUInt(&ok);
        // Checked before narrowing to 16 bits, where 65536 would wrap to 0. Zero itself is
        // accepted.
        if (!ok || number > 65535)
            throw std::invalid_argument("KORVALINE_SERVER_PORT must be a port number (0 to 65535).");
        s.port = quint16(number);
    }

    const QString listen = value(environment, "KORVALINE_SERVER_LISTEN_ADDRESS");
    if (!listen.isEmpty()) {
        s.listenAddress = QHostAddress(listen);
        // QHostAddress parses literal addresses and looks up no names, so a host name ends up null
        // and is refused.
        if (s.listenAddress.isNull())
            throw std::invalid_argument("KORVALINE_SERVER_LISTEN_ADDRESS must be an IPv4 or IPv6 address (0.0.0.0 or :: for every interface).");
    }
    // Each limit passes its current value as the fallback, so an unset variable leaves the default
    // alone. The upper bounds keep the casts to int from losing digits.
    s.maxConnections = int(number(environment, "KORVALINE_SERVER_MAX_CONNECTIONS", s.maxConnections, 1, 1000000));
    s.maxConnectionsPerAddress = int(number(environment, "KORVALINE_SERVER_MAX_CONNECTIONS_PER_ADDRESS", s.maxConnectionsPerAddress, 1, 1000000));
    s.maxListenersPerConnection = int(number(environment, "KORVALINE_SERVER_MAX_LISTENERS", s.maxListenersPerConnection, 1, 1000000));
    s.signedOutMaxRequestBytes = number(environment, "KORVALINE_SERVER_SIGNED_OUT_MAX_BYTES", s.signedOutMaxRequestBytes, 1024,
                                        cloud::wire::kMaxRequestBytes);
    s.signInTimeoutMs = number(environment, "KORVALINE_SERVER_SIGN_IN_TIMEOUT_MS", s.signInTimeoutMs, 1, 24LL * 60 * 60 * 1000);
    s.handshakeTimeoutMs = number(environment, "KORVALINE_SERVER_HANDSHAKE_TIMEOUT_MS", s.handshakeTimeoutMs, 1, 10LL * 60 * 1000);
    s.requestBudgetMs = number(environment, "KORVALINE_SERVER_REQUEST_BUDGET_MS", s.requestBudgetMs, 1, 60LL * 60 * 1000);
    s.readerThreads = int(number(environment, "KORVALINE_SERVER_READER_THREADS", s.readerThreads, 1, 256));
    s.hashThreads = int(number(environment, "KORVALINE_SERVER_HASH_THREADS", s.hashThreads, 1, 64));
    s.networkThreads = int(number(environment, "KORVALINE_SERVER_NETWORK_THREADS", s.networkThreads, 1, 64));
    return s;
}

int ServerSettings::defaultReaderThreads()
{
    // Two cores give 4 threads, sixteen give 16.
    return std::max(QThread::idealThreadCount(), 4);
}

// One core gives 0, raised to 1; six give 3; sixteen give 8, cut to 4.
int ServerSettings::defaultHashThreads()
{
    // Half the cores at most: the readers keep the rest while sign-ins queue.
    return std::clamp(QThread::idealThreadCount() / 2, 1, 4);
}

// Two cores give 1, raised to 2; twelve give 6.
int ServerSettings::defaultNetworkThreads()
{
    // The other half answers the reads and writes the commits the sockets bring in.
    return std::max(QThread::idealThreadCount() / 2, 2);
}

bool ServerSettings::onPostgres() const
{
    // An exact match is enough because fromEnvironment lower-cases the value first.
    return storage == QLatin1String("postgresql");
}

QString ServerSettings::storageLocation() const
{
    // The connection string comes back as configured and may contain a password, so log lines
    // should use storageForLog instead.
    return onPostgres() ? databaseUrl : databasePath;
}

QString ServerSettings::storageForLog() const
{
    return onPostgres() ? cloud::PostgresConnection::redacted(databaseUrl) : databasePath;
}

} // namespace server
