#pragma once

#include "tests/support/test_support.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QString>

#include <csignal>
#include <functional>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace testsupport {

// A real korvaline-server for a test: its own throwaway certificate made by `--init`, its own
// database, a loopback port the server picks itself (so parallel tests never race for one), and
// readiness learned from its own "listening" log line, never from a guess of how long it takes.
class KorvalineServerProcess {
public:
    // `folder` holds the certificate, the key, the database and the outbox; it outlives the
    // process so a restart finds the same data.
    KorvalineServerProcess(QString executable, QString folder)
        : executable_(std::move(executable))
        , folder_(std::move(folder))
    {
    }
    ~KorvalineServerProcess() { kill(); }

    // Runs the server on the PostgreSQL database at `url` instead of its own file, signing tokens
    // with the key in `signingKeyFile` (servers sharing a database name the same one).
    void usePostgres(const QString &url, const QString &signingKeyFile)
    {
        storage_.insert(QStringLiteral("KORVALINE_SERVER_STORAGE"), QStringLiteral("postgresql"));
        storage_.insert(QStringLiteral("KORVALINE_DATABASE_URL"), url);
        storage_.insert(QStringLiteral("KORVALINE_SERVER_SIGNING_KEY_FILE"), signingKeyFile);
    }
    bool onPostgres() const { return storage_.contains(QStringLiteral("KORVALINE_DATABASE_URL")); }
    // One more KORVALINE_* setting for the server's next start.
    void setVariable(const QString &name, const QString &value) { storage_.insert(name, value); }
    QString databaseUrl() const { return storage_.value(QStringLiteral("KORVALINE_DATABASE_URL")); }
    QString signingKeyFile() const { return storage_.value(QStringLiteral("KORVALINE_SERVER_SIGNING_KEY_FILE")); }

    QString certificatePath() const { return QDir(folder_).filePath(QStringLiteral("server.crt")); }
    QString keyPath() const { return QDir(folder_).filePath(QStringLiteral("server.key")); }
    QString databasePath() const { return QDir(folder_).filePath(QStringLiteral("korvaline.sqlite3")); }
    QString outboxDir() const { return QDir(folder_).filePath(QStringLiteral("outbox")); }

    // "AB:CD:..." as `--init` printed it; checked against the certificate it wrote.
    const QString &fingerprint() const { return fingerprint_; }
    int port() const { return port_; }
    QString url() const { return QStringLiteral("wss://127.0.0.1:%1").arg(port_); }
    // Everything the server wrote so far, for failure messages and log checks.
    const QByteArray &output() const { return output_; }
    const QString &error() const { return error_; }

    // Makes the certificate; false (with error()) when --init fails or its fingerprint is not
    // the certificate's.
    bool init()
    {
        QProcess process;
        process.setProcessEnvironment(environment(0));
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(executable_, {QStringLiteral("--init")});
        if (!process.waitForFinished(kWaitCeilingMs) || process.exitStatus() != QProcess::NormalExit
            || process.exitCode() != 0) {
            error_ = QStringLiteral("--init failed: ") + QString::fromUtf8(process.readAll());
            return false;
        }
        const QString printed = QString::fromUtf8(process.readAll());
        static const QRegularExpression pattern(QStringLiteral("([0-9A-Fa-f]{2}(?::[0-9A-Fa-f]{2}){31})"));
        const auto match = pattern.match(printed);
        if (!match.hasMatch()) {
            error_ = QStringLiteral("--init printed no SHA-256 fingerprint: ") + printed;
            return false;
        }
        fingerprint_ = match.captured(1).toUpper();
        if (fingerprint_ != fingerprintOf(certificatePath())) {
            error_ = QStringLiteral("--init printed %1, the certificate is %2").arg(fingerprint_, fingerprintOf(certificatePath()));
            return false;
        }
        return true;
    }

    // Starts the server and waits for its readiness line. The first start lets the server pick a
    // free port; a restart asks for the same one, as clients were pointed at it.
    bool start() { return launch({}, {}); }

