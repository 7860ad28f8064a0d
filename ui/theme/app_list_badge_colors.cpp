/*
 * Pairs a badge fill with an ink, mostly by passing both through onCard, which adjusts the ink for
 * contrast against the fill as it appears on the theme's card. The small helpers turn RGB values
 * into colours and hold the recipes shared by the announcement and order badges. Most methods take
 * the dark flag from the caller; officialProject, activeOrder, discountChip and unreadPill read it
 * from VyrelThemeScope instead, so their result follows the active theme.
 */
#include "ui/theme/app_list_badge_colors.h"
#include "ui/theme/app_contrast.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"
#include "ui/ui_namespace.h"

namespace ui {

namespace {

// Takes 0xRRGGBB and an alpha from 0 to 1; fromRgb alone would leave the colour opaque.
QColor at(QRgb rgb, qreal alpha)
{
    QColor c = QColor::fromRgb(rgb);
    c.setAlphaF(alpha);
    return c;
}

QColor opaque(QRgb rgb)
{
    return QColor::fromRgb(rgb);
}

constexpr QRgb kWhite = 0xFFFFFF;
constexpr QRgb kAmber = 0xD97706;
constexpr QRgb kRed = 0xDC2626;

// A badge's fill on the list card and its ink, the ink deepened (or lifted) in its own hue until
// it reads on that fill.
AppTintedBadgeColors onCard(const QColor &fill, const QColor &ink, bool dark)
{
    // The card comes from the theme the flag names, not from the active one, so a badge can be
    // computed for either theme. The fill is returned with its alpha, while the ink comes back
    // opaque and is judged against fill and card blended together.
    const QColor card = KorvalineVyrelTheme::resolve(dark).colors.card;
    return {fill, AppContrast::legible(ink, AppContrast::over(fill, card))};
}

} // namespace

AppTintedBadgeColors AppListBadgeColors::material(bool dark, bool stainless)
{
    const QRgb base = stainless ? 0x5C7A96 : 0x8B7E4B;
    // On dark the stronger fill carries the material's hue and the ink starts as white; on light
    // the hue serves as both.
    return onCard(at(base, dark ? 0.38 : 0.14), opaque(dark ? kWhite : base), dark);
}

AppTintedBadgeColors AppListBadgeColors::vatExcluded(bool dark)
{
    return onCard(at(kRed, dark ? 0.26 : 0.12), opaque(dark ? kWhite : kRed), dark);
}

AppTintedBadgeColors AppListBadgeColors::volume(bool dark)
{
    // These pairs bypass onCard, so the inks are used exactly as written and a changed fill needs
    // its contrast checked by hand.
    return dark ? AppTintedBadgeColors{at(0x92A6D8, 0.22), opaque(kWhite)}
                : AppTintedBadgeColors{at(0x6B7280, 0.14), opaque(0x1A2744)};
}

AppTintedBadgeColors AppListBadgeColors::officialProject()
{
    // Fill strength and starting ink are the same in both themes; only the card differs, and with
    // it how far onCard has to move the red.
    return onCard(at(kRed, 0.15), opaque(kRed), VyrelThemeScope::isDark());
}

AppTintedBadgeColors AppListBadgeColors::activeOrder()
{
    return onCard(at(kAmber, 0.15), opaque(kAmber), VyrelThemeScope::isDark());
}

AppTintedBadgeColors AppListBadgeColors::discountChip()
{
    return onCard(at(kAmber, 0.15), opaque(kAmber), VyrelThemeScope::isDark());
}

AppTintedBadgeColors AppListBadgeColors::marginChip(bool dark)
{
    const QRgb base = dark ? 0x0858E6 : 0x2E4568;
    // The ink starts from the fill's own hue even on dark, unlike the order badges with their
    // white ink, so onCard shifts its lightness when the ratio falls short of 4.5.
    return onCard(at(base, dark ? 0.22 : 0.14), opaque(base), dark);
}

AppTintedBadgeColors AppListBadgeColors::discountRequestPending(bool dark)
{
    // The dark ink is a separate pale red rather than white, which keeps the hue visible in the
    // text.
    return onCard(at(kRed, dark ? 0.32 : 0.12), opaque(dark ? 0xFFB4AB : kRed), dark);
}

AppTintedBadgeColors AppListBadgeColors::discountRequestAccepted(bool dark)
{
    constexpr QRgb base = 0x16A34A;
    return onCard(at(base, dark ? 0.28 : 0.14), opaque(dark ? 0x86EFAC : base), dark);
}

AppTintedBadgeColors AppListBadgeColors::discountRequestRejected(bool dark)
{
    constexpr QRgb base = 0x9A3412;
    return onCard(at(base, dark ? 0.34 : 0.16), opaque(dark ? 0xFDBA74 : base), dark);
}

namespace {

// One hue is both fill and ink, so the readable difference comes from the low fill opacity and
// from onCard moving the ink's lightness.
AppTintedBadgeColors announcementStatus(QRgb base, bool dark)
{
    return onCard(at(base, dark ? 0.22 : 0.14), opaque(base), dark);
}

} // namespace

AppTintedBadgeColors AppListBadgeColors::announcementPending(bool dark)
{
    return announcementStatus(0xFF9800, dark);
}

AppTintedBadgeColors AppListBadgeColors::announcementSent(bool dark)
{
    return announcementStatus(0x4CAF50, dark);
}

AppTintedBadgeColors AppListBadgeColors::announcementPartial(bool dark)
{
    return announcementStatus(0xFFC107, dark);
}

AppTintedBadgeColors AppListBadgeColors::announcementFailed(bool dark)
{
    return announcementStatus(0xFF5252, dark);
}

AppTintedBadgeColors AppListBadgeColors::unreadPill()
{
    // The destructive fill, deep enough behind white.
    return {KorvalineVyrelTheme::resolve(VyrelThemeScope::isDark()).colors.destructive, opaque(kWhite)};
}

namespace {

// A status hue behind white ink on dark cards, and lighter behind its own ink on light ones.
AppTintedBadgeColors orderHue(QRgb base, bool dark, qreal darkAlpha, qreal lightAlpha)
{
    // For an approved order this means blue at 0.28 under white on dark, and blue at 0.12 under
    // blue ink on light, before the contrast step.
    return onCard(at(base, dark ? darkAlpha : lightAlpha), opaque(dark ? kWhite : base), dark);
}

} // namespace

AppTintedBadgeColors AppListBadgeColors::orderPendingApproval(bool dark)
{
    return orderHue(kAmber, dark, 0.28, 0.14);
}

AppTintedBadgeColors AppListBadgeColors::orderApproved(bool dark)
{
    return orderHue(0x0858E6, dark, 0.28, 0.12);
}

AppTintedBadgeColors AppListBadgeColors::orderInProduction(bool dark)
{
    return orderHue(0xEA580C, dark, 0.26, 0.12);
}

AppTintedBadgeColors AppListBadgeColors::orderCompleted(bool dark)
{
    return orderHue(0x12B76A, dark, 0.26, 0.12);
}

AppTintedBadgeColors AppListBadgeColors::orderCancelled(bool dark)
{
    return orderHue(kRed, dark, 0.24, 0.12);
}

AppTintedBadgeColors AppListBadgeColors::orderOnHold(bool dark)
{
    return orderHue(0xCA8A04, dark, 0.28, 0.14);
}

AppTintedBadgeColors AppListBadgeColors::orderRevised(bool dark)
{
    return orderHue(0x6366F1, dark, 0.26, 0.12);
}

AppTintedBadgeColors AppListBadgeColors::orderAssembly(bool dark)
{
    return orderHue(0x059669, dark, 0.26, 0.12);
}

AppTintedBadgeColors AppListBadgeColors::orderPriorityUrgent(bool dark)
{
    return orderHue(kRed, dark, 0.26, 0.12);
}

AppTintedBadgeColors AppListBadgeColors::orderPriorityHigh(bool dark)
{
    return orderHue(0xEA580C, dark, 0.26, 0.12);
}

AppTintedBadgeColors AppListBadgeColors::orderPriorityRoutine(bool dark)
{
    // fromRgba reads the first byte as alpha: 0xB3 is about 70 percent white and 0x8A about 54
    // percent black. onCard blends the ink into the ground, so the returned text colour is opaque.
    return dark ? onCard(at(0x92A6D8, 0.22), QColor::fromRgba(0xB3FFFFFF), dark)
                : onCard(at(0x6B7280, 0.14), QColor::fromRgba(0x8A000000), dark);
}

AppTintedBadgeColors AppListBadgeColors::workOrderNumber(bool dark)
{
    // An opaque fill hides the card, so nothing has to be blended here; the white ink is not run
    // through the contrast step.
    return {opaque(dark ? 0x0858E6 : 0x2E4568), opaque(kWhite)};
}

QColor AppListBadgeColors::orderVolumeUnit(bool dark)
{
    // Returned translucent and unadjusted, so the final colour depends on what it is painted over.
    return dark ? at(kWhite, 0.60) : at(0x000000, 0.54);
}

} // namespace ui
