#pragma once

#include "plugins/api/plugins_export.h"

#include <QString>
#include <QStringList>

namespace plugins {

struct FilePickerOptions {
    QString dialogTitle;
    // Extensions without the dot ("pdf", "png"); empty allows every file.
    QStringList allowedExtensions;
    bool allowMultiple = false;
};

class KORVALINE_PLUGIN_API_EXPORT FilePickerChannel {
public:
    virtual ~FilePickerChannel();
    // The chosen files; empty when the user cancelled.
    virtual QStringList pickFiles(const FilePickerOptions &options) = 0;
};

} // namespace plugins
