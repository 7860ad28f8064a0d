#include "cloud/gathered_log_vfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

namespace cloud {

namespace {

constexpr const char *kName = "korvaline-gathered-log";
// Past this many bytes gathered (a transaction far larger than a group of commits) the frames
// so far are written out: they stay beyond the log's published end until the COMMIT.
constexpr size_t kMostGathered = size_t(4) << 20;
// The system layer writes less than 128 kB a call (it cuts a longer write short and reports the
// disk full), so longer runs of frames go out in parts.
constexpr size_t kMostInOneWrite = size_t(64) << 10;

sqlite3_vfs *underlying = nullptr;

struct GatheredFile {
    sqlite3_file base;
    sqlite3_file *real;
    bool log;
    // The frames not yet written, starting at `gatheredAt` in the file.
    std::vector<char> *gathered;
    sqlite3_int64 gatheredAt;
};

GatheredFile *self(sqlite3_file *file)
{
    return reinterpret_cast<GatheredFile *>(file);
}

int writeGathered(GatheredFile *f)
{
    if (!f->gathered || f->gathered->empty())
        return SQLITE_OK;
    int rc = SQLITE_OK;
    const char *data = f->gathered->data();
    const size_t size = f->gathered->size();
    for (size_t done = 0; done < size && rc == SQLITE_OK; done += kMostInOneWrite) {
        const size_t part = std::min(kMostInOneWrite, size - done);
        rc = f->real->pMethods->xWrite(f->real, data + done, int(part), f->gatheredAt + sqlite3_int64(done));
    }
    // Written or not, nothing stays gathered: after a failure SQLite rolls the COMMIT back and
    // writes those frames again, from their start, if it tries again.
    f->gathered->clear();
    return rc;
}

// `call` on the system layer's file once what is gathered is in the file, so it finds the file as
// SQLite left it.
template <typename Call>
int afterGathered(sqlite3_file *file, Call call)
{
    GatheredFile *f = self(file);
    const int rc = writeGathered(f);
    return rc != SQLITE_OK ? rc : call(f->real);
}

int xClose(sqlite3_file *file)
{
    GatheredFile *f = self(file);
    const int written = writeGathered(f);
    const int rc = f->real->pMethods->xClose(f->real);
    delete f->gathered;
    f->gathered = nullptr;
    return written != SQLITE_OK ? written : rc;
}

int xRead(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset)
{
    return afterGathered(file, [&](sqlite3_file *real) { return real->pMethods->xRead(real, buffer, amount, offset); });
}

int xWrite(sqlite3_file *file, const void *data, int amount, sqlite3_int64 offset)
{
    GatheredFile *f = self(file);
    if (!f->log)
        return f->real->pMethods->xWrite(f->real, data, amount, offset);
    std::vector<char> &gathered = *f->gathered;
    if (!gathered.empty() && offset != f->gatheredAt + sqlite3_int64(gathered.size())) {
        // Not the next bytes in the file (a frame rewritten in place): what came before goes first.
        if (const int rc = writeGathered(f); rc != SQLITE_OK)
            return rc;
    }
    if (gathered.empty())
        f->gatheredAt = offset;
    const char *bytes = static_cast<const char *>(data);
    try {
        gathered.insert(gathered.end(), bytes, bytes + amount);
    } catch (const std::bad_alloc &) {
        // No exception may cross SQLite's frames; it fails the write as out of memory.
        gathered.clear();
        return SQLITE_IOERR_NOMEM;
    }
    if (gathered.size() >= kMostGathered)
        return writeGathered(f);
    return SQLITE_OK;
}

int xTruncate(sqlite3_file *file, sqlite3_int64 size)
{
    return afterGathered(file, [&](sqlite3_file *real) { return real->pMethods->xTruncate(real, size); });
}

int xSync(sqlite3_file *file, int flags)
{
    GatheredFile *f = self(file);
    if (f->log && !f->gathered->empty() && f->gatheredAt > 0) {
        // A COMMIT's frames (a log's header sits at offset 0 and is synced like any other sync):
        // written now, before SQLite publishes them; durable at the owner's flush of the log.
        return writeGathered(f);
    }
    return afterGathered(file, [&](sqlite3_file *real) { return real->pMethods->xSync(real, flags); });
}

int xFileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    return afterGathered(file, [&](sqlite3_file *real) { return real->pMethods->xFileSize(real, size); });
}

int xLock(sqlite3_file *file, int level)
{
    return self(file)->real->pMethods->xLock(self(file)->real, level);
}

int xUnlock(sqlite3_file *file, int level)
{
    return self(file)->real->pMethods->xUnlock(self(file)->real, level);
}

int xCheckReservedLock(sqlite3_file *file, int *out)
{
    return self(file)->real->pMethods->xCheckReservedLock(self(file)->real, out);
}

int xFileControl(sqlite3_file *file, int op, void *arg)
{
    const auto control = [&](sqlite3_file *real) { return real->pMethods->xFileControl(real, op, arg); };
    // The last error is asked for after a failure and must stay the failure's.
    if (op == SQLITE_FCNTL_LAST_ERRNO)
        return control(self(file)->real);
    return afterGathered(file, control);
}

int xSectorSize(sqlite3_file *file)
{
    return self(file)->real->pMethods->xSectorSize(self(file)->real);
}

int xDeviceCharacteristics(sqlite3_file *file)
{
    return self(file)->real->pMethods->xDeviceCharacteristics(self(file)->real);
}

int xShmMap(sqlite3_file *file, int region, int size, int extend, void volatile **out)
{
    return self(file)->real->pMethods->xShmMap(self(file)->real, region, size, extend, out);
}

int xShmLock(sqlite3_file *file, int offset, int n, int flags)
{
    return self(file)->real->pMethods->xShmLock(self(file)->real, offset, n, flags);
}

void xShmBarrier(sqlite3_file *file)
{
    self(file)->real->pMethods->xShmBarrier(self(file)->real);
}

int xShmUnmap(sqlite3_file *file, int deleteFlag)
{
    return self(file)->real->pMethods->xShmUnmap(self(file)->real, deleteFlag);
}

int xFetch(sqlite3_file *file, sqlite3_int64 offset, int amount, void **out)
{
    return afterGathered(file, [&](sqlite3_file *real) { return real->pMethods->xFetch(real, offset, amount, out); });
}

int xUnfetch(sqlite3_file *file, sqlite3_int64 offset, void *page)
{
    return self(file)->real->pMethods->xUnfetch(self(file)->real, offset, page);
}

const sqlite3_io_methods kMethods = {
    3,        xClose,      xRead,     xWrite,      xTruncate,    xSync,   xFileSize, xLock,
    xUnlock,  xCheckReservedLock, xFileControl, xSectorSize, xDeviceCharacteristics,
    xShmMap,  xShmLock,    xShmBarrier, xShmUnmap, xFetch,       xUnfetch,
};

int xOpen(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    GatheredFile *f = self(file);
    f->base.pMethods = nullptr;
    f->real = reinterpret_cast<sqlite3_file *>(reinterpret_cast<char *>(f) + sizeof(GatheredFile));
    f->log = (flags & SQLITE_OPEN_WAL) != 0;
    f->gathered = nullptr;
    f->gatheredAt = 0;
    const int rc = underlying->xOpen(underlying, name, f->real, flags, outFlags);
    if (f->real->pMethods == nullptr)
        return rc;
    if (f->real->pMethods->iVersion < 3) {
        // Every file of this layer is one of the system layer's, which has them all; a file
        // without memory mapping or shared memory is not one this layer can stand in for.
        f->real->pMethods->xClose(f->real);
        return SQLITE_CANTOPEN;
    }
    f->gathered = new (std::nothrow) std::vector<char>();
    if (!f->gathered) {
        f->real->pMethods->xClose(f->real);
        return SQLITE_NOMEM;
    }
    f->base.pMethods = &kMethods;
    return rc;
}

int xDelete(sqlite3_vfs *, const char *name, int syncDir)
{
    return underlying->xDelete(underlying, name, syncDir);
}

int xAccess(sqlite3_vfs *, const char *name, int flags, int *out)
{
    return underlying->xAccess(underlying, name, flags, out);
}

int xFullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    return underlying->xFullPathname(underlying, name, size, out);
}

