/*
 * Builds the input hint's text style with textHint's colour; only an absent size becomes 15, an
 * explicit zero is kept.
 */
#include "ui/theme/app_ui_typography_constants.h"
#include "ui/ui_namespace.h"

#include "ui/theme/app_ui_color_constants.h"

namespace ui {

VyrelTextStyle AppUiTypographyConstants::inputHintStyle(bool dark, std::optional<qreal> fontSize)
{
    return VyrelTextStyle{QStringLiteral("Inter"), fontSize.value_or(15), 300,
                          AppUiColorConstants::textHint(dark), -0.2, 0};
}

} // namespace ui
