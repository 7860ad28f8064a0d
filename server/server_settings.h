#pragma once

#include "cloud/deployment_settings.h"

#include <QHostAddress>
#include <QProcessEnvironment>
#include <QString>

namespace server {

// What korvaline-server reads at start: the firm's back-end settings (accounts' mail, the root
// administrator) as the application reads them, and where the server listens and keeps its
// certificate, key and database. Every value comes from a KORVALINE_* variable (see the README).
struct ServerSettings {
    static constexpr quint16 kDefaultPort = 7443;

    cloud::DeploymentSettings deployment;
    QString certificatePath; // KORVALINE_SERVER_CERT, PEM
    QString keyPath;         // KORVALINE_SERVER_KEY, PEM, readable by the server's user only
    quint16 port = kDefaultPort; // KORVALINE_SERVER_PORT; 0 picks a free port (tests)
    QString databasePath;    // KORVALINE_SERVER_DATABASE, the SQLite file
    // KORVALINE_SERVER_STORAGE: "sqlite" (the default, one file) or "postgresql" (the database
    // at `databaseUrl`, which several servers may share).
    QString storage = QStringLiteral("sqlite");
    // KORVALINE_DATABASE_URL: the libpq connection string; required with postgresql. It may hold
    // a password: only `storageForLog` goes to a log or a message.
    QString databaseUrl;
    // KORVALINE_SERVER_SIGNING_KEY_FILE: the key that signs custom tokens, outside the database;
    // required with postgresql, where every server of the firm must name the same key. The SQLite
    // store keeps its key beside its file.
    QString signingKeyFile;
    // KORVALINE_SERVER_SECRETS_KEY_FILE: the key that seals the firms' secrets kept in the
    // documents (the archive e-mail's SMTP password), outside the database and kept as the
    // signing key is. By default beside the database file on SQLite, and beside the signing key
    // ("firm-secrets.key" in its folder) on PostgreSQL, where every server of the firm must name
    // the same key.
    QString secretsKeyFile;
    // KORVALINE_SERVER_LISTEN_ADDRESS: the local address to listen on (every interface by default).
    QHostAddress listenAddress = QHostAddress::Any;

    // What one client may take of the server. A connection counts from its first byte, before
    // its TLS and WebSocket handshake; one beyond a cap is closed unread, and the others never
    // notice.
    int maxConnections = 1024;          // KORVALINE_SERVER_MAX_CONNECTIONS, all addresses together
    int maxConnectionsPerAddress = 64;  // KORVALINE_SERVER_MAX_CONNECTIONS_PER_ADDRESS (an office behind one NAT shares one)
    int maxListenersPerConnection = 1000; // KORVALINE_SERVER_MAX_LISTENERS; one more fails "resource-exhausted"
    // KORVALINE_SERVER_SIGNED_OUT_MAX_BYTES: the largest frame of a connection that has not
    // signed in; a larger one closes it (1009) unread. A signed-in connection may send up to
    // cloud::wire::kMaxRequestBytes.
    qint64 signedOutMaxRequestBytes = 64 * 1024;
    qint64 signInTimeoutMs = 5 * 60 * 1000; // KORVALINE_SERVER_SIGN_IN_TIMEOUT_MS: a connection not signed in by then is closed
    // KORVALINE_SERVER_HANDSHAKE_TIMEOUT_MS: a connection whose TLS and WebSocket handshake is
    // not done by then, from its first byte, is closed.
    qint64 handshakeTimeoutMs = 10 * 1000;
    // KORVALINE_SERVER_REQUEST_BUDGET_MS: how long one read (a get, a query, a listener's look)
    // may work before it fails alone with "deadline-exceeded".
    qint64 requestBudgetMs = 10 * 1000;
    // KORVALINE_SERVER_READER_THREADS: gets and queries run on these, beside the connections;
    // by default one per core.
    int readerThreads = defaultReaderThreads();
    // KORVALINE_SERVER_HASH_THREADS: passwords are hashed and checked on these alone. Each hash
    // holds tens of megabytes while it runs, so a crowd of sign-ins waits its turn here and never
    // takes the readers' threads or the connections' one.
    int hashThreads = defaultHashThreads();
    // KORVALINE_SERVER_NETWORK_THREADS: the threads that hold the clients' sockets (TLS, frames,
    // requests and replies), each connection on one of them for its whole life; by default half
    // the cores, at least two. With 1 every socket stays on the server's own thread.
    int networkThreads = defaultNetworkThreads();

    static int defaultReaderThreads();
    static int defaultHashThreads();
    static int defaultNetworkThreads();

    bool onPostgres() const;
    // Where the engine finds the data: the SQLite file or the connection string.
    QString storageLocation() const;
    // The same without any password, for logs and messages.
    QString storageForLog() const;

    // Defaults (beside the database: server-cert.pem, server-key.pem; on PostgreSQL in the
    // server's data folder, where its SQLite file would be) overlaid with `environment`.
    // Throws std::invalid_argument with a message for the operator on an unusable value.
    static ServerSettings fromEnvironment(const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
};

} // namespace server
