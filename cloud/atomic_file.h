#pragma once

#include "cloud/cloud_export.h"

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <optional>

class QSaveFile;

namespace cloud {

// Replaces a file whole or not at all. QSaveFile alone is not enough on Qt 6.4: a write that
// fails in its buffer (a full disk, a file size limit) surfaces only when the buffer is flushed,
// and commit() then still renames the short file over the old one and reports success. Here
// every byte is written, flushed and synced before the rename; otherwise the old file stays.
class KORVALINE_CLOUD_EXPORT AtomicFile {
public:
    // Writes `bytes` as the new content of `path`, the new file getting `permissions` before a
    // byte goes into it. Empty on success, otherwise why not (the old file is then unchanged).
    static QString write(const QString &path, const QByteArray &bytes,
                         std::optional<QFileDevice::Permissions> permissions = std::nullopt);
    // Finishes a QSaveFile the caller has written into: flushes, syncs and commits it, or
    // cancels it when any of that, or an earlier write, failed. Empty on success, otherwise why.
    static QString commit(QSaveFile &file);
};

} // namespace cloud
