#include "cloud/store_file.h"

#include "cloud/gathered_log_vfs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <sqlite3.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace cloud {

namespace {

std::optional<FileId> fileIdFrom(int rc, const struct statx &st)
{
    if (rc != 0)
        return std::nullopt;
    return FileId{makedev(st.stx_dev_major, st.stx_dev_minor), ino_t(st.stx_ino)};
}

} // namespace

std::optional<FileId> fileIdOf(const char *path)
{
    struct statx st {};
    return fileIdFrom(::statx(AT_FDCWD, path, 0, STATX_INO, &st), st);
}

std::optional<FileId> fileIdOf(int descriptor)
{
    struct statx st {};
    return fileIdFrom(::statx(descriptor, "", AT_EMPTY_PATH, STATX_INO, &st), st);
}

namespace {

const char *codeFor(StoreProblem problem)
{
    switch (problem) {
    case StoreProblem::notADatabase:
    case StoreProblem::emptyFile:
    case StoreProblem::foreignDatabase:
    case StoreProblem::newerLayout:
    case StoreProblem::damaged:
    case StoreProblem::logWithoutMainFile:
    case StoreProblem::damagedLog:
    case StoreProblem::replaced:
        return codes::kFailedPrecondition;
    case StoreProblem::diskFull:
        return codes::kResourceExhausted;
    case StoreProblem::folderMissing:
    case StoreProblem::unreadable:
    case StoreProblem::readOnly:
    case StoreProblem::locked:
    case StoreProblem::unusable:
        break;
    }
    return codes::kUnavailable;
}

QString messageFor(StoreProblem problem, const QString &file)
{
    switch (problem) {
    case StoreProblem::folderMissing:
        return QStringLiteral("The folder of the database %1 does not exist.").arg(file);
    case StoreProblem::notADatabase:
        return QStringLiteral("The file %1 is not a database; it is left untouched.").arg(file);
    case StoreProblem::emptyFile:
        return QStringLiteral("The database file %1 is empty; it was not created by this program now, so it is left untouched. "
                              "Restore the database from a backup, or delete the empty file to start a new one.").arg(file);
    case StoreProblem::foreignDatabase:
        return QStringLiteral("The file %1 is a database but not a document store; it is left untouched.").arg(file);
    case StoreProblem::newerLayout:
        return QStringLiteral("The document store %1 was written by a newer version; it is left untouched.").arg(file);
    case StoreProblem::damaged:
        return QStringLiteral("The document store %1 is damaged.").arg(file);
    case StoreProblem::logWithoutMainFile:
        return QStringLiteral("The document store %1 is empty or missing while its log %1-wal holds data; both are left untouched.").arg(file);
    case StoreProblem::damagedLog:
        return QStringLiteral("The log %1-wal of the document store is damaged and would open an older state; both files are left untouched.").arg(file);
    case StoreProblem::unreadable:
        return QStringLiteral("The document store %1 cannot be read.").arg(file);
    case StoreProblem::readOnly:
        return QStringLiteral("The document store %1 or its folder cannot be written.").arg(file);
    case StoreProblem::locked:
        return QStringLiteral("The document store %1 is locked by another process.").arg(file);
    case StoreProblem::diskFull:
        return QStringLiteral("The disk of the document store %1 is full.").arg(file);
    case StoreProblem::replaced:
        return QStringLiteral("The document store %1 was deleted or replaced while in use; the change was not saved.").arg(file);
    case StoreProblem::unusable:
        break;
    }
    return QStringLiteral("The document store %1 cannot be used.").arg(file);
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// What a failed system call on the store's files says about the store.
StoreProblem problemForErrno(int error, StoreProblem accessProblem)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return accessProblem;
    case EROFS:
        return StoreProblem::readOnly;
    case ENOSPC:
    case EDQUOT:
        return StoreProblem::diskFull;
    default:
        return StoreProblem::unusable;
    }
}

// What an SQLite failure while opening says about the store. The main file's own access was
// checked before SQLite saw it, so a permission failure here is about the -wal, the -shm or the
// folder they go into.
StoreProblem problemForSqlite(sqlite3 *db, int rc)
{
    switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return StoreProblem::locked;
    case SQLITE_NOTADB:
        return StoreProblem::notADatabase;
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
        return StoreProblem::damaged;
    case SQLITE_FULL:
        return StoreProblem::diskFull;
    case SQLITE_READONLY:
        return StoreProblem::readOnly;
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return problemForErrno(sqlite3_system_errno(db), StoreProblem::readOnly);
    default:
        return StoreProblem::unusable;
    }
}

