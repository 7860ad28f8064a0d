#pragma once

#include "core/models/bom_unit_price_parameters.h"
#include "core/models/volume_pricing_tier.h"
#include "features/calculator/domain/tank_parameters_model.h"
#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"
#include "features/orders/domain/order.h"

#include <QList>
#include <QString>

namespace features::orders {

// The cost of a second delivery and assembly of an order's current tank, proposed when a
// revision is priced: shipping and assembly in lira raised by a margin, in the offer's currency,
// with VAT unless the offer is VAT-free.
class OrderRevisionOperationalCostCalculator {
public:
    // The settings the cost is computed with.
    struct Rates {
        core::BomUnitPriceParameters priceParams;
        double kdvRate = 20.0;
        // As the settings hold them; rounded to two decimals where used.
        double usdRate = 0.0;
        double eurRate = 0.0;
        QList<core::VolumePricingTier> volumePricingTiers;

        // The organisation settings in force now.
        static Rates current();
    };

    static double operationalCostInclVat(const Order &order, const offers::Offer &offer);
    static double operationalCostInclVat(const Order &order, const offers::Offer &offer, const Rates &rates);

    // The parts of the cost, in lira, for the tests of the formulas.
    static calculator::TankParametersModel tankParamsFromOrder(const Order &order);
    static double shippingCostTl(const calculator::TankParametersModel &tank, const Rates &rates);
    static double assemblyCostTl(const calculator::TankParametersModel &tank, const Rates &rates, double volume);

private:
    static double resolveMarginPercent(const offers::Offer &offer, const Order &order, const Rates &rates);
    static double convertTlToCurrencyExclVat(const QString &currency, double amount, const Rates &rates);
};

} // namespace features::orders
