#include "ui/glass/app_glass_edge.h"

QString toString(AppGlassInsetMode mode)
{
    return mode == AppGlassInsetMode::mediaQuery ? QStringLiteral("AppGlassInsetMode.mediaQuery")
                                                 : QStringLiteral("AppGlassInsetMode.layout");
}