    // Starts the server with its output (standard output and error) going into the pipe whose
    // write end is `pipeWrite`, as a service manager's log collector takes it, and reads the pipe
    // (`pipeRead`, made non-blocking here) only until the server says it is listening. From then
    // on the test alone decides whether anyone reads: output() stays as it was then.
    bool startWritingInto(int pipeWrite, int pipeRead)
    {
        ::fcntl(pipeRead, F_SETFL, ::fcntl(pipeRead, F_GETFL) | O_NONBLOCK);
        return launch([pipeWrite] {
            ::dup2(pipeWrite, STDOUT_FILENO);
            ::dup2(pipeWrite, STDERR_FILENO);
        }, [this, pipeRead] {
            char buffer[4096];
            for (ssize_t n; (n = ::read(pipeRead, buffer, sizeof buffer)) > 0;)
                output_.append(buffer, n);
        });
    }

    // As a hung machine: its connections stay open and nothing on them is answered.
    // kill() only starts the stop: the thread that takes the signal stops its siblings once it
    // next runs, and until then a network thread woken by a request can still answer it. So
    // this returns only once every thread of the server is seen stopped.
    void freeze()
    {
        if (!process_ || process_->state() != QProcess::Running)
            return;
        const auto pid = pid_t(process_->processId());
        ::kill(pid, SIGSTOP);
        waitUntil([pid] { return everyThreadStopped(pid); });
    }

    // As a crash or a power cut ends it: no goodbye to its clients.
    void kill()
    {
        if (!process_)
            return;
        if (process_->state() != QProcess::NotRunning) {
            process_->kill();
            process_->waitForFinished(kWaitCeilingMs);
        }
        output_ += process_->readAll();
        process_.reset();
    }

    bool running() const { return process_ && process_->state() == QProcess::Running; }
    // The exit code of a server that ended by itself (-1 while it runs, or was never started).
    int exitCode() const
    {
        return process_ && process_->state() == QProcess::NotRunning && process_->exitStatus() == QProcess::NormalExit ? process_->exitCode() : -1;
    }
    // The running server's process (nullptr before start), for measurements of its memory and stop.
    QProcess *process() const { return process_.get(); }

    static QString fingerprintOf(const QString &pemFile)
    {
        QFile file(pemFile);
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        const QList<QSslCertificate> certificates = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
        if (certificates.isEmpty())
            return QString();
        const QByteArray digest = certificates.first().digest(QCryptographicHash::Sha256);
        return QString::fromLatin1(digest.toHex(':')).toUpper();
    }

private:
    static bool everyThreadStopped(pid_t pid)
    {
        const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
        const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        if (threads.isEmpty())
            return false;
        for (const QString &thread : threads) {
            QFile stat(tasks + QLatin1Char('/') + thread + QStringLiteral("/stat"));
            if (!stat.open(QIODevice::ReadOnly))
                continue; // a thread that ended meanwhile
            // "pid (name) S ...": the state follows the last ')', as a name may hold one.
            const QByteArray line = stat.readAll();
            const qsizetype close = line.lastIndexOf(')');
            if (close < 0 || close + 2 >= line.size() || line.at(close + 2) != 'T')
                return false;
        }
        return true;
    }

