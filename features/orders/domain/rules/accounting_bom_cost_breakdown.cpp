/*
 * Prices an offer's tank with the bill-of-materials calculator and splits the total into
 * accounting's parts. The labor, shipping and assembly parts are found by matching the lines'
 * translated names, and material is whatever remains of the total. The calculator's lines and the
 * translated keys must therefore be in the same language when this runs.
 */
#include "features/orders/domain/rules/accounting_bom_cost_breakdown.h"
#include "features/features_namespace.h"

#include "core/localization/label_translation.h"
#include "core/models/firm_settings_source.h"
#include "features/calculator/domain/bom_calculator_service.h"

#include <QSet>

namespace features::orders {

double AccountingBomCostBreakdown::sumItemsByTranslationKeys(const QList<calculator::BomItem> &items,
                                                            const QStringList &translationKeys)
{
    // A set, so each line is tested once against all the names and added at most once, whatever
    // number of keys share a translation.
    QSet<QString> names;
    for (const QString &key : translationKeys) {
        const QString name = core::LabelTranslation::translate(key);
        // An empty translation is dropped; otherwise it would match every line that has no name.
        if (!name.isEmpty())
            names.insert(name);
    }
    double sum = 0.0;
    for (const calculator::BomItem &item : items) {
        if (names.contains(item.name))
            sum += item.totalTl;
    }
    return sum;
}

AccountingBomCostBreakdown AccountingBomCostBreakdown::fromOffer(const offers::Offer &offer)
{
    const auto &settings = core::FirmSettingsSource::current();
    return fromOffer(offer, settings.thicknessRules(), settings.priceParams(), settings.usdRate());
}

AccountingBomCostBreakdown AccountingBomCostBreakdown::fromOffer(const offers::Offer &offer,
                                                                 const ThicknessRules &thicknessRules,
                                                                 const BomUnitPriceParameters &priceParams, double usdRate)
{
    const calculator::BomCalculatorService calculator(offer.toTankParameters(), thicknessRules, priceParams,
                                                      offer.thicknessSnapshot);
    const QList<calculator::BomItem> items = calculator.getBomItems(usdRate);

    AccountingBomCostBreakdown breakdown;
    // Each part lists several keys because its line may go by different names; a key that matches
    // no line simply adds nothing.
    breakdown.productionLabor = sumItemsByTranslationKeys(
        items, {QStringLiteral("bom_item_uretim_isciligi"), QStringLiteral("bom_item_labor")});
    breakdown.shipping = sumItemsByTranslationKeys(
        items, {QStringLiteral("bom_item_nakliye"), QStringLiteral("bom_item_transport"),
                QStringLiteral("bom_item_transport_base")});
    breakdown.assemblyLabor = sumItemsByTranslationKeys(
        items, {QStringLiteral("bom_item_montaj_isciligi"), QStringLiteral("bom_item_montage")});
    breakdown.assemblyPremium = sumItemsByTranslationKeys(
        items, {QStringLiteral("bom_item_montaj_primi"), QStringLiteral("bom_item_montage_bonus")});
    // With a total of 1000, labor 200, shipping 100, assembly 150 and premium 50, material is 500.
    // A line that no key names ends up here, and a line named in two parts would be subtracted
    // twice. The rate must be the one the lines were priced with, or the difference would land in
    // material.
    breakdown.material = calculator.totalCostTl(usdRate) - breakdown.productionLabor - breakdown.shipping
        - breakdown.assemblyLabor - breakdown.assemblyPremium;
    return breakdown;
}

} // namespace features::orders
