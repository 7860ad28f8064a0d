/*
 * Picks the colours screens paint, from literals written as 0xAARRGGBB or from a resolved theme.
 * Where a method takes the dark flag, the caller decides the theme; inputError and the two
 * adjustment inks read VyrelThemeScope instead and follow its current theme. Related colours build
 * on each other: links, the focus ring, the active navigation entry and the accent badges go back
 * to accentInk, and the adjustment inks are fitted to their own fill laid over cardDecoration's
 * colour. Nothing is cached here, so a caller that keeps a colour has to ask again after a theme
 * change.
 */
#include "ui/theme/app_ui_color_constants.h"
#include "ui/ui_namespace.h"

#include "ui/theme/app_contrast.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <cmath>

namespace ui {

namespace {

// Rounds instead of truncating: from 100 to 200 at 0.4 gives 140. Nothing clamps the result, so
// `t` has to stay within 0 to 1 to keep a channel inside 0 to 255.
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

// The alpha byte in `rgb` is overwritten, so 0xFF92A6D8 with 0.78 keeps its hue and becomes 78 %
// opaque. `alpha` is a fraction from 0 to 1, not a byte.
QColor at(QRgb rgb, qreal alpha)
{
    QColor c = QColor::fromRgba(rgb);
    c.setAlphaF(alpha);
    return c;
}

} // namespace

QColor AppUiColorConstants::textHint(bool dark)
{
    // Fainter than a value, yet readable: the muted text a little see-through.
    return dark ? at(0xFF92A6D8, 0.78) : QColor::fromRgba(0xFF646B78);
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
    // When this is skipped the border colour stays invalid, and BoxDecoration::hasBorder() then
    // leaves the outline out.
    if (withBorder) {
        const BorderSide side = cardBorderSide(dark);
        d.borderColor = side.color;
        d.borderWidth = side.width;
    }
    return d;
}

QColor AppUiColorConstants::accentInk(bool dark)
{
    // The dark theme's saturated blue (0xFF0858E6) reads at 3 : 1 on its page; this lighter one
    // of the same family at 6.
    return QColor::fromRgba(dark ? 0xFF7C9BEA : 0xFF2E4568);
}

QColor AppUiColorConstants::linkInk(bool dark)
{
    return accentInk(dark);
}

QColor AppUiColorConstants::focusRing(bool dark)
{
    return linkInk(dark);
}

QColor AppUiColorConstants::accentLabelInk(bool dark)
{
    // lighter(170) multiplies the HSV value by 1.7. The dark accent's 234 overflows 255, and Qt
    // takes the excess out of the saturation, which drops to zero here, so the label comes out
    // white.
    return dark ? accentInk(dark).lighter(170) : accentInk(dark);
}

QColor AppUiColorConstants::accentBadgeFill(bool dark)
{
    // The fade starts from accentInk, not from the lifted label ink, so the ground keeps its blue
    // in the dark theme.
    QColor c = accentInk(dark);
    c.setAlphaF(dark ? 0.28 : 0.14);
    return c;
}

QColor AppUiColorConstants::navActiveFg(bool dark)
{
    return accentInk(dark);
}

QColor AppUiColorConstants::navInactiveFg(bool dark)
{
    return dark ? at(0xFF92A6D8, 0.82) : at(0xFF5F6673, 0.95);
}

QColor AppUiColorConstants::statusText(bool dark)
{
    const VyrelColorScheme colors = KorvalineVyrelTheme::resolve(dark).colors;
    // Goes 40 % of the way from the muted to the main text in each channel, alpha included, so a
    // change to either theme colour moves this one too.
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
    // Only the light branch asks the theme, hence the fixed false; the dark red is a literal and
    // does not follow the dark theme's error colour.
    return dark ? QColor::fromRgba(0xFFFF453A) : KorvalineVyrelTheme::resolve(false).colors.error;
}

QColor AppUiColorConstants::navEdgeLine(bool dark)
{
    QColor c = KorvalineVyrelTheme::resolve(dark).colors.border;
    // Replaces the alpha of the theme's border colour rather than scaling it.
    c.setAlphaF(0.35);
    return c;
}

QColor AppUiColorConstants::selectedRowMark(bool dark, const QColor &title)
{
    // `title` has no effect in the light theme.
    return dark ? title : KorvalineVyrelTheme::resolve(dark).colors.foreground;
}

QColor AppUiColorConstants::skeletonBase(bool dark)
{
    return QColor::fromRgba(dark ? 0xFF16161E : 0xFFD0D5DD);
}

QColor AppUiColorConstants::snackBarBackground(bool dark)
{
    return dark ? QColor(Qt::white) : QColor::fromRgba(0xFF1E1E28);
}

QColor AppUiColorConstants::snackBarBorder(bool dark)
{
    return QColor::fromRgba(dark ? 0xFFD0D5DD : 0xFF2E2E3A);
}

QColor AppUiColorConstants::snackBarText(bool dark)
{
    return dark ? QColor::fromRgba(0xFF1A2744) : QColor(Qt::white);
}

QColor AppUiColorConstants::snackBarFarShadow()
{
    // 0x1A is 26 of 255, about 10 % black; the near shadow's 0x0F is 15, about 6 %.
    return QColor::fromRgba(0x1A000000);
}

QColor AppUiColorConstants::snackBarNearShadow()
{
    return QColor::fromRgba(0x0F000000);
}

QColor AppUiColorConstants::snackBarInfoIcon()
{
    return QColor::fromRgba(0xFF2E90FA);
}

QColor AppUiColorConstants::snackBarWarningIcon()
{
    return QColor::fromRgba(0xFFF79009);
}

QColor AppUiColorConstants::snackBarAlertIcon()
{
    return QColor::fromRgba(0xFFF04438);
}

QColor AppUiColorConstants::inputError()
{
    return VyrelThemeScope::current().colors.error;
}

QColor AppUiColorConstants::darkOutlineButtonHoverFill()
{
    return QColor::fromRgba(0xFF262632);
}

QColor AppUiColorConstants::sheetScrim()
{
    return QColor::fromRgba(0x80000000);
}

QColor AppUiColorConstants::sheetEdge(bool dark)
{
    return QColor::fromRgba(dark ? 0xFF606074 : 0xFFD0D5DD);
}

QColor AppUiColorConstants::pdfPaper()
{
    return QColor(Qt::white);
}

QColor AppUiColorConstants::pdfPageShadow()
{
    // The cast cuts 22.95 down to 22, an alpha of roughly 9 %.
    return QColor(0, 0, 0, int(255 * 0.54 / 6));
}

QColor AppUiColorConstants::profileInitialsBackground(int index)
{
    // Deep enough for the white initials: teal, amber and cyan one shade darker than their
    // siblings.
    static constexpr QRgb kGrounds[profileInitialsBackgroundCount] = {0xFF2E4568, 0xFF2563EB, 0xFF7C3AED, 0xFF0F766E,
                                                                      0xFFA16207, 0xFFDC2626, 0xFF9333EA, 0xFF0E7490};
    // The second modulo handles negative indexes, since % keeps the sign in C++: -1 gives -1, then
    // 7 after adding 8, and 9 gives 1. Any index therefore lands inside the table.
    const int wrapped = ((index % profileInitialsBackgroundCount) + profileInitialsBackgroundCount) % profileInitialsBackgroundCount;
    return QColor::fromRgba(kGrounds[wrapped]);
}

QColor AppUiColorConstants::profileInitialsInk()
{
    return QColor::fromRgba(0xFFFFFFFF);
}

QColor AppUiColorConstants::profileAvatarRing(bool dark)
{
    return dark ? at(0xFFFFFFFF, 0.54) : at(0xFF000000, 0.45);
}

QColor AppUiColorConstants::profileAvatarBusyScrim()
{
    return at(0xFF000000, 0.45);
}

QColor AppUiColorConstants::profileAvatarBusySpinner()
{
    return QColor::fromRgba(0xFFFFFFFF);
}

QColor AppUiColorConstants::cropStage()
{
    return QColor::fromRgba(0xFF111827);
}

QColor AppUiColorConstants::cropOutsideFrame()
{
    return QColor(0, 0, 0, int(255 * 0.62));
}

QColor AppUiColorConstants::cropSpinner()
{
    return QColor(Qt::white);
}

QColor AppUiColorConstants::popupMenuShadow(int layer, int layers)
{
    // Alpha grows linearly with the ring number. With 4 layers the rings get 3, 5, 8 and 10, the
    // halves rounded up. `layers` must be at least 1, as it is the divisor, and with many layers
    // the outermost rings can round to 0: layer 1 of 10 gives 0.4.
    return QColor(0, 0, 0, qRound(40.0 * layer / (layers * layers)));
}

QColor AppUiColorConstants::refreshBadgeShadow()
{
    return QColor(0, 0, 0, 14);
}

QColor AppUiColorConstants::scrollToTopShadow()
{
    return QColor(0, 0, 0, 30);
}

AppUiColorConstants::SwitchColors AppUiColorConstants::switchColors(bool dark)
{
    SwitchColors c;
    // The dark theme's thumb shades toward the toolkit's light background grey.
    c.thumb = dark ? QColor::fromRgba(0xFFF2F2F7) : QColor(Qt::white);
    c.thumbShade = QColor::fromRgba(dark ? 0xFFE5E5EA : 0xFFF2F2F7);
    c.sheen = QColor(Qt::white);
    // 15.3 is cut to 15 here, and 25.5 to 25 for the outline below.
    c.thumbShadow = QColor(0, 0, 0, int(255 * 0.18 / 3));
    c.thumbOutline = QColor(0, 0, 0, int(255 * 0.1));
    c.thumbRim = at(0xFFFFFFFF, dark ? 0.3 : 0.65);
    return c;
}

QColor AppUiColorConstants::configuratorCaption(bool dark)
{
    return KorvalineVyrelTheme::resolve(dark).colors.mutedForeground;
}

QColor AppUiColorConstants::configuratorFigure(bool dark)
{
    return dark ? QColor(Qt::white) : QColor::fromRgb(0xFF1A2744);
}

QColor AppUiColorConstants::exchangeRateBadgeAccent(bool dark)
{
    return dark ? QColor(Qt::white) : QColor::fromRgba(0xFF1A2744);
}

QColor AppUiColorConstants::exchangeRateBadgeFill(bool dark)
{
    // Derived from the accent so chip and text share one hue; only the alpha differs between
    // themes, 15 % of white or 10 % of navy.
    QColor c = exchangeRateBadgeAccent(dark);
    c.setAlphaF(dark ? 0.15 : 0.10);
    return c;
}

QColor AppUiColorConstants::priceWarningFill(bool dark)
{
    return dark ? at(0xFFF79009, 0.16) : QColor::fromRgba(0xFFFFF4E0);
}

QColor AppUiColorConstants::priceWarningBorder(bool dark)
{
    return dark ? at(0xFFF79009, 0.45) : QColor::fromRgba(0xFFFEC84B);
}

QColor AppUiColorConstants::priceWarningInk(bool dark)
{
    return dark ? QColor::fromRgba(0xFFFEC84B) : QColor::fromRgba(0xFF93370D);
}

QColor AppUiColorConstants::officialBadgeInk(bool dark)
{
    return dark ? QColor::fromRgba(0xFFFF8A80) : QColor::fromRgba(0xFFC62828);
}

QColor AppUiColorConstants::officialBadgeFill(bool dark)
{
    return dark ? at(0xFFF04438, 0.16) : QColor::fromRgba(0xFFFDECEC);
}

QColor AppUiColorConstants::officialBadgeBorder(bool dark)
{
    return dark ? at(0xFFFF8A80, 0.55) : at(0xFFD32F2F, 0.45);
}

QColor AppUiColorConstants::bomCardBackground(bool dark)
{
    // Repeats cardDecoration's fill as separate literals, so a change to one does not reach the
    // other.
    return dark ? QColor::fromRgba(0xFF1E1E28) : QColor(Qt::white);
}

QColor AppUiColorConstants::bomStripe(bool dark)
{
    return dark ? QColor::fromRgba(0xFF323338) : QColor::fromRgba(0xFFEAEDF3);
}

QColor AppUiColorConstants::bomEdgeLine(bool dark)
{
    return dark ? QColor::fromRgba(0xFF2E2E3A) : QColor::fromRgba(0xFFD0D5DD);
}

QColor AppUiColorConstants::sharePictureBackground()
{
    // fromRgb ignores the alpha byte and gives an opaque colour, which is why six digits suffice;
    // fromRgba would read the same number as fully transparent.
    return QColor::fromRgb(0xF0F2F5);
}

QColor AppUiColorConstants::sharePictureInk()
{
    return QColor::fromRgb(0x1A2744);
}

QColor AppUiColorConstants::adjustmentAlertInk()
{
    // The flag comes from the scope, while the fill and border take it from the caller. Both have
    // to name the same theme, or the ink is fitted to a ground that is not on screen.
    const bool dark = VyrelThemeScope::isDark();
    // The fill is translucent, so it is first laid over the card colour; the ink is then judged
    // against the ground the eye really sees.
    return AppContrast::legible(QColor::fromRgb(0xEF4444), AppContrast::over(adjustmentAlertFill(dark), cardDecoration(dark).color));
}

QColor AppUiColorConstants::adjustmentAlertFill(bool dark)
{
    // This alpha also feeds adjustmentAlertInk, so changing it can shift the ink as well.
    return at(0xFFEF4444, dark ? 0.16 : 0.08);
}

QColor AppUiColorConstants::adjustmentAlertBorder(bool dark)
{
    return at(0xFFEF4444, dark ? 0.55 : 0.45);
}

QColor AppUiColorConstants::adjustmentPositiveInk()
{
    const bool dark = VyrelThemeScope::isDark();
    // Same steps as the alert ink, with the green fill as the ground.
    return AppContrast::legible(QColor::fromRgb(0x10B981), AppContrast::over(adjustmentPositiveFill(dark), cardDecoration(dark).color));
}

QColor AppUiColorConstants::adjustmentPositiveFill(bool dark)
{
    return at(0xFF10B981, dark ? 0.18 : 0.12);
}

QColor AppUiColorConstants::adjustmentPositiveBorder(bool dark)
{
    return at(0xFF10B981, dark ? 0.55 : 0.45);
}

} // namespace ui
