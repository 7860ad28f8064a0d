#pragma once

// Database files in the states a user's machine can leave them in: somebody else's database, a
// log without its main file, a damaged log, a file another process holds, a file this user may
// not read or write. Each helper builds the state for real (SQLite writes the logs, a second
// process takes the lock), so the tests meet what the application meets.

#include "cloud/documents/document_store.h"
#include "cloud/documents/write_batch.h"
#include "cloud/store_file.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>

#include <sys/fsuid.h>
#include <sys/wait.h>
#include <unistd.h>

namespace storecases {

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file under `folder` with its content: what "left untouched" is checked against.
inline QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(path, readFile(path));
    }
    return files;
}

// A store of ours with a few documents, closed (its log folded into the main file).
inline void makeStore(const QString &path, int documents = 3)
{
    cloud::DocumentStore db = cloud::DocumentStore::openUnchecked(path);
    for (int i = 0; i < documents; ++i) {
        cloud::WriteBatch batch = db.batch();
        batch.set(db.doc(QStringLiteral("notes/n%1").arg(i)), {{"text", QString(300, QLatin1Char('a' + i % 26))}});
        QCoro::waitFor(batch.commit());
    }
}

// A store whose last `commits` commits are still in its -wal log, as a crash leaves it: the
// files are copied while the writer still has them open, before closing folds the log in.
inline void makeStoreWithLog(const QString &path, int commits = 4)
{
    const QString scratch = path + QStringLiteral(".scratch");
    QDir().mkpath(scratch);
    const QString live = QDir(scratch).filePath(QStringLiteral("live.sqlite3"));
    {
        cloud::DocumentStore db = cloud::DocumentStore::openUnchecked(live);
        for (int i = 0; i < commits; ++i) {
            cloud::WriteBatch batch = db.batch();
            batch.set(db.doc(QStringLiteral("notes/n%1").arg(i)), {{"text", QString(300, QLatin1Char('a' + i))}});
            QCoro::waitFor(batch.commit());
        }
        writeFile(path, readFile(live));
        writeFile(path + QStringLiteral("-wal"), readFile(live + QStringLiteral("-wal")));
    }
    QDir(scratch).removeRecursively();
}

// The size of one frame of the log at `logPath` (its header names the page size).
inline qint64 logFrameSize(const QString &logPath)
{
    const QByteArray header = readFile(logPath).left(32);
    const auto *h = reinterpret_cast<const unsigned char *>(header.constData());
    const qint64 pageSize = (qint64(h[8]) << 24) | (qint64(h[9]) << 16) | (qint64(h[10]) << 8) | qint64(h[11]);
    return 24 + pageSize;
}

// Flips one byte inside the page of the log's `frame`-th frame (counted from 0).
inline void damageLogFrame(const QString &logPath, int frame)
{
    QByteArray log = readFile(logPath);
    const qint64 at = 32 + frame * logFrameSize(logPath) + 24 + 200;
    if (at >= log.size())
        throw std::runtime_error("the log is shorter than that");
    log[at] = char(log[at] ^ 0x5A);
    writeFile(logPath, log);
}

// Overwrites the last page of the closed store at `path` with bytes no page holds; the file's
// header and the pages an opening reads stay as they were.
inline void damageLastPage(const QString &path)
{
    QByteArray file = readFile(path);
    const auto *h = reinterpret_cast<const unsigned char *>(file.constData());
    const qint64 declared = (qint64(h[16]) << 8) | qint64(h[17]);
    const qint64 pageSize = declared == 1 ? 65536 : declared;
    if (file.size() < 3 * pageSize)
        throw std::runtime_error("the store has too few pages");
    const qint64 last = file.size() - pageSize;
    for (qint64 i = 0; i < pageSize; ++i)
        file[last + i] = char(0xA5);
    writeFile(path, file);
}

// Another program's SQLite database.
inline void makeForeignDatabase(const QString &path)
{
    sqlite3 *raw = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &raw);
    sqlite3_exec(raw, "CREATE TABLE invoices(id INTEGER, total REAL); INSERT INTO invoices VALUES (7, 12.5);",
                 nullptr, nullptr, nullptr);
    sqlite3_close(raw);
}

// One of our stores as a later version of the application would leave it.
inline void makeNewerStore(const QString &path)
{
    makeStore(path, 1);
    sqlite3 *raw = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &raw);
    const QByteArray newer = QStringLiteral("UPDATE meta SET value = '%1' WHERE key = 'schema';").arg(cloud::StoreFile::kLayoutVersion + 1).toUtf8();
    sqlite3_exec(raw, newer.constData(), nullptr, nullptr, nullptr);
    sqlite3_close(raw);
}

// Another process holding the store exclusively until this object goes.
class LockHolder {
public:
    explicit LockHolder(const QString &path)
    {
        int release[2];
        int ready[2];
        if (::pipe(release) != 0 || ::pipe(ready) != 0)
            throw std::runtime_error("pipe");
        std::fflush(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(release[1]);
            ::close(ready[0]);
            sqlite3 *db = nullptr;
            const bool locked = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK
                && sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; SELECT count(*) FROM sqlite_master;",
                                nullptr, nullptr, nullptr) == SQLITE_OK;
            const char answer = locked ? 'y' : 'n';
            (void)!::write(ready[1], &answer, 1);
            char c;
            (void)!::read(release[0], &c, 1); // returns when the parent closes its end
            ::_exit(0);
        }
        ::close(release[0]);
        ::close(ready[1]);
        release_ = release[1];
        char answer = 'n';
        const bool got = ::read(ready[0], &answer, 1) == 1;
        ::close(ready[0]);
        if (!got || answer != 'y')
            throw std::runtime_error("the other process could not lock the store");
    }
    ~LockHolder()
    {
        ::close(release_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    LockHolder(const LockHolder &) = delete;
    LockHolder &operator=(const LockHolder &) = delete;

private:
    pid_t pid_ = -1;
    int release_ = -1;
};

// File access as an ordinary user while it exists. As root (the usual container) permissions
// do not apply at all, so the folder is handed to "nobody" and this thread's file-system
// identity becomes nobody's; as an ordinary user nothing needs to change.
class AsOrdinaryUser {
public:
    explicit AsOrdinaryUser(const QString &folder)
    {
        if (::geteuid() != 0)
            return;
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        (void)!::chown(QFile::encodeName(folder).constData(), kNobody, kNobody);
        while (it.hasNext())
            (void)!::lchown(QFile::encodeName(it.next()).constData(), kNobody, kNobody);
        ::setfsgid(kNobody);
        ::setfsuid(kNobody);
        active_ = true;
    }
    ~AsOrdinaryUser()
    {
        if (!active_)
            return;
        ::setfsuid(0);
        ::setfsgid(0);
    }
    AsOrdinaryUser(const AsOrdinaryUser &) = delete;
    AsOrdinaryUser &operator=(const AsOrdinaryUser &) = delete;

private:
    static constexpr uid_t kNobody = 65534;
    bool active_ = false;
};

} // namespace storecases
