#pragma once

#include "common/common_namespace.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace common {

// The picture a user picks for the crop editor (a logo, a profile photo).
class ImageFilePicker {
public:
    // The image formats the codecs read; the file dialog offers only these.
    static const QStringList &imageExtensions();
    // The file the user chose, or none after a cancel (or on a host without a file dialog).
    static std::optional<QString> pick(const QString &dialogTitle);
};

} // namespace common
