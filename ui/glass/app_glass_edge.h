#pragma once

#include "ui/ui_namespace.h"

#include <QString>

namespace ui {

// The edge of the window a glass bar belongs to.
enum class AppGlassEdge { top, bottom, leading };

// How a top bar's height reaches the body below it: as the body's top inset (the body lies under
// the bar and its lists start below it), or by placing the body below the bar.
enum class AppGlassInsetMode { mediaQuery, layout };

QString toString(AppGlassInsetMode mode);

} // namespace ui