void *xDlOpen(sqlite3_vfs *, const char *name)
{
    return underlying->xDlOpen(underlying, name);
}

void xDlError(sqlite3_vfs *, int size, char *out)
{
    underlying->xDlError(underlying, size, out);
}

void (*xDlSym(sqlite3_vfs *, void *handle, const char *symbol))(void)
{
    return underlying->xDlSym(underlying, handle, symbol);
}

void xDlClose(sqlite3_vfs *, void *handle)
{
    underlying->xDlClose(underlying, handle);
}

int xRandomness(sqlite3_vfs *, int size, char *out)
{
    return underlying->xRandomness(underlying, size, out);
}

int xSleep(sqlite3_vfs *, int microseconds)
{
    return underlying->xSleep(underlying, microseconds);
}

int xCurrentTime(sqlite3_vfs *, double *out)
{
    return underlying->xCurrentTime(underlying, out);
}

int xGetLastError(sqlite3_vfs *, int size, char *out)
{
    return underlying->xGetLastError(underlying, size, out);
}

int xCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *out)
{
    return underlying->xCurrentTimeInt64(underlying, out);
}

sqlite3_vfs layer;

} // namespace

const char *gatheredLogVfs()
{
    static std::once_flag once;
    static bool registered = false;
    std::call_once(once, [] {
        underlying = sqlite3_vfs_find(nullptr);
        if (!underlying || underlying->iVersion < 2)
            return;
        layer.iVersion = 2;
        layer.szOsFile = int(sizeof(GatheredFile)) + underlying->szOsFile;
        layer.mxPathname = underlying->mxPathname;
        layer.zName = kName;
        layer.xOpen = xOpen;
        layer.xDelete = xDelete;
        layer.xAccess = xAccess;
        layer.xFullPathname = xFullPathname;
        layer.xDlOpen = xDlOpen;
        layer.xDlError = xDlError;
        layer.xDlSym = xDlSym;
        layer.xDlClose = xDlClose;
        layer.xRandomness = xRandomness;
        layer.xSleep = xSleep;
        layer.xCurrentTime = xCurrentTime;
        layer.xGetLastError = xGetLastError;
        layer.xCurrentTimeInt64 = xCurrentTimeInt64;
        registered = sqlite3_vfs_register(&layer, 0) == SQLITE_OK;
    });
    // Without it the handle opens on the system's layer, where a synchronous=FULL COMMIT syncs
    // the log itself: slower, never less durable.
    return registered ? kName : nullptr;
}

} // namespace cloud