    QProcessEnvironment environment(int port) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KORVALINE_SERVER_CERT"), certificatePath());
        env.insert(QStringLiteral("KORVALINE_SERVER_KEY"), keyPath());
        env.insert(QStringLiteral("KORVALINE_SERVER_DATABASE"), databasePath());
        env.insert(QStringLiteral("KORVALINE_SERVER_PORT"), QString::number(port));
        env.insert(QStringLiteral("KORVALINE_OUTBOX_DIR"), outboxDir());
        // The test's own settings must not leak into the server, nor point it at a real mail host.
        env.remove(QStringLiteral("KORVALINE_BACKEND_URL"));
        env.remove(QStringLiteral("KORVALINE_SMTP_HOST"));
        env.remove(QStringLiteral("KORVALINE_SERVER_STORAGE"));
        env.remove(QStringLiteral("KORVALINE_DATABASE_URL"));
        // The server runs on the event loop it ships with, whichever the driving process chose.
        env.remove(QStringLiteral("QT_NO_GLIB"));
        env.remove(QStringLiteral("KORVALINE_SERVER_SIGNING_KEY_FILE"));
        env.remove(QStringLiteral("KORVALINE_SERVER_SECRETS_KEY_FILE"));
        env.remove(QStringLiteral("KORVALINE_SERVER_HANDSHAKE_TIMEOUT_MS"));
        env.insert(storage_);
        return env;
    }

    // Starts the server (running `inChild` in its process first) and waits for its listening line,
    // reading what it wrote to its own channels and, with `readElsewhere`, wherever else it writes.
    bool launch(std::function<void()> inChild, std::function<void()> readElsewhere)
    {
        kill();
        output_.clear();
        process_ = std::make_unique<QProcess>();
        process_->setProcessEnvironment(environment(port_));
        process_->setProcessChannelMode(QProcess::MergedChannels);
        process_->setChildProcessModifier([inChild] {
            // A test process that crashes or is killed at its timeout takes its server along, so
            // no server outlives the run holding its port and its files.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (inChild)
                inChild();
        });
        QObject::connect(process_.get(), &QProcess::readyRead, process_.get(), [this] { output_ += process_->readAll(); });
        process_->start(executable_, {});
        if (!process_->waitForStarted(kWaitCeilingMs)) {
            error_ = QStringLiteral("the server did not start: ") + process_->errorString();
            return false;
        }
        int found = 0;
        waitUntil([&] {
            if (process_->bytesAvailable() > 0)
                output_ += process_->readAll();
            if (readElsewhere)
                readElsewhere();
            found = listeningPort();
            return found > 0 || process_->state() == QProcess::NotRunning;
        });
        if (found <= 0) {
            error_ = QStringLiteral("the server never said it was listening:\n") + QString::fromUtf8(output_);
            return false;
        }
        port_ = found;
        return true;
    }

    // The port of the server's "listening" line, once it has written one.
    int listeningPort() const
    {
        // The first port of the line: the database named after it may have one of its own.
        static const QRegularExpression line(QStringLiteral("\\bevent=listening\\b[^\\n]*?\\bport=(\\d+)"));
        const auto match = line.match(QString::fromUtf8(output_));
        return match.hasMatch() ? match.captured(1).toInt() : 0;
    }

    QString executable_;
    QString folder_;
    QProcessEnvironment storage_;
    QString fingerprint_;
    QString error_;
    QByteArray output_;
    int port_ = 0;
    std::unique_ptr<QProcess> process_;
};

// Points a client's deployment settings at `url`, trusting the certificate of `fingerprint`;
// false in a build whose client side cannot be pointed at a server.
template<class Settings>
bool pointAtServer(Settings &settings, const QString &url, const QString &fingerprint)
{
    if constexpr (requires { settings.backendUrl; settings.backendCertSha256; }) {
        settings.backendUrl = url;
        settings.backendCertSha256 = fingerprint;
        return true;
    } else {
        return false;
    }
}

// What starting a server for a client's fixture came to: `unavailable` when this build has no
// server or its client cannot reach one (the test is skipped), else a failure text or none.
struct ServerForClient {
    bool unavailable = false;
    QString failure;
};

// Starts a server under `folder` and points the client's deployment settings at it, its database
// and outbox included, so a test's own checks read what the server wrote.
template<class Settings>
ServerForClient startServerFor(std::optional<KorvalineServerProcess> &server, const QString &folder,
                               Settings &settings)
{
#ifdef KORVALINE_SERVER_EXECUTABLE
    server.emplace(QStringLiteral(KORVALINE_SERVER_EXECUTABLE), folder);
    if (!server->init() || !server->start())
        return {false, server->error()};
    settings.databasePath = server->databasePath();
    settings.outboxDir = server->outboxDir();
    if (!pointAtServer(settings, server->url(), server->fingerprint()))
        return {true, QStringLiteral("this build's client cannot be pointed at a server")};
    return {};
#else
    Q_UNUSED(server);
    Q_UNUSED(folder);
    Q_UNUSED(settings);
    return {true, QStringLiteral("this build has no korvaline-server")};
#endif
}

} // namespace testsupport
