#include "features/offers/utils/offer_staff_price_floor.h"
#include "features/features_namespace.h"

#include "features/calculator/controllers/tank_configurator_controller.h"
#include "features/offers/controllers/offer_price_adjustment_snapshot.h"
#include "features/offers/controllers/price_adjustment_state.h"
#include "features/offers/domain/offers_errors.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace features::offers {

namespace {

// Prices are carried through currency conversions in doubles; a price that meets the floor on
// screen must not fail here by a rounding error far below one kuruş.
constexpr double kToleranceTl = 0.005;

} // namespace

std::optional<double> OfferStaffPriceFloor::floorTlForCurrentUser()
{
    if (PriceAdjustmentState::currentUserIsManager())
        return std::nullopt;
    return PriceAdjustmentState::minimumUnitPriceExclVatTl(calculator::tankConfigController());
}

void OfferStaffPriceFloor::assertUnitPriceAllowed(double unitPriceExclVatTl)
{
    const std::optional<double> floor = floorTlForCurrentUser();
    if (!floor)
        return;
    if (std::isfinite(unitPriceExclVatTl) && unitPriceExclVatTl + kToleranceTl >= *floor)
        return;
    qDebug().noquote() << "Offer price below the staff floor refused:" << unitPriceExclVatTl << "<" << *floor;
    throw OfferPriceBelowStaffFloorException();
}

void OfferStaffPriceFloor::assertOfferAllowed(const Offer &offer)
{
    const double quantity = offer.quantity > 0 ? static_cast<double>(offer.quantity) : 1.0;
    const double rate = offer.currency == QLatin1String("USD") || offer.currency == QLatin1String("EUR")
        ? offer.exchangeRate.value_or(OfferPriceAdjustmentSnapshot::rateFor(offer.currency))
        : 1.0;
    // The stored unit price was rounded to cents of the offer's currency after the floor was
    // checked: it may lie up to half a cent of that currency below the price that met it.
    assertUnitPriceAllowed((offer.priceExclVat / quantity + 0.005) * rate);
}

} // namespace features::offers
