#include "ui/theme/app_ui_color_constants.h"

#include "ui/theme/korvaline_vyrel_theme.h"

#include <cmath>

namespace {

int lerpChannel(int from, int to, double t)
{
    return int(std::lround(from + (to - from) * t));
}

// Per-channel linear interpolation, each channel rounded to the nearest step.
QColor lerp(const QColor &from, const QColor &to, double t)
{
    return QColor(lerpChannel(from.red(), to.red(), t), lerpChannel(from.green(), to.green(), t),
                  lerpChannel(from.blue(), to.blue(), t), lerpChannel(from.alpha(), to.alpha(), t));
}

QColor at(QRgb rgb, qreal alpha)
{
    QColor c = QColor::fromRgba(rgb);
    c.setAlphaF(alpha);
    return c;
}

} // namespace

QColor AppUiColorConstants::textHint(bool dark)
{
    return dark ? at(0xFF92A6D8, 0.58) : at(0xFF6B7280, 0.40);
}

QColor AppUiColorConstants::groupedListDivider(bool dark)
{
    return dark ? at(0xFFFFFFFF, 0.08) : QColor::fromRgba(0xFFE8EAEF);
}

QColor AppUiColorConstants::primaryButtonDisabledBg(bool dark)
{
    return dark ? at(0xFFFFFFFF, 0.12) : at(0xFF2E4568, 0.35);
}

QColor AppUiColorConstants::primaryButtonDisabledFg(bool dark)
{
    return dark ? at(0xFFFFFFFF, 0.45) : at(0xFF2E4568, 0.55);
}

AppUiColorConstants::BorderSide AppUiColorConstants::cardBorderSide(bool dark)
{
    return {QColor::fromRgba(dark ? 0xFF2E2E3A : 0xFFD0D5DD), 0.5};
}

BoxDecoration AppUiColorConstants::cardDecoration(bool dark, bool withBorder)
{
    BoxDecoration d;
    d.color = dark ? QColor::fromRgba(0xFF1E1E28) : QColor(Qt::white);
    d.radius = 18;
    if (withBorder) {
        const BorderSide side = cardBorderSide(dark);
        d.borderColor = side.color;
        d.borderWidth = side.width;
    }
    return d;
}

QColor AppUiColorConstants::accentInk(bool dark)
{
    return QColor::fromRgba(dark ? 0xFF0858E6 : 0xFF2E4568);
}

QColor AppUiColorConstants::navActiveFg(bool dark)
{
    return accentInk(dark);
}

QColor AppUiColorConstants::navInactiveFg(bool dark)
{
    return dark ? at(0xFF92A6D8, 0.82) : at(0xFF6B7280, 0.78);
}

QColor AppUiColorConstants::statusText(bool dark)
{
    const VyrelColorScheme colors = KorvalineVyrelTheme::resolve(dark).colors;
    return lerp(colors.mutedForeground, colors.foreground, 0.4);
}

QColor AppUiColorConstants::contrastInk(bool dark)
{
    return dark ? QColor(Qt::white) : QColor(Qt::black);
}

QColor AppUiColorConstants::alertBorder(bool dark)
{
    return QColor::fromRgba(dark ? 0xFFF87171 : 0xFFDC2626);
}

QColor AppUiColorConstants::destructiveInk(bool dark)
{
    return QColor::fromRgba(dark ? 0xFFFF453A : 0xFFF04438);
}

QColor AppUiColorConstants::navEdgeLine(bool dark)
{
    QColor c = KorvalineVyrelTheme::resolve(dark).colors.border;
    c.setAlphaF(0.35);
    return c;
}
