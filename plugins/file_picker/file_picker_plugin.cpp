/*
 * Lets the user choose files through Qt's file dialog. pickFiles derives both the start folder and
 * the name filter from the allowed extensions, then opens the single or multiple variant. Both
 * helpers trim the extensions, drop leading dots and ignore case, so they accept the same
 * spellings.
 */
#include "plugins/file_picker/file_picker_plugin.h"

#include "engine/plugin_registrar.h"
#include "plugins/api/channel_names.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace plugins {

DialogFilePicker::DialogFilePicker(QWidget *parent)
    : parent_(parent)
{
}

QString DialogFilePicker::nameFilterFor(const QStringList &extensions)
{
    if (extensions.isEmpty())
        return {};
    QStringList patterns;
    for (const QString &extension : extensions) {
        QString clean = extension.trimmed();
        while (clean.startsWith(QLatin1Char('.')))
            clean.remove(0, 1);
        // Blank entries are dropped: " .PDF" and "" together give "Files (*.pdf)". If nothing is
        // left, the result is the empty filter.
        if (!clean.isEmpty())
            patterns << QStringLiteral("*.") + clean.toLower();
    }
    if (patterns.isEmpty())
        return {};
    return QStringLiteral("Files (%1)").arg(patterns.join(QLatin1Char(' ')));
}

QString DialogFilePicker::startFolder(const QStringList &extensions)
{
    static const QStringList pictureTypes{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                          QStringLiteral("webp"), QStringLiteral("gif"), QStringLiteral("bmp")};
    bool pictures = !extensions.isEmpty();
    for (const QString &extension : extensions) {
        QString clean = extension.trimmed().toLower();
        while (clean.startsWith(QLatin1Char('.')))
            clean.remove(0, 1);
        // One other type is enough to rule out the pictures folder: "png" with "jpg" opens there,
        // "png" with "pdf" in the documents. An empty list does not count as pictures.
        pictures = pictures && pictureTypes.contains(clean);
    }
    QList<QStandardPaths::StandardLocation> candidates;
    if (pictures)
        candidates << QStandardPaths::PicturesLocation;
    candidates << QStandardPaths::DocumentsLocation << QStandardPaths::HomeLocation;
    for (const QStandardPaths::StandardLocation location : candidates) {
        const QString folder = QStandardPaths::writableLocation(location);
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return QDir(folder).absolutePath() + QLatin1Char('/');
    }
    // Reached when none of the candidates exists as a folder; the home path is then used
    // unchecked.
    return QDir::homePath() + QLatin1Char('/');
}

QStringList DialogFilePicker::pickFiles(const FilePickerOptions &options)
{
    // The dialog belongs to the top-level window around the view. If the view has been destroyed,
    // the QPointer is null and the dialog opens without a parent.
    QWidget *parent = parent_ ? parent_->window() : nullptr;
    const QString start = startFolder(options.allowedExtensions);
    const QString filter = nameFilterFor(options.allowedExtensions);
    if (options.allowMultiple)
        return QFileDialog::getOpenFileNames(parent, options.dialogTitle, start, filter);
    const QString file = QFileDialog::getOpenFileName(parent, options.dialogTitle, start, filter);
    // A cancelled dialog returns an empty string, which must become an empty list rather than a
    // list holding one empty path.
    return file.isEmpty() ? QStringList{} : QStringList{file};
}

} // namespace plugins

void RegisterFilePickerPlugin(engine::PluginRegistrar *registrar)
{
    registrar->channels().serve<plugins::FilePickerChannel>(
        QString::fromLatin1(plugins::channels::kFilePicker),
        std::make_shared<plugins::DialogFilePicker>(registrar->view()));
}