quint32 bigEndian32(const unsigned char *p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// The running checksum of the log: pairs of 32-bit words in the byte order the header names.
void logChecksum(bool bigEndianWords, const unsigned char *data, qsizetype size, quint32 &s1, quint32 &s2)
{
    for (qsizetype i = 0; i + 8 <= size; i += 8) {
        const unsigned char *p = data + i;
        const quint32 a = bigEndianWords ? bigEndian32(p) : (quint32(p[3]) << 24) | (quint32(p[2]) << 16) | (quint32(p[1]) << 8) | quint32(p[0]);
        const quint32 b = bigEndianWords ? bigEndian32(p + 4) : (quint32(p[7]) << 24) | (quint32(p[6]) << 16) | (quint32(p[5]) << 8) | quint32(p[4]);
        s1 += a + s2;
        s2 += b + s1;
    }
}

// Whether the -wal log would make SQLite open an older state than the one it holds. SQLite
// reads frames until the first one whose checksum fails and silently ignores the rest: right
// for a write torn by a crash (that transaction was never acknowledged), wrong when a damaged
// frame hides transactions that were. With every commit synced before the next one starts, two
// complete commits after a bad frame prove the bad frame was acknowledged data. Frames of an
// earlier generation of the log carry other salts and are not looked at.
bool logIsDamaged(const QString &logPath)
{
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly))
        return false; // the opening itself reports what is wrong
    const QByteArray header = log.read(32);
    if (header.isEmpty())
        return false;
    const auto *h = reinterpret_cast<const unsigned char *>(header.constData());
    if (header.size() < 32)
        return true;
    const quint32 magic = bigEndian32(h);
    if ((magic & 0xFFFFFFFE) != 0x377F0682 || bigEndian32(h + 4) != 3007000)
        return true;
    const bool bigEndianWords = magic & 1;
    quint32 s1 = 0;
    quint32 s2 = 0;
    logChecksum(bigEndianWords, h, 24, s1, s2);
    if (s1 != bigEndian32(h + 24) || s2 != bigEndian32(h + 28))
        return true;
    const quint32 pageSize = bigEndian32(h + 8);
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return true;
    const quint32 salt1 = bigEndian32(h + 16);
    const quint32 salt2 = bigEndian32(h + 20);

    bool broken = false;
    int commitsAfterBreak = 0;
    // Each frame is checked against the checksum stored in the frame before it, so frames after
    // a damaged one can still be recognised as intact.
    quint32 seed1 = s1;
    quint32 seed2 = s2;
    for (;;) {
        const QByteArray frame = log.read(24 + qint64(pageSize));
        if (frame.size() < 24 + qsizetype(pageSize))
            break;
        const auto *f = reinterpret_cast<const unsigned char *>(frame.constData());
        if (bigEndian32(f + 8) != salt1 || bigEndian32(f + 12) != salt2) {
            if (!broken)
                break; // the end of the current log
            seed1 = bigEndian32(f + 16);
            seed2 = bigEndian32(f + 20);
            continue;
        }
        quint32 c1 = seed1;
        quint32 c2 = seed2;
        logChecksum(bigEndianWords, f, 8, c1, c2);
        logChecksum(bigEndianWords, f + 24, pageSize, c1, c2);
        const quint32 stored1 = bigEndian32(f + 16);
        const quint32 stored2 = bigEndian32(f + 20);
        const bool intact = bigEndian32(f) != 0 && c1 == stored1 && c2 == stored2;
        if (!intact)
            broken = true;
        else if (broken && bigEndian32(f + 4) != 0 && ++commitsAfterBreak >= 2)
            return true;
        seed1 = stored1;
        seed2 = stored2;
    }
    return false;
}

// The store files this process made itself and has not laid out yet, by device and inode: the
// only empty files it takes for a new store (another of its connections may open one before the
// first has written the layout).
struct MadeFiles {
    QMutex mutex;
    std::set<FileId> files;

