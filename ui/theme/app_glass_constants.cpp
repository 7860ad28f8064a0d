#include "ui/theme/app_glass_constants.h"

#include "ui/theme/korvaline_vyrel_theme.h"

qreal AppGlassConstants::bottomScrubHeightOf()
{
    return KorvalineVyrelTheme::isTouchPlatform() ? 72 : 32;
}
