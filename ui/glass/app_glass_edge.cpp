/*
 * Gives an inset mode as text; a value other than mediaQuery reads as layout.
 */
#include "ui/glass/app_glass_edge.h"
#include "ui/ui_namespace.h"

namespace ui {

QString toString(AppGlassInsetMode mode)
{
    return mode == AppGlassInsetMode::mediaQuery ? QStringLiteral("AppGlassInsetMode.mediaQuery")
                                                 : QStringLiteral("AppGlassInsetMode.layout");
}

} // namespace ui
