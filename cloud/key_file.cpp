/*
 * Makes sure the key file exists, then reads the key back from disk even when this call has just
 * written it, so the process that made the file and one that lost the race return the same bytes.
 */
#include "cloud/key_file.h"

#include "cloud/back_end_exception.h"

#include <QFile>
#include <QTemporaryFile>

#include <sodium.h>

namespace cloud {

QByteArray KeyFile::readOrCreate(const QString &path, int size, const QString &plugin, const QString &what)
{
    const auto unavailable = [&](const QString &why) {
        throw BackEndException(plugin, QString::fromLatin1(codes::kUnavailable), QStringLiteral("The %1 \"%2\" %3").arg(what, path, why));
    };
    QFile existing(path);
    if (!existing.exists()) {
        QByteArray fresh(size, Qt::Uninitialized);
        randombytes_buf(fresh.data(), size_t(fresh.size()));
        QTemporaryFile out(path + QStringLiteral(".XXXXXX"));
        if (!out.open() || out.write(fresh) != fresh.size() || !out.flush())
            unavailable(QStringLiteral("cannot be written"));
        // QTemporaryFile::rename does not replace an existing file, so false with the path now
        // present means another process got there first; the temporary file is then removed when
        // `out` goes out of scope.
        if (out.rename(path))
            out.setAutoRemove(false);
        else if (!existing.exists())
            unavailable(QStringLiteral("cannot be created"));
    }
    // Only the owner reads it, whatever the file's history.
    existing.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!existing.open(QIODevice::ReadOnly))
        unavailable(QStringLiteral("cannot be read"));
    const QByteArray key = existing.readAll();
    if (key.size() != size)
        unavailable(QStringLiteral("is damaged"));
    return key;
}

} // namespace cloud
