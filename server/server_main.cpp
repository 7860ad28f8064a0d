#include "server/server_main.h"

#include "cloud/accounts/password_hasher.h"
#include "cloud/postgres/postgres_storage.h"
#include "cloud/store_failure_log.h"
#include "server/certificate_maker.h"
#include "server/korvaline_server.h"
#include "server/password_worker.h"
#include "server/server_log.h"
#include "server/server_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QSysInfo>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <exception>

#include <malloc.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

// How long a stop waits for its last log lines to be taken by the reader.
constexpr int kLastLinesMs = 2000;

// Every event of every thread (timers, sockets, posted calls, the coroutines they resume) is
// delivered through here: a failure that escaped its handler is logged, and the thread and the
// server go on. Without this, one exception on a network thread ended the whole process.
class ServerApplication final : public QCoreApplication {
public:
    using QCoreApplication::QCoreApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QCoreApplication::notify(receiver, event);
        } catch (const std::exception &e) {
            escaped(receiver, QString::fromUtf8(e.what()));
        } catch (...) {
            escaped(receiver, QString());
        }
        return false;
    }

private:
    static void escaped(QObject *receiver, const QString &what)
    {
        const QThread *thread = QThread::currentThread();
        const QString name = thread == QCoreApplication::instance()->thread() ? QStringLiteral("main")
                             : thread->objectName().isEmpty()                 ? QStringLiteral("worker")
                                                                              : thread->objectName();
        server::ServerLog::event("uncaught-exception", {{"thread", name},
                                                        {"receiver", QString::fromLatin1(receiver ? receiver->metaObject()->className() : "")},
                                                        {"what", what}});
    }
};

void onStopSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

// A service manager stops the server with SIGTERM (a terminal with SIGINT): the event loop ends,
// so every connection is closed properly and the clients start reconnecting at once.
void stopOnSignals(QCoreApplication &application)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &application);
    QObject::connect(notifier, &QSocketNotifier::activated, &application, [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(signalPipe[0], &byte, 1);
        QCoreApplication::quit();
    });
    std::signal(SIGTERM, onStopSignal);
    std::signal(SIGINT, onStopSignal);
}

void print(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

int init(const server::ServerSettings &settings)
{
    for (const QString &path : {settings.certificatePath, settings.keyPath})
        QDir().mkpath(QFileInfo(path).absolutePath());
    const QString fingerprint = server::CertificateMaker::makeSelfSigned(settings.certificatePath, settings.keyPath,
                                                                         QSysInfo::machineHostName());
    print(stdout, QStringLiteral("Certificate: %1").arg(settings.certificatePath));
    print(stdout, QStringLiteral("Key: %1").arg(settings.keyPath));
    print(stdout, QStringLiteral("Fingerprint (SHA-256): %1").arg(fingerprint));
    print(stdout, QStringLiteral("On each computer set KORVALINE_BACKEND_URL=wss://%1:%2 and KORVALINE_BACKEND_CERT_SHA256=%3")
                      .arg(QSysInfo::machineHostName())
                      .arg(settings.port)
                      .arg(fingerprint));
    return 0;
}

} // namespace

namespace server {

int serverMain(int argc, char *argv[], const KorvalineServer::Registration &registerBackEnd)
{
    // Before anything else, while this is the process's only thread: the passwords' own process
    // is a copy of this one as it is now. Only the server itself hashes (not --init, not --help).
    const std::unique_ptr<server::PasswordWorker> passwords = argc == 1 ? server::PasswordWorker::start() : nullptr;
    if (passwords)
        cloud::PasswordHasher::offloadTo(passwords->offload());
    const auto unhook = qScopeGuard([] { cloud::PasswordHasher::offloadTo(std::nullopt); });
    // A reply is written out on a reader thread and freed on the connections' thread. By default
    // the C library hands the freed pages of each large reply back to the system at once (an
    // madvise, whose page-table flush interrupts every core the process runs on) and maps larger
    // ones afresh each time: a quarter of the connections' thread went there under a page load.
    // Freed memory is kept for the next reply instead, up to a bound, and given back once the
    // server is quiet (KorvalineServer's trim). Blocks of a megabyte and more (a page of
    // documents is tens of kilobytes; the buffers of a request near the 16 MiB limit are
    // megabytes) are mapped on their own and unmapped when freed: kept in the threads' arenas,
    // a few such requests at once left hundreds of megabytes there that no trim reaches.
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    // SQLite counts every allocation of every connection under one process-wide lock, for
    // figures the server never reads; the writer and the connections' threads queued on it.
    // Must come before SQLite's first use.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    // A log reader or a client that went away is no reason to end: the writes fail instead.
    std::signal(SIGPIPE, SIG_IGN);
    ServerApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korvaline-server"));
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.contains(QStringLiteral("--help")) || arguments.size() > 1
        || (arguments.size() == 1 && arguments.front() != QLatin1String("--init"))) {
        print(stderr, QStringLiteral("Usage: korvaline-server [--init]\n"
                                     "  --init  make a self-signed certificate and key for a trial and print its fingerprint\n"
                                     "Settings come from KORVALINE_SERVER_CERT, KORVALINE_SERVER_KEY, KORVALINE_SERVER_PORT,\n"
                                     "KORVALINE_SERVER_DATABASE (or KORVALINE_SERVER_STORAGE=postgresql with KORVALINE_DATABASE_URL and\n"
                                     "KORVALINE_SERVER_SIGNING_KEY_FILE) and the other KORVALINE_* variables (see the README)."));
        return arguments.contains(QStringLiteral("--help")) ? 0 : 2;
    }
    // The server, unlike the desktop program, may keep its data in PostgreSQL.
    cloud::registerPostgresStorage();
    server::ServerLog::takeQtMessages();
    try {
        const server::ServerSettings settings = server::ServerSettings::fromEnvironment();
        if (!arguments.isEmpty())
            return init(settings);
        // Why commits fail (a full disk, the file deleted under the server) goes to the operator's
        // log, once per cause.
        cloud::StoreFailureLog::setSink([](const cloud::StoreFailureLog::Event &event) {
            server::ServerLog::event(event.cause.isEmpty() ? "store-write-recovered" : "store-write-failed",
                                     {{"file", event.file}, {"cause", event.cause}, {"message", event.line}});
        });
        server::KorvalineServer backEnd(settings, registerBackEnd);
        backEnd.start();
        stopOnSignals(application);
        const int status = application.exec();
        server::ServerLog::event("stopped", {{"reason", QStringLiteral("signal")}});
        server::ServerLog::drain(kLastLinesMs);
        return status;
    } catch (const std::exception &e) {
        // The reason, for the operator and the log collector alike, in the log's one form.
        server::ServerLog::event("stopped", {{"reason", QString::fromUtf8(e.what())}});
        server::ServerLog::drain(kLastLinesMs);
        return 1;
    }
}

} // namespace server
