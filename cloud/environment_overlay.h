#pragma once

#include "cloud/cloud_export.h"

#include <QProcessEnvironment>
#include <QString>

namespace cloud {

// `value` becomes the variable's value, trimmed, when `environment` sets it (even to nothing).
KORVALINE_CLOUD_EXPORT void overlayFromEnvironment(const QProcessEnvironment &environment, const char *variable, QString &value);

} // namespace cloud
