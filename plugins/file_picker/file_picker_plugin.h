#pragma once

#include "plugins/api/file_picker_channel.h"
#include "plugins/file_picker/file_picker_export.h"

#include <QPointer>
#include <QWidget>

namespace engine {
class PluginRegistrar;
}

namespace plugins {

class KORVALINE_FILE_PICKER_PLUGIN_EXPORT DialogFilePicker : public FilePickerChannel {
public:
    explicit DialogFilePicker(QWidget *parent);
    QStringList pickFiles(const FilePickerOptions &options) override;

    // "Files (*.pdf *.png)"; empty for every file.
    static QString nameFilterFor(const QStringList &extensions);

private:
    QPointer<QWidget> parent_;
};

} // namespace plugins

extern "C" KORVALINE_FILE_PICKER_PLUGIN_EXPORT void RegisterFilePickerPlugin(engine::PluginRegistrar *registrar);
