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
    // The folder the dialog opens in, ending in a separator: the pictures folder for pictures,
    // else the documents folder, else home, whichever exists first. The dialog reads the last part
    // of a path it cannot open as a folder as a file name to preselect ("Documents").
    static QString startFolder(const QStringList &extensions);

private:
    QPointer<QWidget> parent_;
};

} // namespace plugins

extern "C" KORVALINE_FILE_PICKER_PLUGIN_EXPORT void RegisterFilePickerPlugin(engine::PluginRegistrar *registrar);
