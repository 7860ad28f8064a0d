/*
 * Chooses between two fixed heights, 72 on touch platforms and 32 elsewhere.
 */
#include "ui/theme/app_glass_constants.h"
#include "ui/ui_namespace.h"

#include "ui/theme/korvaline_vyrel_theme.h"

namespace ui {

qreal AppGlassConstants::bottomScrubHeightOf()
{
    return KorvalineVyrelTheme::isTouchPlatform() ? 72 : 32;
}

} // namespace ui