    static MadeFiles &instance()
    {
        static MadeFiles made;
        return made;
    }
    void add(const FileId &file)
    {
        QMutexLocker lock(&mutex);
        files.insert(file);
    }
    void remove(const QByteArray &path)
    {
        const std::optional<FileId> file = fileIdOf(path.constData());
        if (!file)
            return;
        QMutexLocker lock(&mutex);
        files.erase(*file);
    }
    bool contains(const QByteArray &path)
    {
        const std::optional<FileId> file = fileIdOf(path.constData());
        if (!file)
            return false;
        QMutexLocker lock(&mutex);
        return files.count(*file) > 0;
    }
};

qint64 sizeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_size) : -1;
}

} // namespace

StoreFileException::StoreFileException(QString plugin, StoreProblem problem, QString file, const QString &detail)
    : BackEndException(std::move(plugin), QString::fromLatin1(codeFor(problem)),
                        detail.isEmpty() ? messageFor(problem, file) : messageFor(problem, file) + QStringLiteral(" (") + detail + QLatin1Char(')'))
    , problem_(problem)
    , file_(std::move(file))
{
}

StoreFileException::StoreFileException(QString plugin, const StoreFileException &cause)
    : BackEndException(std::move(plugin), cause.code(), cause.message())
    , problem_(cause.problem_)
    , file_(cause.file_)
{
}

struct StoreFile::Identity {
    QByteArray path;
    FileId file;
};

namespace {

// Refuses a commit when the path no longer names the opened file.
int refuseCommitToAnotherFile(void *context)
{
    const auto *identity = static_cast<const StoreFile::Identity *>(context);
    return fileIdOf(identity->path.constData()) == identity->file ? 0 : 1;
}

} // namespace

namespace {

// Runs quick_check on `db`: the first problem line it reports, or nothing when every page reads
// well. A failure of the check itself is returned in `rc` (SQLITE_OK otherwise).
QString quickCheckProblem(sqlite3 *db, int &rc)
{
    QString problem;
    sqlite3_stmt *stmt = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const QString line = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)),
                                                   sqlite3_column_bytes(stmt, 0));
            if (line != QLatin1String("ok") && problem.isEmpty())
                problem = line;
        }
        if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return problem;
}

} // namespace

void StoreFile::verifyPages(const QString &path, const QString &plugin)
{
    sqlite3 *db = nullptr;
    const QByteArray encoded = QFile::encodeName(path);
    int rc = sqlite3_open_v2(encoded.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    QString problem;
    StoreProblem kind = StoreProblem::damaged;
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, kOpenBusyTimeoutMs);
        problem = quickCheckProblem(db, rc);
    }
    if (rc != SQLITE_OK) {
        kind = db ? problemForSqlite(db, rc) : StoreProblem::unusable;
        problem = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    }
    sqlite3_close_v2(db);
    if (!problem.isEmpty())
        throw StoreFileException(plugin, kind, path, problem);
}

StoreFile::StoreFile(const QString &path, const Options &options, const QString &plugin)
    : path_(QFileInfo(path).absoluteFilePath())
{
    const auto fail = [&](StoreProblem problem, const QString &detail = QString()) {
        throw StoreFileException(plugin, problem, path_, detail);
    };
    if (path.isEmpty())
        fail(StoreProblem::folderMissing);

    const QFileInfo folder(QFileInfo(path_).absolutePath());
    if (!folder.isDir()) {
        if (!options.mayCreateFolder || folder.exists())
            fail(StoreProblem::folderMissing);
        createFolder(plugin);
    }

    bool isNew = false;
    checkBeforeOpening(plugin, isNew);
    if (isNew && !options.mayCreateFile)
        fail(sizeOf(path_) < 0 ? StoreProblem::unusable : StoreProblem::notADatabase, QStringLiteral("no store to work on"));

    const QByteArray encoded = QFile::encodeName(path_);
    if (sizeOf(path_) < 0) {
        // Made here rather than by SQLite so the mode is 0600 whatever the umask.
        const int fd = ::open(encoded.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            fail(problemForErrno(errno, StoreProblem::readOnly), systemError(errno));
        if (fd >= 0) {
            ::fchmod(fd, 0600);
            if (const std::optional<FileId> made = fileIdOf(fd))
                MadeFiles::instance().add(*made);
            ::close(fd);
        }
    }

    const char *layer = options.logWritesGathered ? gatheredLogVfs() : nullptr;
    logWritesGathered_ = layer != nullptr;
    const int rc = sqlite3_open_v2(encoded.constData(), &db_, SQLITE_OPEN_READWRITE | options.threadingFlag, layer);
    if (rc != SQLITE_OK) {
        const StoreProblem problem = db_ ? problemForSqlite(db_, rc) : StoreProblem::unusable;
        const QString detail = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(db_);
        db_ = nullptr;
        fail(problem, detail);
    }
    try {
        if (!isNew)
            checkHeader(plugin);
        validate(plugin, isNew, options);
    } catch (...) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw;
    }
    sqlite3_busy_timeout(db_, options.busyTimeoutMs);
}

