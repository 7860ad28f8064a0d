#pragma once

#include "cloud/cloud_export.h"
#include "cloud/back_end_exception.h"

#include <QString>

#include <memory>
#include <optional>
#include <utility>

#include <sys/types.h>

struct sqlite3;

namespace cloud {

// Which file `path`, or the open `descriptor`, names: its device and inode; nothing when the
// path names none. Asks for nothing else: on kernels that keep fine-grained times, reading a
// file's times makes its next write stamp a new one, and a sync after that write (a log's flush,
// a checkpoint's) then writes the inode too, one more wait on the disk.
using FileId = std::pair<dev_t, ino_t>;
KORVALINE_CLOUD_EXPORT std::optional<FileId> fileIdOf(const char *path);
KORVALINE_CLOUD_EXPORT std::optional<FileId> fileIdOf(int descriptor);

// Why the database file cannot be used. Each has its own message for the user.
enum class StoreProblem {
    folderMissing,      // the folder is not there (an unmounted drive) and is not created
    notADatabase,       // the file holds something else
    emptyFile,          // zero bytes, and not just made by this process: a store that was lost
    foreignDatabase,    // a database, but not one of ours
    newerLayout,        // ours, written by a newer version
    damaged,            // ours, with damaged pages
    logWithoutMainFile, // the main file is empty or missing while its -wal log holds data
    damagedLog,         // the -wal log is damaged: opening would show an older state
    unreadable,         // no permission to read it
    readOnly,           // the file or its folder cannot be written
    locked,             // another process holds it
    diskFull,           // no room to write
    replaced,           // deleted or replaced while this process had it open
    unusable,           // anything else the system reported
};

// A store file that cannot be used, naming the file and the reason.
class KORVALINE_CLOUD_EXPORT StoreFileException : public BackEndException {
public:
    StoreFileException(QString plugin, StoreProblem problem, QString file, const QString &detail);
    // The same failure passed on by another part of the back end.
    StoreFileException(QString plugin, const StoreFileException &cause);

    StoreProblem problem() const noexcept { return problem_; }
    const QString &file() const noexcept { return file_; }

private:
    StoreProblem problem_;
    QString file_;
};

// One connection to the database file that the documents and the accounts share, opened only
// after the file has been shown to be this application's store (or laid out as a new one).
// Nothing is written to a file that fails a check: not the journal mode, not a table. An empty
// file is a new store only when this process has just made it: one found empty is what is left
// of a store after a full disk, a failed copy or a truncation, and laying a new store into it
// would present the firm with no records at all. A new
// folder is made 0700 and a new file 0600 whatever the umask; SQLite gives the -wal and -shm
// files the main file's mode.
//
// Every commit first checks that the path still names the file that was opened, so a store
// deleted or replaced underneath a running process fails its writes ("replaced") instead of
// writing into a file nobody will ever read again.
class KORVALINE_CLOUD_EXPORT StoreFile {
public:
    static constexpr const char *kFormatName = "korvaline-documents";
    static constexpr int kLayoutVersion = 3;
    // The oldest layout this version still opens; the document engine brings it up to date.
    static constexpr int kOldestLayoutVersion = 1;
    // How long opening waits for another process's lock before saying the file is locked.
    static constexpr int kOpenBusyTimeoutMs = 1000;

    struct Options {
        // False where a missing folder means a drive or share that is not mounted.
        bool mayCreateFolder = true;
        // False for tools that work on an existing store only.
        bool mayCreateFile = true;
        // Reads every page once (quick_check) so damage shows now, not at some later read.
        bool verifyPages = false;
        // The document store reads every page at opening unless its opener does that itself,
        // beside its other work (verifyPages below), or already has in this process.
        bool pagesCheckedByOpener = false;
        // Busy timeout of the connection once it is open.
        int busyTimeoutMs = 10000;
        // SQLITE_OPEN_NOMUTEX or SQLITE_OPEN_FULLMUTEX.
        int threadingFlag = 0;
        // Reads through a memory map of the file (the document store). After another handle's
        // commit SQLite unmaps the whole file before its next read, which stops every thread of
        // the process to drop the mapping: a handle that reads a few rows after each commit pays
        // more for that than the map saves it.
        bool mappedReads = true;
        // Opens through gatheredLogVfs(): for the one writer whose log another thread flushes.
        bool logWritesGathered = false;
    };

    // Throws StoreFileException with plugin `plugin`.
    StoreFile(const QString &path, const Options &options, const QString &plugin);

    // What `verifyPages` does at opening, on a read-only connection of its own: for an opener
    // that leaves the reading of every page to run beside its other work (the connection may
    // live on another thread; the store's other connections go on meanwhile). Throws
    // StoreFileException with plugin `plugin` when a page is damaged or the file cannot be read.
    static void verifyPages(const QString &path, const QString &plugin);
    ~StoreFile();
    StoreFile(const StoreFile &) = delete;
    StoreFile &operator=(const StoreFile &) = delete;

    sqlite3 *handle() const noexcept { return db_; }
    const QString &path() const noexcept { return path_; }
    // The layout the file had when it was opened (kLayoutVersion for a new file).
    int layoutVersion() const noexcept { return layoutVersion_; }
    // Whether the file was opened through gatheredLogVfs() (asked for and available).
    bool logWritesGathered() const noexcept { return logWritesGathered_; }

    // What a failure with SQLite's extended code `rc` on `db`, a connection to a store, says
    // about the store.
    static StoreProblem problemOf(sqlite3 *db, int rc);
    // Throws the "replaced" failure when `db`'s last error is a commit refused because the
    // file was deleted or replaced; returns otherwise.
    static void throwIfReplaced(sqlite3 *db, const QString &plugin);

    struct Identity;

private:
    void createFolder(const QString &plugin) const;
    void checkBeforeOpening(const QString &plugin, bool &isNew) const;
    // Whether an existing file is an SQLite database, read through the connection's descriptor.
    void checkHeader(const QString &plugin) const;
    void validate(const QString &plugin, bool isNew, const Options &options);

    QString path_;
    sqlite3 *db_ = nullptr;
    std::unique_ptr<Identity> identity_;
    int layoutVersion_ = kLayoutVersion;
    bool logWritesGathered_ = false;
};

} // namespace cloud
