/*
 * Derives role badge colours from one base hue per role and gives the inactive badge its own reds.
 * tint fades the hue, and ink fits the same hue to that tint laid over the current theme's card.
 * ink and tint follow VyrelThemeScope or no theme at all, while the inactive pair takes the dark
 * flag.
 */
#include "ui/theme/app_user_badge_colors.h"
#include "ui/theme/app_contrast.h"
#include "ui/theme/vyrel_theme_scope.h"
#include "ui/ui_namespace.h"

namespace ui {

namespace {

constexpr QRgb kErrorRed = 0xDC2626;

} // namespace


namespace {

QColor hueOf(AppUserBadgeHue hue)
{
    switch (hue) {
    case AppUserBadgeHue::violet:
        return QColor::fromRgb(0x7C3AED);
    case AppUserBadgeHue::blue:
        return QColor::fromRgb(0x2563EB);
    case AppUserBadgeHue::indigo:
        return QColor::fromRgb(0x4F46E5);
    case AppUserBadgeHue::darkTeal:
        return QColor::fromRgb(0x0F766E);
    case AppUserBadgeHue::teal:
        return QColor::fromRgb(0x0D9488);
    case AppUserBadgeHue::amber:
        return QColor::fromRgb(0xD97706);
    case AppUserBadgeHue::purple:
        return QColor::fromRgb(0x9333EA);
    case AppUserBadgeHue::brown:
        return QColor::fromRgb(0x92400E);
    case AppUserBadgeHue::green:
        return QColor::fromRgb(0x16A34A);
    }
    // Reached only by a value outside the enumerators, which gets a neutral grey.
    return QColor::fromRgb(0x6B7280);
}

} // namespace

QColor AppUserBadgeColors::ink(AppUserBadgeHue hue)
{
    const QColor card = VyrelThemeScope::current().colors.card;
    // The tint is see-through, so contrast is judged on tint over card, not on the tint alone.
    return AppContrast::legible(hueOf(hue), AppContrast::over(tint(hue), card));
}

QColor AppUserBadgeColors::tint(AppUserBadgeHue hue)
{
    QColor c = hueOf(hue);
    c.setAlphaF(0.15);
    return c;
}

AppTintedBadgeColors AppUserBadgeColors::inactive(bool dark)
{
    if (dark)
        return {QColor::fromRgb(0x5B1A1A), QColor::fromRgb(0xFCA5A5)};
    return {QColor::fromRgb(0xFEE2E2), QColor::fromRgb(0xB91C1C)};
}

QColor AppUserBadgeColors::inactiveBorder(bool dark)
{
    return dark ? QColor::fromRgb(0xF87171) : QColor::fromRgb(kErrorRed);
}

} // namespace ui
