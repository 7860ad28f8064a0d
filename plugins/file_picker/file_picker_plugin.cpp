#include "plugins/file_picker/file_picker_plugin.h"

#include "engine/plugin_registrar.h"
#include "plugins/api/channel_names.h"

#include <QFileDialog>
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
        if (!clean.isEmpty())
            patterns << QStringLiteral("*.") + clean.toLower();
    }
    if (patterns.isEmpty())
        return {};
    return QStringLiteral("Files (%1)").arg(patterns.join(QLatin1Char(' ')));
}

QStringList DialogFilePicker::pickFiles(const FilePickerOptions &options)
{
    QWidget *parent = parent_ ? parent_->window() : nullptr;
    const QString start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString filter = nameFilterFor(options.allowedExtensions);
    if (options.allowMultiple)
        return QFileDialog::getOpenFileNames(parent, options.dialogTitle, start, filter);
    const QString file = QFileDialog::getOpenFileName(parent, options.dialogTitle, start, filter);
    return file.isEmpty() ? QStringList{} : QStringList{file};
}

} // namespace plugins

void RegisterFilePickerPlugin(engine::PluginRegistrar *registrar)
{
    registrar->channels().serve<plugins::FilePickerChannel>(
        QString::fromLatin1(plugins::channels::kFilePicker),
        std::make_shared<plugins::DialogFilePicker>(registrar->view()));
}
