/*
 * Shares files by letting the person save copies of them. A single file gets a save dialog with a
 * suggested name; several get a folder dialog and keep their own names. Each copy goes through
 * copyReplacing, and after the last one succeeds the target folder is opened. A cancelled dialog
 * gives dismissed, an empty list or a failed copy gives unavailable.
 */
#include "plugins/share/share_plugin.h"

#include "cloud/atomic_file.h"
#include "engine/plugin_registrar.h"
#include "plugins/api/channel_names.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace plugins {

SaveCopyShare::SaveCopyShare(QWidget *parent)
    : parent_(parent)
{
}

bool SaveCopyShare::copyReplacing(const QString &source, const QString &target)
{
    // Source and target are the same file, so there is nothing to copy and the answer is just
    // whether it exists.
    if (QFileInfo(source).absoluteFilePath() == QFileInfo(target).absoluteFilePath())
        return QFileInfo::exists(source);
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // QSaveFile writes to a temporary file and replaces the target on commit, so the early returns
    // below leave an older target as it was.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    while (!in.atEnd()) {
        // Reads at most 65,536 bytes at a time, so a large file is not held in memory whole.
        const QByteArray chunk = in.read(1 << 16);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            return false;
        if (out.write(chunk) != chunk.size())
            return false;
    }
    return cloud::AtomicFile::commit(out).isEmpty();
}

ShareResult SaveCopyShare::shareFiles(const QStringList &paths, const QString &subject)
{
    if (paths.isEmpty())
        return ShareResult::unavailable;
    // parent_ turns null when its widget is destroyed; the dialog then opens without a parent.
    QWidget *parent = parent_ ? parent_->window() : nullptr;
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);

    QString folder;
    if (paths.size() == 1) {
        const QString suggested = QDir(downloads).filePath(QFileInfo(paths.first()).fileName());
        const QString target = QFileDialog::getSaveFileName(parent, subject, suggested);
        if (target.isEmpty())
            return ShareResult::dismissed;
        if (!copyReplacing(paths.first(), target))
            return ShareResult::unavailable;
        folder = QFileInfo(target).absolutePath();
    } else {
        folder = QFileDialog::getExistingDirectory(parent, subject, downloads);
        if (folder.isEmpty())
            return ShareResult::dismissed;
        for (const QString &path : paths) {
            // The first failure ends the loop, and copies already made stay in the folder.
            if (!copyReplacing(path, QDir(folder).filePath(QFileInfo(path).fileName())))
                return ShareResult::unavailable;
        }
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    return ShareResult::success;
}

} // namespace plugins

void RegisterSharePlugin(engine::PluginRegistrar *registrar)
{
    registrar->channels().serve<plugins::ShareChannel>(
        QString::fromLatin1(plugins::channels::kShare),
        std::make_shared<plugins::SaveCopyShare>(registrar->view()));
}