StoreFile::~StoreFile()
{
    if (db_)
        sqlite3_close_v2(db_);
}

void StoreFile::createFolder(const QString &plugin) const
{
    // Each missing level owner-only, whatever the umask: the folder holds every firm's records.
    QStringList missing;
    for (QString level = QFileInfo(path_).absolutePath(); !QFileInfo::exists(level);) {
        missing.prepend(level);
        const QString parent = QFileInfo(level).absolutePath();
        if (parent == level)
            break;
        level = parent;
    }
    for (const QString &level : std::as_const(missing)) {
        const QByteArray encoded = QFile::encodeName(level);
        if (::mkdir(encoded.constData(), 0700) == 0)
            ::chmod(encoded.constData(), 0700);
        else if (errno != EEXIST)
            throw StoreFileException(plugin, problemForErrno(errno, StoreProblem::readOnly), path_, systemError(errno));
    }
}

void StoreFile::checkHeader(const QString &plugin) const
{
    sqlite3_file *file = nullptr;
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
        return;
    std::array<char, 16> magic {};
    const int rc = file->pMethods->xRead(file, magic.data(), int(magic.size()), 0);
    if (rc == SQLITE_IOERR_SHORT_READ || (rc == SQLITE_OK && std::memcmp(magic.data(), "SQLite format 3", 16) != 0))
        throw StoreFileException(plugin, StoreProblem::notADatabase, path_, QString());
    if (rc != SQLITE_OK)
        throw StoreFileException(plugin, StoreProblem::unreadable, path_, QString::fromUtf8(sqlite3_errstr(rc)));
}

void StoreFile::checkBeforeOpening(const QString &plugin, bool &isNew) const
{
    const auto fail = [&](StoreProblem problem, const QString &detail = QString()) {
        throw StoreFileException(plugin, problem, path_, detail);
    };
    const QString log = path_ + QStringLiteral("-wal");
    const qint64 mainSize = sizeOf(path_);
    const qint64 logSize = sizeOf(log);
    // SQLite takes an empty main file for a new database and deletes the log that holds the data.
    if (mainSize <= 0 && logSize > 0)
        fail(StoreProblem::logWithoutMainFile);
    isNew = mainSize <= 0;
    if (mainSize < 0)
        return;
    if (mainSize == 0 && !MadeFiles::instance().contains(QFile::encodeName(path_)))
        fail(StoreProblem::emptyFile);

    // Asked without a descriptor of our own: closing one would drop every lock that this
    // process's connections hold on the file (the locks belong to the process), and another
    // process closing its last connection would then take the write-ahead log for unused and
    // delete it under them. The header is read later through SQLite's own descriptor.
    const QByteArray encoded = QFile::encodeName(path_);
    if (::faccessat(AT_FDCWD, encoded.constData(), R_OK, AT_EACCESS) != 0)
        fail(problemForErrno(errno, StoreProblem::unreadable), systemError(errno));
    // Says now what a write would meet later. Judged as the effective user, as opening would be.
    if (::faccessat(AT_FDCWD, encoded.constData(), W_OK, AT_EACCESS) != 0)
        fail(problemForErrno(errno, StoreProblem::readOnly), systemError(errno));

    if (logSize > 0 && logIsDamaged(log))
        fail(StoreProblem::damagedLog);
}

