/*
 * Computes what an offer bills with and without VAT, adding the revision's operational cost to the
 * stored price when the customer bears it. Both billable prices use the same test, so they include
 * or leave out the cost together.
 */
#include "features/offers/domain/revision_offer_pricing.h"
#include "features/features_namespace.h"

#include "core/models/firm_settings_source.h"

namespace features::offers {

bool RevisionOfferPricing::includesOperationalCostOnOffer(const Offer &offer)
{
    return offer.isRevision && offer.revisionOperationalCostInclVat > 0
        && offer.revisionOperationalCostBearer == QStringLiteral("customer");
}

double RevisionOfferPricing::billablePriceInclVat(const Offer &offer)
{
    return offer.priceInclVat + (includesOperationalCostOnOffer(offer) ? offer.revisionOperationalCostInclVat : 0.0);
}

double RevisionOfferPricing::operationalCostExclVat(const Offer &offer, std::optional<double> kdvRate)
{
    const double cost = offer.revisionOperationalCostInclVat;
    // Written as a negated test so that NaN gives 0 as well.
    if (!(cost > 0))
        return 0.0;
    if (offer.isVatFree)
        return cost;
    // The rate is a percentage: a cost of 120 at rate 20 gives 120 / 1.2 = 100. Who bears the cost
    // is not looked at here; billablePriceExclVat tests that before calling.
    const double rate = kdvRate.value_or(core::FirmSettingsSource::current().kdvRate());
    return cost / (1.0 + rate / 100.0);
}

double RevisionOfferPricing::billablePriceExclVat(const Offer &offer, std::optional<double> kdvRate)
{
    return offer.priceExclVat + (includesOperationalCostOnOffer(offer) ? operationalCostExclVat(offer, kdvRate) : 0.0);
}

} // namespace features::offers
