#include "features/offers/utils/offer_money.h"
#include "features/features_namespace.h"

#include "core/utils/money_rounding.h"
#include "features/offers/domain/offers_errors.h"

#include <QDebug>

#include <cmath>
#include <initializer_list>
#include <optional>

namespace features::offers {

namespace {

bool finite(std::optional<double> value)
{
    return !value || std::isfinite(*value);
}

} // namespace

OfferMoney::Prices OfferMoney::pricesFor(double unitPriceExclVat, qint64 quantity, double kdvRate)
{
    const double units = quantity > 0 ? static_cast<double>(quantity) : 1.0;
    Prices prices;
    prices.unitPriceExclVat = core::MoneyRounding::toCents(unitPriceExclVat);
    prices.priceExclVat = core::MoneyRounding::toCents(prices.unitPriceExclVat * units);
    // From the exact price, not from the rounded total: the customer's price with VAT for every
    // tank is what the screen showed him, and a second rounding would drift from it by a cent a
    // tank or more.
    prices.priceInclVat = core::MoneyRounding::toCents(unitPriceExclVat * units * (1.0 + kdvRate / 100.0));
    return prices;
}

bool OfferMoney::hasFiniteFigures(const Offer &offer)
{
    for (const double value :
         {offer.priceExclVat, offer.priceInclVat, offer.volume, offer.paymentTypeAdjustmentPercent, offer.discountPercent,
          offer.discountAmountInclVat, offer.additionalMarginPercent, offer.additionalAmountInclVat,
          offer.revisionOperationalCostInclVat}) {
        if (!std::isfinite(value))
            return false;
    }
    return finite(offer.exchangeRate) && finite(offer.length) && finite(offer.width) && finite(offer.height);
}

void OfferMoney::assertFinite(const Offer &offer)
{
    if (hasFiniteFigures(offer))
        return;
    qDebug().noquote() << "Offer with a figure that is not a number refused:" << offer.id;
    throw OfferPriceNotFiniteException();
}

} // namespace features::offers
