/*
 * Sorts SQLite write failures into a few causes and reports each file's changes of state.
 * writeFailed asks causeOf for the cause and records it under the file's name; wrote removes that
 * record, and both emit an event only when the record changed. The records, their count and the
 * sink live in one process-wide LogState, so connections to the same file name share them. The
 * system error has to be fetched with systemErrorOf first and passed in.
 */
#include "cloud/store_failure_log.h"

#include <QDebug>
#include <QFile>
#include <QMutex>

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <map>

#include <sys/stat.h>

namespace cloud {

namespace {

// failingCount equals the size of `failing`: both change together under the mutex, and only the
// count is read without it.
struct LogState {
    QMutex mutex;
    StoreFailureLog::Sink sink;
    // The cause last logged per file, until a write gets through.
    std::map<QString, StoreFailureLog::Cause> failing;
    // Lets every successful write skip the lock while no file is failing.
    std::atomic_int failingCount = 0;

    static LogState &instance()
    {
        static LogState state;
        return state;
    }
};

QString fileOf(sqlite3 *db)
{
    const char *file = db ? sqlite3_db_filename(db, "main") : nullptr;
    return file ? QString::fromUtf8(file) : QString();
}

bool isGone(const QString &file)
{
    // Only ENOENT means gone. A path that cannot be examined for another reason, such as a folder
    // without search permission, counts as still there.
    struct stat st {};
    return ::stat(QFile::encodeName(file).constData(), &st) != 0 && errno == ENOENT;
}

QString lineFor(StoreFailureLog::Cause cause, const QString &file, const QString &detail)
{
    switch (cause) {
    case StoreFailureLog::Cause::diskFull:
        return QStringLiteral("Writing the database file %1 failed: the disk is full.").arg(file);
    case StoreFailureLog::Cause::deleted:
        return QStringLiteral("Writing the database file %1 failed: the file was deleted while in use.").arg(file);
    case StoreFailureLog::Cause::replaced:
        return QStringLiteral("Writing the database file %1 failed: the file was replaced by another one while in use.").arg(file);
    case StoreFailureLog::Cause::readOnly:
        return QStringLiteral("Writing the database file %1 failed: the file or its folder is read-only.").arg(file);
    case StoreFailureLog::Cause::ioError:
        break;
    }
    return QStringLiteral("Writing the database file %1 failed: input/output error (%2).").arg(file, detail);
}

void emitEvent(const StoreFailureLog::Sink &sink, const StoreFailureLog::Event &event)
{
    if (sink)
        sink(event);
    else
        qDebug().noquote() << event.line;
}

} // namespace

std::optional<StoreFailureLog::Cause> StoreFailureLog::causeOf(sqlite3 *db, int rc, int systemError)
{
    const QString file = fileOf(db);
    // The store refuses to commit into a file its path no longer names (StoreFile), and SQLite
    // itself notices a file moved away under a connection.
    if (rc == SQLITE_CONSTRAINT_COMMITHOOK || rc == SQLITE_READONLY_DBMOVED)
        return isGone(file) ? Cause::deleted : Cause::replaced;
    // The low byte is the primary code. SQLITE_READONLY_DBMOVED is 1032, whose low byte 8 is
    // SQLITE_READONLY, so without the test above a moved file would be reported as read-only.
    switch (rc & 0xFF) {
    case SQLITE_FULL:
        return Cause::diskFull;
    case SQLITE_READONLY:
        return Cause::readOnly;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        break;
    default:
        return std::nullopt;
    }
    // These two codes do not say why, so the system error decides: SQLITE_IOERR_WRITE with ENOSPC
    // gives diskFull. With 0 or an unlisted error, a missing path gives deleted and the rest
    // ioError.
    switch (systemError) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return Cause::diskFull;
    case EROFS:
    case EACCES:
    case EPERM:
        return Cause::readOnly;
    default:
        break;
    }
    return isGone(file) ? Cause::deleted : Cause::ioError;
}

int StoreFailureLog::systemErrorOf(sqlite3 *db)
{
    if (!db)
        return 0;
    // Stays 0 until a file reports an error, which is what sends the search on from the log to the
    // main file and then to SQLite's own value. A log whose pMethods is null is not open and has
    // no method to call.
    int error = 0;
    sqlite3_file *log = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) == SQLITE_OK && log && log->pMethods)
        log->pMethods->xFileControl(log, SQLITE_FCNTL_LAST_ERRNO, &error);
    if (error == 0)
        sqlite3_file_control(db, "main", SQLITE_FCNTL_LAST_ERRNO, &error);
    return error != 0 ? error : sqlite3_system_errno(db);
}

QString StoreFailureLog::nameOf(Cause cause)
{
    switch (cause) {
    case Cause::diskFull:
        return QStringLiteral("disk-full");
    case Cause::deleted:
        return QStringLiteral("deleted");
    case Cause::replaced:
        return QStringLiteral("replaced");
    case Cause::readOnly:
        return QStringLiteral("read-only");
    case Cause::ioError:
        break;
    }
    return QStringLiteral("io-error");
}

void StoreFailureLog::writeFailed(sqlite3 *db, int rc, int systemError)
{
    const std::optional<Cause> cause = causeOf(db, rc, systemError);
    if (!cause)
        return;
    const QString file = fileOf(db);
    LogState &state = LogState::instance();
    Sink sink;
    {
        QMutexLocker lock(&state.mutex);
        // try_emplace leaves an existing entry alone, so `at` still holds the cause logged last.
        // The same cause stops here; a different one is stored and logged without raising the
        // count, because the file was already failing.
        const auto [at, added] = state.failing.try_emplace(file, *cause);
        if (!added && at->second == *cause)
            return;
        at->second = *cause;
        if (added)
            ++state.failingCount;
        // Copied so that the sink runs after the lock is released; one that called back into this
        // class would otherwise deadlock.
        sink = state.sink;
    }
    emitEvent(sink, Event{file, nameOf(*cause), lineFor(*cause, file, QString::fromUtf8(sqlite3_errstr(rc)))});
}

void StoreFailureLog::wrote(sqlite3 *db)
{
    LogState &state = LogState::instance();
    if (state.failingCount.load() == 0)
        return;
    const QString file = fileOf(db);
    Sink sink;
    {
        QMutexLocker lock(&state.mutex);
        // The count may stem from another file, so this erase decides whether this one was
        // failing. It also lets just one of several simultaneous writers announce the recovery.
        if (state.failing.erase(file) == 0)
            return;
        --state.failingCount;
        sink = state.sink;
    }
    emitEvent(sink, Event{file, QString(), QStringLiteral("Writing the database file %1 works again.").arg(file)});
}

void StoreFailureLog::setSink(Sink sink)
{
    LogState &state = LogState::instance();
    QMutexLocker lock(&state.mutex);
    state.sink = std::move(sink);
}

} // namespace cloud
