/*
 * Turns the numbers of a bill-of-materials item into the texts of its table row, and picks the
 * row's background. Thickness, weight and prices show a dash unless they are above 0, while the
 * quantity follows its own display rules.
 */
#include "features/calculator/utils/bom_row_format.h"

#include "core/localization/label_translation.h"
#include "core/utils/currency_formatter.h"
#include "features/calculator/utils/bom_quantity_display.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

namespace features::calculator {

namespace {

QString formatTl(double amount)
{
    if (!(amount > 0))
        return QStringLiteral("-");
    return CurrencyFormatter::format(amount) + QStringLiteral(" TL");
}

QString formatThickness(double millimetres)
{
    if (!(millimetres > 0))
        return QStringLiteral("-");
    // QString::number writes a dot whatever the locale, so the comma is put in by hand: 1.5
    // becomes "1,5 mm".
    return QString::number(millimetres, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','))
         + QStringLiteral(" mm");
}

} // namespace

QString formatBomRowWeight(double weightKg)
{
    if (!(weightKg > 0))
        return QStringLiteral("-");
    QString text = QString::number(weightKg, 'f', 2);
    // Has to run before the dot becomes a comma, or ".00" would no longer be found. 12 gives "12
    // kg", and 12.5 keeps both decimals as "12,50 kg".
    text.remove(QStringLiteral(".00"));
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text + QStringLiteral(" kg");
}

BomRowDisplay formatBomRowDisplay(const BomItem &item)
{
    BomRowDisplay row;
    row.thickness = formatThickness(item.thicknessMm);
    // No translation key is passed, so the item's name alone decides whether decimals are shown.
    row.quantity = BomQuantityDisplay::format(LabelTranslation::currentLanguage(), item.quantity, item.name);
    row.weight = formatBomRowWeight(item.weightKg);
    row.unitPrice = formatTl(item.unitPriceTl);
    row.total = formatTl(item.totalTl);
    return row;
}

QColor bomRowBackground(int rowIndex)
{
    // Counting from 0, the first row has the card background and the second the stripe. The theme
    // is read on each call, so a colour kept by the caller does not follow a theme change.
    return rowIndex % 2 == 1 ? AppUiColorConstants::bomStripe(VyrelThemeScope::isDark())
                             : AppUiColorConstants::bomCardBackground(VyrelThemeScope::isDark());
}

} // namespace features::calculator