void StoreFile::validate(const QString &plugin, bool isNew, const Options &options)
{
    const auto fail = [&](StoreProblem problem, const QString &detail = QString()) {
        throw StoreFileException(plugin, problem, path_, detail);
    };
    const auto failOn = [&](int rc) {
        fail(problemForSqlite(db_, rc), QString::fromUtf8(sqlite3_errmsg(db_)));
    };
    // Short while checking: a process that holds the file should be named at once, not after a
    // frozen window.
    sqlite3_busy_timeout(db_, kOpenBusyTimeoutMs);

    const auto query = [&](const char *sql, const std::function<void(sqlite3_stmt *)> &row) {
        sqlite3_stmt *stmt = nullptr;
        int rc = sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(stmt);
            failOn(rc);
        }
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            if (row)
                row(stmt);
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            failOn(rc);
    };
    const auto exec = [&](const char *sql) { query(sql, nullptr); };
    const auto text = [](sqlite3_stmt *stmt, int column) {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)), sqlite3_column_bytes(stmt, column));
    };

    // Only reads until the file is known to be ours.
    int tables = 0;
    bool hasMeta = false;
    query("SELECT name FROM sqlite_master WHERE type='table'", [&](sqlite3_stmt *stmt) {
        ++tables;
        hasMeta = hasMeta || text(stmt, 0) == QLatin1String("meta");
    });
    if (tables == 0 && !isNew)
        fail(StoreProblem::foreignDatabase, QStringLiteral("a database without tables"));
    if (tables > 0) {
        QString format;
        QString layout;
        if (hasMeta) {
            query("SELECT key, value FROM meta", [&](sqlite3_stmt *stmt) {
                if (text(stmt, 0) == QLatin1String("format"))
                    format = text(stmt, 1);
                else if (text(stmt, 0) == QLatin1String("schema"))
                    layout = text(stmt, 1);
            });
        }
        if (format != QLatin1String(kFormatName))
            fail(StoreProblem::foreignDatabase);
        bool numeric = false;
        const int version = layout.toInt(&numeric);
        if (numeric && version > kLayoutVersion)
            fail(StoreProblem::newerLayout, QStringLiteral("layout %1").arg(layout));
        if (!numeric || version < kOldestLayoutVersion)
            fail(StoreProblem::damaged, QStringLiteral("unknown layout \"%1\"").arg(layout));
        layoutVersion_ = version;
    }
    if (options.verifyPages) {
        // A damaged page deep in the file would otherwise surface only when some read reaches it.
        int rc = SQLITE_OK;
        const QString problem = quickCheckProblem(db_, rc);
        if (rc != SQLITE_OK)
            failOn(rc);
        if (!problem.isEmpty())
            fail(StoreProblem::damaged, problem);
    }

    exec("PRAGMA synchronous=FULL");
    if (tables == 0) {
        // Laid out before the switch to write-ahead logging, which already writes the file's
        // first page: a crash in between must leave a file that is recognisably ours or empty.
        exec("BEGIN IMMEDIATE");
        try {
            exec("CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID");
            const QByteArray put = QStringLiteral("INSERT INTO meta(key, value) VALUES ('format', '%1'), ('schema', '%2')")
                                       .arg(QString::fromLatin1(kFormatName))
                                       .arg(kLayoutVersion)
                                       .toUtf8();
            exec(put.constData());
            exec("COMMIT");
            MadeFiles::instance().remove(QFile::encodeName(path_));
        } catch (...) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }
    // Several processes share the file; every commit is on disk before it reports success.
    QString mode;
    query("PRAGMA journal_mode=WAL", [&](sqlite3_stmt *stmt) { mode = text(stmt, 0); });
    if (mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        fail(StoreProblem::unusable, QStringLiteral("write-ahead logging is not available"));

    QByteArray encodedPath = QFile::encodeName(path_);
    const std::optional<FileId> opened = fileIdOf(encodedPath.constData());
    if (!opened)
        fail(StoreProblem::replaced);
    identity_ = std::make_unique<Identity>(Identity{std::move(encodedPath), *opened});
    sqlite3_commit_hook(db_, &refuseCommitToAnotherFile, identity_.get());
}

StoreProblem StoreFile::problemOf(sqlite3 *db, int rc)
{
    return rc == SQLITE_CONSTRAINT_COMMITHOOK ? StoreProblem::replaced : problemForSqlite(db, rc);
}

void StoreFile::throwIfReplaced(sqlite3 *db, const QString &plugin)
{
    if (sqlite3_extended_errcode(db) != SQLITE_CONSTRAINT_COMMITHOOK)
        return;
    const char *file = sqlite3_db_filename(db, "main");
    throw StoreFileException(plugin, StoreProblem::replaced, file ? QString::fromUtf8(file) : QString(), QString());
}

} // namespace cloud
