#pragma once

#include "cloud/cloud_export.h"

#include <QString>

#include <functional>
#include <optional>

struct sqlite3;

namespace cloud {

// Why writing a store file failed, said once: a full disk, the file deleted or replaced under the
// running process, a read-only file or folder, an input/output error. Every commit that meets the
// cause fails, and an operator needs the one line that names the file and the cause, not one per
// refused commit; the line comes again only when the cause changes or a write got through in
// between (which is said too). The documents and the accounts share a file, so they share its
// state here.
class KORVALINE_CLOUD_EXPORT StoreFailureLog {
public:
    enum class Cause { diskFull, deleted, replaced, readOnly, ioError };

    struct Event {
        QString file;
        // Empty when writing works again.
        QString cause;
        // One English line naming the file and the cause.
        QString line;
    };
    using Sink = std::function<void(const Event &)>;

    // What SQLite's failure `rc` on `db`, a connection to a store file, says about the file; none
    // for failures that are not about it (a busy file, a refused write, a damaged page).
    // `systemError` is systemErrorOf() taken right after the failure (a rollback changes it).
    static std::optional<Cause> causeOf(sqlite3 *db, int rc, int systemError);
    static QString nameOf(Cause cause);
    // The system's error code of the last failed read or write on `db`'s files (its log first):
    // SQLite's own sqlite3_system_errno() is whatever errno held when it looked, not always the
    // write's.
    static int systemErrorOf(sqlite3 *db);

    // A write on `db` failed with `rc` and `systemError`, as for causeOf().
    static void writeFailed(sqlite3 *db, int rc, int systemError);
    // A write on `db` reached the file.
    static void wrote(sqlite3 *db);

    // Where the lines go: qDebug unless a sink is set (the server sends them to its own log).
    // An empty sink restores qDebug.
    static void setSink(Sink sink);
};

} // namespace cloud
