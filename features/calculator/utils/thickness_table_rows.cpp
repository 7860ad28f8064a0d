/*
 * Builds the thickness table's rows from a plain input struct. A snapshot of the configurator, or
 * a hand-filled ThicknessTableInputs, goes in, and translated labels, quantities and thicknesses
 * come out. The sheet area in panels serves both the roof and the base row, and the perimeter in
 * modules serves the wall layers.
 */
#include "features/calculator/utils/thickness_table_rows.h"

#include "core/localization/label_translation.h"
#include "core/utils/locale_number_helper.h"
#include "features/calculator/controllers/tank_configurator_controller.h"

#include <cmath>

namespace features::calculator {

ThicknessTableInputs ThicknessTableInputs::fromConfigurator()
{
    const TankConfiguratorController &c = tankConfigController();
    // The braces fill the struct by position, so this order must match the member order in
    // ThicknessTableInputs; swapping roof and base would still compile.
    return {c.aFull(), c.aHalf(), c.bFull(), c.bHalf(), c.hHalf(),
            c.roofThickness(), c.baseThickness(), c.layerThicknesses()};
}

QList<ThicknessTableRow> buildThicknessTableRows(const QString &languageCode,
                                                 const ThicknessTableInputs &tank)
{
    const double a = tank.aFull + (tank.aHalf ? 0.5 : 0.0);
    const double b = tank.bFull + (tank.bHalf ? 0.5 : 0.0);
    // A panel covers two square modules: 2.5 by 2 gives 5 / 2 = 2.5 panels.
    const double panels = a * b / 2;
    // A half module adds one whole unit over its two sides: 2.5 by 2 gives 5 + 4 = 9.
    const auto perimeter = static_cast<long long>(std::floor(2 * a + 2 * b));

    // English counts its units; the other languages' words stand for any number.
    const bool english = languageCode == QLatin1String("en");
    // Comparing with 1.0 is exact here, as the sizes are multiples of one half.
    const QString panelKey = english && panels == 1.0 ? QStringLiteral("panel_unit_singular") : QStringLiteral("panel_unit");
    const QString moduleKey = english && perimeter != 1 ? QStringLiteral("module_unit_plural") : QStringLiteral("module_unit");
    const QString panelWord = LabelTranslation::translate(panelKey, languageCode);
    const QString moduleWord = LabelTranslation::translate(moduleKey, languageCode);
    const QString panelQuantity = LocaleNumberHelper::format(languageCode, panels) + QLatin1Char(' ') + panelWord;
    const QString layerQuantity = QString::number(perimeter) + QLatin1Char(' ') + moduleWord;

    QList<ThicknessTableRow> rows;
    rows.reserve(tank.layerMm.size() + 2);
    rows.append({LabelTranslation::translate(QStringLiteral("roof_sheet"), languageCode), panelQuantity,
                 tank.roofMm});
    const QString layerWord = LabelTranslation::translate(QStringLiteral("layer_modules"), languageCode);
    // Counts down so the top layer comes first; with no layers only roof and base remain.
    for (qsizetype layer = tank.layerMm.size(); layer >= 1; --layer) {
        QString label = QString::number(layer) + QStringLiteral(". ") + layerWord;
        if (layer == tank.layerMm.size() && tank.hHalf)
            label += LabelTranslation::translate(QStringLiteral("half_layer_suffix"), languageCode);
        rows.append({label, layerQuantity, tank.layerMm.at(layer - 1)});
    }
    rows.append({LabelTranslation::translate(QStringLiteral("base_sheet"), languageCode), panelQuantity,
                 tank.baseMm});
    return rows;
}

} // namespace features::calculator
