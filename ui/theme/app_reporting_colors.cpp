/*
 * Supplies the report colours in two groups. The data series are fixed RGB values, identical in
 * both themes, while texts, grid, card fills, tracks and dots are looked up from the active theme
 * on each call. Painting code therefore has to ask again after a theme change instead of keeping
 * the second group.
 */
#include "ui/theme/app_reporting_colors.h"

#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"
#include "ui/ui_namespace.h"

namespace ui {

QColor AppReportingColors::convertedOffers() { return QColor::fromRgb(0x10B981); }
QColor AppReportingColors::unconvertedOffers() { return QColor::fromRgb(0x94A3B8); }
QColor AppReportingColors::trendOffers() { return QColor::fromRgb(0x3B82F6); }
// The same green as convertedOffers, so colour alone cannot separate the two within one chart.
QColor AppReportingColors::trendOrders() { return QColor::fromRgb(0x10B981); }
// This and the galvanised tone repeat the base values of the material badge in AppListBadgeColors;
// the copies are separate, so changing one does not change the other.
QColor AppReportingColors::stainlessVolume() { return QColor::fromRgb(0x5C7A96); }
QColor AppReportingColors::galvanizedVolume() { return QColor::fromRgb(0x8B7E4B); }
QColor AppReportingColors::revenue() { return QColor::fromRgb(0x2563EB); }
QColor AppReportingColors::totalCost() { return QColor::fromRgb(0xF97316); }
QColor AppReportingColors::grossProfit() { return QColor::fromRgb(0x16A34A); }
QColor AppReportingColors::loss() { return QColor::fromRgb(0xDC2626); }
// Shares its orange with totalCost, so a chart showing both needs labels to tell them apart.
QColor AppReportingColors::materialCost() { return QColor::fromRgb(0xF97316); }
QColor AppReportingColors::productionLaborCost() { return QColor::fromRgb(0x8B5CF6); }
QColor AppReportingColors::assemblyLaborCost() { return QColor::fromRgb(0xEC4899); }
QColor AppReportingColors::shippingCost() { return QColor::fromRgb(0x06B6D4); }

QColor AppReportingColors::chartPrimaryText()
{
    return VyrelThemeScope::current().colors.foreground;
}

QColor AppReportingColors::chartSecondaryText()
{
    return VyrelThemeScope::current().colors.mutedForeground;
}

QColor AppReportingColors::chartGrid()
{
    return VyrelThemeScope::current().colors.border;
}

QColor AppReportingColors::statCardFill()
{
    const bool dark = VyrelThemeScope::isDark();
    // The fill is chosen here by the dark flag and does not follow changes to the theme's own
    // colour set.
    return dark ? QColor::fromRgb(0x272733) : QColor::fromRgb(0xF2F4F7);
}

QColor AppReportingColors::barTrack()
{
    const bool dark = VyrelThemeScope::isDark();
    return dark ? QColor::fromRgb(0x2E2E3A) : QColor::fromRgb(0xE8EBF0);
}

QColor AppReportingColors::metricDot()
{
    return AppUiColorConstants::accentInk(VyrelThemeScope::isDark());
}

} // namespace ui
