#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>

#include <memory>
#include <optional>
#include <stdexcept>

#include <pwd.h>
#include <unistd.h>

namespace testsupport {

// A real, throwaway PostgreSQL server for a test process: Debian's initdb and pg_ctl into a
// temporary folder, reached only through a Unix socket in that folder, so parallel tests never
// compete for a port. The cluster's files are made once per machine and build of PostgreSQL
// (a template folder guarded by a lock) and copied for each process, which is much quicker than
// initdb every time. Each test asks for a database of its own (`createDatabase`).
//
// PostgreSQL refuses to run as root; as root the server runs as the "postgres" account the
// package creates.
class PostgresCluster {
public:
    // The cluster of this process, started on first use. Throws std::runtime_error naming what
    // failed (the package not installed, initdb failing...).
    static PostgresCluster &shared()
    {
        static std::unique_ptr<PostgresCluster> cluster(new PostgresCluster());
        return *cluster;
    }

    ~PostgresCluster() { stop(); }

    // The folder of the server's socket; with `port()` it addresses the server.
    QString socketDir() const { return dir_.path(); }
    int port() const { return kPort; }
    static QString superuser() { return QStringLiteral("korvaline_test"); }

    // A libpq connection string for `database` as `user` (the superuser by default).
    QString connectionString(const QString &database, const QString &user = superuser()) const
    {
        return QStringLiteral("host=%1 port=%2 dbname=%3 user=%4").arg(socketDir()).arg(kPort).arg(database, user);
    }

    // A new empty database; returns its connection string.
    QString createDatabase(const QString &prefix = QStringLiteral("test"))
    {
        const QString name = prefix + QLatin1Char('_') + QUuid::createUuid().toString(QUuid::Id128).left(16);
        psql(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE %1").arg(name));
        return connectionString(name);
    }

    // Runs SQL through psql as the superuser; throws with psql's output when it fails.
    QString psql(const QString &database, const QString &sql) const
    {
        QProcess process;
        process.start(bin(QStringLiteral("psql")),
                      {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-At"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                       QStringLiteral("-d"), connectionString(database), QStringLiteral("-c"), sql});
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            throw std::runtime_error("psql failed: " + process.readAllStandardError().toStdString());
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    // The folder of PostgreSQL's programs (pg_ctl, initdb, psql, pg_basebackup...).
    static QString binDir()
    {
        QProcess config;
        config.start(QStringLiteral("pg_config"), {QStringLiteral("--bindir")});
        if (config.waitForFinished(30000) && config.exitCode() == 0) {
            const QString dir = QString::fromUtf8(config.readAllStandardOutput()).trimmed();
            if (QFileInfo::exists(dir + QStringLiteral("/pg_ctl")))
                return dir;
        }
        const QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
        for (const QString &version : versions) {
            const QString dir = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(version);
            if (QFileInfo::exists(dir + QStringLiteral("/pg_ctl")))
                return dir;
        }
        throw std::runtime_error("PostgreSQL's programs are not installed (scripts/setup.sh installs the postgresql package).");
    }

    static QString bin(const QString &program) { return binDir() + QLatin1Char('/') + program; }

    // Stops the server at once ("immediate"), as a crash would; `start` brings it back on the
    // same files.
    void crash() { pgCtl({QStringLiteral("stop"), QStringLiteral("-m"), QStringLiteral("immediate")}); }
    void start()
    {
        pgCtl({QStringLiteral("start"), QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("120"), QStringLiteral("-l"), logFile(),
               QStringLiteral("-o"), serverOptions()});
        running_ = true;
    }
    // Starts the server again with PostgreSQL's own durability settings (every commit flushed to
    // the disk before it is acknowledged), for a measurement that sets PostgreSQL beside a store
    // that flushes its commits. The tests' cluster skips the flushes.
    void restartWithDefaultDurability()
    {
        stop();
        durable_ = true;
        start();
    }
    void stop()
    {
        if (!running_)
            return;
        running_ = false;
        try {
            pgCtl({QStringLiteral("stop"), QStringLiteral("-m"), QStringLiteral("fast")});
        } catch (const std::exception &) {
        }
    }

private:
    static constexpr int kPort = 5432;

    PostgresCluster()
    {
        if (!dir_.isValid())
            throw std::runtime_error("no temporary folder for PostgreSQL");
        const QString data = dataDir();
        const QString templateDir = ensureTemplate();
        run(QStringLiteral("cp"), {QStringLiteral("-a"), templateDir, data});
        if (isRoot()) {
            run(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("postgres:postgres"), dir_.path()});
            QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                   | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                                   | QFileDevice::ExeOther);
        }
        start();
        watchForExit();
    }

    // A test process that crashes never runs the destructor; this watcher stops its server then,
    // so no orphaned server outlives the test.
    void watchForExit() const
    {
        const QString stop = QStringLiteral("'%1' -D '%2' stop -m immediate").arg(bin(QStringLiteral("pg_ctl")), dataDir());
        const QString asServer = isRoot() ? QStringLiteral("runuser -u postgres -- %1").arg(stop) : stop;
        const QString script = QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 1; done; "
                                              "if [ -f '%2/postmaster.pid' ]; then %3 >/dev/null 2>&1; fi; rm -rf '%4'")
                                   .arg(::getpid())
                                   .arg(dataDir(), asServer, dir_.path());
        QProcess::startDetached(QStringLiteral("sh"), {QStringLiteral("-c"), script});
    }

    static bool isRoot() { return ::geteuid() == 0; }

    QString dataDir() const { return dir_.filePath(QStringLiteral("data")); }
    QString logFile() const { return dir_.filePath(QStringLiteral("server.log")); }

    QString serverOptions() const
    {
        // Durability is not under test here (a killed process, not a lost machine), so the
        // cluster skips flushing to the disk; the connections cover two servers and their pools.
        if (durable_)
            return QStringLiteral("-k %1 -p %2 -c listen_addresses='' -c max_connections=300").arg(dir_.path()).arg(kPort);
        return QStringLiteral("-k %1 -p %2 -c listen_addresses='' -c fsync=off -c synchronous_commit=off -c full_page_writes=off "
                              "-c shared_buffers=16MB -c max_connections=300")
            .arg(dir_.path())
            .arg(kPort);
    }

    void pgCtl(QStringList arguments) const
    {
        arguments.prepend(dataDir());
        arguments.prepend(QStringLiteral("-D"));
        runAsServer(bin(QStringLiteral("pg_ctl")), arguments);
    }

    static void runAsServer(const QString &program, const QStringList &arguments)
    {
        if (isRoot()) {
            QStringList wrapped{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program};
            wrapped += arguments;
            run(QStringLiteral("runuser"), wrapped);
        } else {
            run(program, arguments);
        }
    }

    static void run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setWorkingDirectory(QDir::tempPath());
        process.start(program, arguments);
        if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            throw std::runtime_error(QStringLiteral("%1 %2 failed: %3")
                                         .arg(program, arguments.join(QLatin1Char(' ')), QString::fromUtf8(process.readAll()))
                                         .toStdString());
    }

