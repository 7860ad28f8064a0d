#pragma once

#include "common/common_namespace.h"
#include "ui/theme/app_icon_data.h"

#include <QColor>

namespace common {

enum class AppSnackBarType { info, warning, alert };

// The glyph and its colour for each kind of toast.
AppIconData appSnackBarIcon(AppSnackBarType type);
QColor appSnackBarIconColor(AppSnackBarType type);

} // namespace common
