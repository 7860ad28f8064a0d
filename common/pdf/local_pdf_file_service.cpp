/*
 * Writes generated PDFs into a private folder and hands them to the URL launcher. Writing goes
 * through a temporary file that is renamed over the target, both for the first document and for
 * the copy that openOnComputer places in the downloads folder. Failed writes throw
 * LocalPdfFileException, but a failed copy only makes openOnComputer launch the source instead.
 * The two override paths are state shared by all calls and are read without a lock.
 */
#include "common/common_namespace.h"
#include "common/pdf/local_pdf_file_service.h"

#include "common/pdf/local_pdf_file_exception.h"
#include "core/utils/pdf_file_name.h"
#include "engine/channel_registry.h"
#include "plugins/api/channel_names.h"
#include "plugins/api/url_launcher_channel.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace common {

namespace {

// Returns a reference to the static, so the setter can assign through it. An empty path means no
// override.
QString &temporaryOverride()
{
    static QString path;
    return path;
}

QString &downloadsOverride()
{
    static QString path;
    return path;
}

std::filesystem::path toFsPath(const QString &path)
{
    // Going through UTF-16 keeps non-ASCII names intact on Windows, where a narrow string would be
    // read in the system code page.
    return std::filesystem::path(path.toStdU16String());
}

} // namespace

void LocalPdfFileService::setDirectoriesForTesting(const QString &temporaryDirectory,
                                                   const QString &downloadsDirectory)
{
    temporaryOverride() = temporaryDirectory;
    downloadsOverride() = downloadsDirectory;
}

void LocalPdfFileService::makePrivateDirectory(const QString &path)
{
    const QFileInfo info(path);
    // Tested before exists(), which follows links and would report on the link's destination.
    if (info.isSymLink())
        throw LocalPdfFileException(QStringLiteral("refusing a linked PDF folder: ") + path);
    if (!info.exists() && !QDir().mkpath(path))
        throw LocalPdfFileException(QStringLiteral("cannot create the PDF folder: ") + path);
    // A fresh QFileInfo is needed because the first one may have cached its answers from before
    // mkpath. This check also catches a plain file that already had the name, since mkpath is
    // skipped for it.
    const QFileInfo created(path);
    if (!created.isDir() || created.isSymLink())
        throw LocalPdfFileException(QStringLiteral("the PDF folder is not a folder: ") + path);
#ifdef Q_OS_UNIX
    if (created.ownerId() != ::getuid())
        throw LocalPdfFileException(QStringLiteral("the PDF folder belongs to another account: ")
                                    + path);
#endif
    // Runs on every call, so an existing folder with wider permissions is narrowed to its owner
    // again.
    if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        throw LocalPdfFileException(QStringLiteral("cannot make the PDF folder private: ") + path);
}

QString LocalPdfFileService::ensureTemporaryDirectory()
{
    QString path = temporaryOverride();
    if (path.isEmpty()) {
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        if (!cache.isEmpty()) {
            path = cache + QStringLiteral("/pdf");
        } else {
            qDebug().noquote() << QStringLiteral(
                "LocalPdfFileService: the platform path service is unavailable, using a private "
                "folder in the system temporary folder");
#ifdef Q_OS_UNIX
            // The user id gives each account its own folder. With one common name, the second
            // account would fail the owner check in makePrivateDirectory.
            path = QDir::tempPath() + QStringLiteral("/korvaline-pdf-") + QString::number(::getuid());
#else
            path = QDir::tempPath() + QStringLiteral("/korvaline-pdf");
#endif
        }
    }
    // An override goes through the same checks and permission change as the platform folder.
    makePrivateDirectory(path);
    return QDir(path).absolutePath();
}

QString LocalPdfFileService::sanitizeFileName(const QString &fileName)
{
    return core::safePdfFileName(fileName);
}

