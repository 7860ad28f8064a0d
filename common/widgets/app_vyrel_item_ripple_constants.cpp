/*
 * Turns a base colour into feedback colours whose strength depends on whether the theme is dark.
 * Two results stay translucent for painting over a row, and the third is already mixed with its
 * background.
 */
#include "common/common_namespace.h"
#include "common/widgets/app_vyrel_item_ripple_constants.h"

#include "ui/theme/vyrel_theme_scope.h"

namespace common {

namespace {

QColor withAlpha(const QColor &color, qreal alpha)
{
    QColor c = color;
    // Replaces the alpha the colour came with instead of scaling it.
    c.setAlphaF(alpha);
    return c;
}

} // namespace

QColor AppVyrelItemRippleConstants::hoverColor(const QColor &base)
{
    return withAlpha(base, VyrelThemeScope::isDark() ? 0.08 : 0.05);
}

QColor AppVyrelItemRippleConstants::splashColor(const QColor &base)
{
    return withAlpha(base, VyrelThemeScope::isDark() ? 0.14 : 0.10);
}

QColor AppVyrelItemRippleConstants::hoverFill(const QColor &background, const QColor &base)
{
    // Must match the alphas in hoverColor() for both to look alike. Black over white in the light
    // theme gives 0.95 in each channel.
    const qreal a = VyrelThemeScope::isDark() ? 0.08 : 0.05;
    return QColor::fromRgbF(base.redF() * a + background.redF() * (1 - a),
                            base.greenF() * a + background.greenF() * (1 - a),
                            base.blueF() * a + background.blueF() * (1 - a), 1.0);
}

} // namespace common