    // A freshly made cluster folder, once per machine and PostgreSQL build; later processes copy it.
    static QString ensureTemplate()
    {
        const QString bindir = binDir();
        const QByteArray key = QCryptographicHash::hash(QByteArray(bindir.toUtf8() + QByteArray::number(::geteuid())), QCryptographicHash::Sha1).toHex().left(12);
        const QString base = QDir::temp().filePath(QStringLiteral("korvaline-pg-template-") + QString::fromLatin1(key));
        const QString ready = base + QStringLiteral("/ready");
        const QString data = base + QStringLiteral("/data");
        if (QFileInfo::exists(ready))
            return data;
        QLockFile lock(base + QStringLiteral(".lock"));
        lock.setStaleLockTime(0);
        if (!lock.lock())
            throw std::runtime_error("cannot lock the PostgreSQL template folder");
        if (QFileInfo::exists(ready))
            return data;
        QDir(base).removeRecursively();
        QDir().mkpath(base);
        if (isRoot())
            run(QStringLiteral("chown"), {QStringLiteral("postgres:postgres"), base});
        runAsServer(bin(QStringLiteral("initdb")), {QStringLiteral("-D"), data, QStringLiteral("-U"), superuser(), QStringLiteral("--auth=trust"),
                                                    QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C"),
                                                    QStringLiteral("--no-sync")});
        QFile marker(ready);
        if (!marker.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot mark the PostgreSQL template ready");
        return data;
    }

    QTemporaryDir dir_{QDir::temp().filePath(QStringLiteral("korvaline-pg-XXXXXX"))};
    bool running_ = false;
    bool durable_ = false;
};

} // namespace testsupport