void LocalPdfFileService::writeFileAtomically(const QString &targetPath, const QByteArray &bytes)
{
    // The temporary file is made in the target's own folder because a rename cannot cross file
    // systems. That folder must already exist.
    const QFileInfo target(targetPath);
    // QTemporaryFile opens with O_EXCL and owner-only permissions, so nobody else can have a
    // handle on the document while it is written.
    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.pdf-XXXXXX.part"));
    if (!temporary.open())
        throw LocalPdfFileException(QStringLiteral("cannot create a temporary file beside ")
                                    + targetPath + QStringLiteral(": ") + temporary.errorString());
    // write() may only fill Qt's buffer, so an error such as a full disk can first show in
    // flush(). The flush must also come before fsync, which sees only data already handed to the
    // system.
    if (temporary.write(bytes) != bytes.size() || !temporary.flush())
        throw LocalPdfFileException(QStringLiteral("cannot write ") + targetPath
                                    + QStringLiteral(": ") + temporary.errorString());
#ifdef Q_OS_UNIX
    if (::fsync(temporary.handle()) != 0)
        throw LocalPdfFileException(QStringLiteral("cannot flush ") + targetPath);
#endif
    const QString temporaryPath = temporary.fileName();
    temporary.close();
    // rename() replaces the directory entry itself: a link planted at the target is replaced,
    // its destination is never written.
    std::error_code error;
    std::filesystem::rename(toFsPath(temporaryPath), toFsPath(target.absoluteFilePath()), error);
    if (error)
        throw LocalPdfFileException(QStringLiteral("cannot replace ") + targetPath
                                    + QStringLiteral(": ") + QString::fromStdString(error.message()));
    // Reached only after the rename. Every earlier throw leaves automatic removal on, so the
    // destructor deletes the partial file and the old target stays as it was.
    temporary.setAutoRemove(false);
}

QString LocalPdfFileService::writeDocument(const QString &fileName, const QByteArray &bytes)
{
    // The folder is checked again before each write, and a second document with the same sanitized
    // name replaces the first.
    const QString path = ensureTemporaryDirectory() + QLatin1Char('/') + sanitizeFileName(fileName);
    writeFileAtomically(path, bytes);
    return path;
}

QString LocalPdfFileService::downloadsDirectory()
{
    if (!downloadsOverride().isEmpty())
        return downloadsOverride();
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

void LocalPdfFileService::openOnComputer(const QString &fileName, const QString &sourcePath)
{
    QString pathToOpen = sourcePath;
    try {
        QString folder = downloadsDirectory();
        // Without a downloads folder the copy goes beside the source. If the sanitized name also
        // matches, the test below finds equal paths and skips the copy.
        if (folder.isEmpty())
            folder = QFileInfo(sourcePath).absolutePath();
        if (!QDir().mkpath(folder))
            throw LocalPdfFileException(QStringLiteral("cannot create ") + folder);
        const QString target = QDir(folder).absoluteFilePath(sanitizeFileName(fileName));
        if (QFileInfo(sourcePath).absoluteFilePath() != target) {
            QFile source(sourcePath);
            if (!source.open(QIODevice::ReadOnly))
                throw LocalPdfFileException(QStringLiteral("cannot read ") + sourcePath
                                            + QStringLiteral(": ") + source.errorString());
            // Always the bytes just generated: an older file of the same name is replaced.
            writeFileAtomically(target, source.readAll());
        }
        // Set only once the copy is complete, so a failure on the way never leaves a half-made
        // target to be opened.
        pathToOpen = target;
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral(
                                  "LocalPdfFileService: Downloads copy failed, opening source. ")
                                  + QString::fromUtf8(error.what());
        pathToOpen = sourcePath;
    }

    const auto launcher = engine::ChannelRegistry::instance().lookup<plugins::UrlLauncherChannel>(
        QString::fromLatin1(plugins::channels::kUrlLauncher));
    // The exception carries the path that was really tried, either the copy or the source, so the
    // caller can tell the user where the document is.
    if (!launcher->launch(QUrl::fromLocalFile(pathToOpen)))
        throw LocalPdfNoViewerException(pathToOpen);
}

} // namespace common
