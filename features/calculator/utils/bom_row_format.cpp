#include "features/calculator/utils/bom_row_format.h"

#include "core/localization/label_translation.h"
#include "core/utils/locale_number_helper.h"
#include "features/calculator/utils/bom_quantity_display.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <cmath>

namespace features::calculator {

namespace {

// The table's figures are written like every other number on screen: in the language's notation.
QString formatTl(double amount)
{
    if (!(amount > 0))
        return QStringLiteral("-");
    return formatBomMoney(amount);
}

QString formatThickness(double millimetres)
{
    if (!(millimetres > 0))
        return QStringLiteral("-");
    return LocaleNumberHelper::format(LabelTranslation::currentLanguage(), millimetres, 1) + QStringLiteral(" mm");
}

} // namespace

QString formatBomRowWeight(double weightKg)
{
    if (!(weightKg > 0))
        return QStringLiteral("-");
    const double rounded = std::round(weightKg * 100) / 100;
    const bool whole = rounded == std::floor(rounded);
    return LocaleNumberHelper::format(LabelTranslation::currentLanguage(), rounded, whole ? 0 : 2) + QStringLiteral(" kg");
}

QString formatBomMoney(double amountTl)
{
    return LocaleNumberHelper::format(LabelTranslation::currentLanguage(), amountTl, 2) + QStringLiteral(" TL");
}

BomRowDisplay formatBomRowDisplay(const BomItem &item)
{
    BomRowDisplay row;
    row.thickness = formatThickness(item.thicknessMm);
    row.quantity = BomQuantityDisplay::format(LabelTranslation::currentLanguage(), item.quantity, item.name);
    row.weight = formatBomRowWeight(item.weightKg);
    row.unitPrice = formatTl(item.unitPriceTl);
    row.total = formatTl(item.totalTl);
    return row;
}

QColor bomRowBackground(int rowIndex)
{
    const bool dark = VyrelThemeScope::isDark();
    return rowIndex % 2 == 1 ? AppUiColorConstants::bomStripe(dark)
                             : AppUiColorConstants::bomCardBackground(dark);
}

} // namespace features::calculator
