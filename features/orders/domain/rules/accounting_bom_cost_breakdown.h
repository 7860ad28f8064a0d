#pragma once

#include "core/models/bom_unit_price_parameters.h"
#include "core/models/thickness_rules.h"
#include "features/calculator/domain/bom_item.h"
#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"

#include <QList>
#include <QStringList>

namespace features::orders {

// An offer's tank cost in lira, split the way accounting reads it. Priced with today's unit prices,
// thickness rules and dollar rate (as stored, not the offer's rate), with the offer's own
// thicknesses; the five parts add up to the bill of materials' total cost.
struct AccountingBomCostBreakdown {
    double material = 0.0;
    double productionLabor = 0.0;
    double assemblyLabor = 0.0;
    double assemblyPremium = 0.0;
    double shipping = 0.0;

    static AccountingBomCostBreakdown fromOffer(const offers::Offer &offer);
    // The same with the settings' values handed in: `usdRate` as the settings store it.
    static AccountingBomCostBreakdown fromOffer(const offers::Offer &offer, const ThicknessRules &thicknessRules,
                                                const BomUnitPriceParameters &priceParams, double usdRate);
    // The lira total of every line named by the translation of one of `translationKeys` in the
    // current language: lines carry their translated names. A line counts once even when two keys
    // translate alike.
    static double sumItemsByTranslationKeys(const QList<calculator::BomItem> &items, const QStringList &translationKeys);
};

} // namespace features::orders
