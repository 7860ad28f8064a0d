#include "cloud/atomic_file.h"

#include <QSaveFile>

#include <cerrno>
#include <cstring>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace cloud {

QString AtomicFile::write(const QString &path, const QByteArray &bytes,
                          std::optional<QFileDevice::Permissions> permissions)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (permissions && !file.setPermissions(*permissions)) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    return commit(file);
}

QString AtomicFile::commit(QSaveFile &file)
{
    const auto cancel = [&file](const QString &reason) {
        file.cancelWriting();
        // Closes the file and removes the temporary copy; the target keeps its old content.
        file.commit();
        return reason;
    };
    if (file.error() != QFileDevice::NoError)
        return cancel(file.errorString());
    if (!file.flush() || file.error() != QFileDevice::NoError)
        return cancel(file.errorString());
#if defined(Q_OS_UNIX)
    // Some file systems report a full disk only when the data goes out.
    if (::fsync(file.handle()) != 0)
        return cancel(QString::fromLocal8Bit(std::strerror(errno)));
#endif
    if (!file.commit())
        return file.errorString();
    return {};
}

} // namespace cloud
