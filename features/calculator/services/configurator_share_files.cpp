/*
 * Writes the shared picture into the temporary folder and hands its path to the share channel on a
 * later turn of the event loop. Each share first clears the pictures of earlier ones, so the
 * folder normally holds one preview at a time. A failure to write reaches the caller, while a
 * failure to share is only logged.
 */
#include "features/calculator/services/configurator_share_files.h"

#include "common/pdf/local_pdf_file_service.h"
#include "core/localization/label_translation.h"
#include "engine/channel_registry.h"
#include "plugins/api/channel_names.h"
#include "plugins/api/share_channel.h"

#include <QDebug>
#include <QDir>
#include <QTimer>

namespace features::calculator {

namespace {

// Used both to name a preview and to find old ones; the two must keep matching or old files stay
// behind.
const QString kPreviewPrefix = QStringLiteral("korvaline_configurator_preview");

void openShareChannel(const QString &path)
{
    // This runs from a timer callback with no caller to catch anything, so a failed lookup or
    // share has to end here.
    try {
        const auto channel = engine::ChannelRegistry::instance().lookup<plugins::ShareChannel>(
            QString::fromLatin1(plugins::channels::kShare));
        const plugins::ShareResult result = channel->shareFiles(
            {path}, LabelTranslation::translate(QStringLiteral("configurator_share_preview_text")));
        if (result == plugins::ShareResult::unavailable)
            qDebug().noquote() << "ConfiguratorShareFiles: the share channel could not share" << path;
    } catch (const std::exception &error) {
        qDebug().noquote() << "ConfiguratorShareFiles: no share channel:" << error.what();
    }
}

} // namespace

QString ConfiguratorShareFiles::previewFileName(qint64 epochMilliseconds)
{
    return kPreviewPrefix + QLatin1Char('_') + QString::number(epochMilliseconds) + QStringLiteral(".jpg");
}

void ConfiguratorShareFiles::removeEarlierPreviews()
{
    const QDir folder(LocalPdfFileService::ensureTemporaryDirectory());
    const QStringList earlier =
        folder.entryList({kPreviewPrefix + QStringLiteral("_*.jpg")}, QDir::Files | QDir::System);
    for (const QString &name : earlier) {
        // A file that cannot be removed is logged and passed over, so it does not stop the share.
        if (!QFile::remove(folder.filePath(name)))
            qDebug().noquote() << "ConfiguratorShareFiles: could not remove" << folder.filePath(name);
    }
}

QCoro::Task<QString> ConfiguratorShareFiles::shareJpegBytes(QByteArray bytes, QRect anchor)
{
    // The desktop's share channel saves a copy where the user chooses; it needs no anchor.
    Q_UNUSED(anchor);
    // Must come before the write: the pattern would match the new file too and delete it.
    removeEarlierPreviews();
    const QString path = LocalPdfFileService::ensureTemporaryDirectory() + QLatin1Char('/')
                         + previewFileName(QDateTime::currentMSecsSinceEpoch());
    LocalPdfFileService::writeFileAtomically(path, bytes);
    // The channel's dialog runs on its own turn of the event loop: the flow does not wait for it.
    QTimer::singleShot(0, [path] { openShareChannel(path); });
    co_return path;
}

} // namespace features::calculator
