/*
 * Checks the price of an offer against what the firm's own settings allow. assertFiguresSound
 * rejects figures that contradict each other or lie out of range, and should run first, since the
 * other methods calculate with those figures without testing them again. staffUnitFloorTl then
 * works out the lowest price for one tank from its module counts, unitPriceTl brings the offered
 * price to the same unit, TL for one tank without VAT, and reachesFloor compares the two. The
 * methods keep no state, and broken figures are reported as an invalid-argument exception.
 */
#include "features/offers/functions/offer_price_check.h"
#include "features/features_namespace.h"

#include "cloud/back_end_exception.h"
#include "cloud/functions/functions_constants.h"
#include "core/utils/exchange_rate_rounding.h"
#include "features/calculator/services/bom_calculator_service.h"
#include "features/calculator/services/calculator_settings.h"
#include "features/calculator/services/tank_validator.h"
#include "features/calculator/services/volume_pricing_policy_resolver.h"
#include "features/calculator/utils/configurator_pricing.h"
#include "features/offers/controllers/price_adjustment_state.h"

#include <cmath>

namespace features::offers {

namespace {

[[noreturn]] void fail(const char *code, const QString &message)
{
    throw cloud::BackEndException(QString::fromLatin1(cloud::functions::kPlugin), QString::fromLatin1(code), message);
}

void requireFinite(double value, const char *name)
{
    if (!std::isfinite(value))
        fail(cloud::codes::kInvalidArgument, QStringLiteral("\"%1\" is not a number.").arg(QLatin1String(name)));
}

void requireNotNegative(double value, const char *name)
{
    // Finiteness has to be tested first: NaN compares false with everything, so the test for a
    // negative value would let it pass.
    requireFinite(value, name);
    if (value < 0)
        fail(cloud::codes::kInvalidArgument, QStringLiteral("\"%1\" is negative.").arg(QLatin1String(name)));
}

bool isForeign(const QString &currency)
{
    return currency == QLatin1String("USD") || currency == QLatin1String("EUR");
}

// The rate is the firm's, not the one written in the offer, so an offer cannot raise its value in
// TL by naming a higher rate. Any currency other than USD and EUR counts as TL, with a rate of 1.
double firmRate(const QString &currency, const core::OrganizationSettings &firm)
{
    if (currency == QLatin1String("USD"))
        return core::ExchangeRateRounding::round(firm.usdRate());
    if (currency == QLatin1String("EUR"))
        return core::ExchangeRateRounding::round(firm.eurRate());
    return 1.0;
}

// A quantity of zero or less counts as one tank, which keeps the division in unitPriceTl defined
// even for an offer that was not checked before.
double quantityOf(const Offer &offer)
{
    return offer.quantity > 0 ? static_cast<double>(offer.quantity) : 1.0;
}

} // namespace

// Throws at the first figure that fails and changes nothing.
void OfferPriceCheck::assertFiguresSound(const Offer &offer, const core::OrganizationSettings &firm)
{
    requireFinite(offer.priceExclVat, "priceExclVat");
    requireFinite(offer.priceInclVat, "priceInclVat");
    if (offer.priceExclVat <= 0 || offer.priceInclVat <= 0)
        fail(cloud::codes::kInvalidArgument, QStringLiteral("An offer's price must be above zero."));
    requireNotNegative(offer.discountPercent, "discountPercent");
    requireNotNegative(offer.discountAmountInclVat, "discountAmountInclVat");
    requireNotNegative(offer.additionalMarginPercent, "additionalMarginPercent");
    requireNotNegative(offer.additionalAmountInclVat, "additionalAmountInclVat");
    requireNotNegative(offer.revisionOperationalCostInclVat, "revisionOperationalCostInclVat");
    // This adjustment may be negative, unlike the figures above: -10 lowers the price by a tenth.
    // Its lower limit follows below.
    requireFinite(offer.paymentTypeAdjustmentPercent, "paymentTypeAdjustmentPercent");
    requireFinite(offer.volume, "volume");
    if (offer.discountPercent > 100)
        fail(cloud::codes::kInvalidArgument, QStringLiteral("A discount cannot be above 100 %."));
    // At -100 the factor 1 + percent / 100 in staffUnitFloorTl would be zero, and below that
    // negative, so the floor would lose its meaning.
    if (offer.paymentTypeAdjustmentPercent <= -100)
        fail(cloud::codes::kInvalidArgument, QStringLiteral("A payment adjustment cannot take the whole price."));
    if (offer.quantity < 1)
        fail(cloud::codes::kInvalidArgument, QStringLiteral("An offer is for at least one tank."));
    if (offer.currency != QLatin1String("TL") && !isForeign(offer.currency))
        fail(cloud::codes::kInvalidArgument, QStringLiteral("Unknown currency."));
    if (isForeign(offer.currency)) {
        // The test for a missing rate stands first because reading an empty optional is undefined.
        if (!offer.exchangeRate || !std::isfinite(*offer.exchangeRate) || *offer.exchangeRate <= 0)
            fail(cloud::codes::kInvalidArgument, QStringLiteral("A foreign-currency offer needs its exchange rate."));
    }
    // The VAT-inclusive figure is always the exclusive one with the firm's VAT, VAT-free offers
    // included; rounding to cents may move each tank's figure by half a cent.
    const double expected = offer.priceExclVat * (1.0 + firm.kdvRate() / 100.0);
    // One cent for each tank, plus a tiny relative share for floating-point error in large sums.
    // With 3 tanks, 1000.00 without VAT and 20 % VAT, 1200.00 is expected and the tolerance is
    // just above 0.03, so 1200.03 passes and 1200.04 fails.
    const double tolerance = 0.01 * quantityOf(offer) + 1e-9 * std::abs(expected);
    if (std::abs(offer.priceInclVat - expected) > tolerance)
        fail(cloud::codes::kInvalidArgument, QStringLiteral("The price with VAT does not match the price without VAT."));
}

double OfferPriceCheck::staffUnitFloorTl(const Offer &offer, const core::OrganizationSettings &firm)
{
    const calculator::TankParametersModel tank{int(offer.aFull), int(offer.bFull), int(offer.hFull), int(offer.aHalf),
                                               int(offer.bHalf), int(offer.hHalf), offer.isOfficial, offer.isStainless};
    // The limits are tested on the offer's own fields, because the conversion to int above can
    // alter a number too large for it. Each direction takes at most one half module.
    const bool countsInRange = offer.aFull >= 0 && offer.aFull <= 1000 && offer.bFull >= 0 && offer.bFull <= 1000 && offer.hFull >= 0
        && offer.hFull <= 1000 && offer.aHalf >= 0 && offer.aHalf <= 1 && offer.bHalf >= 0 && offer.bHalf <= 1 && offer.hHalf >= 0
        && offer.hHalf <= 1;
    const calculator::TankValidator validator;
    // The order matters: the validator sees the tank only once its counts are in range. The
    // language passed to it has no effect on the result, as only the presence of a message counts.
    if (!offer.hasModuleConfiguration || !countsInRange || !validator.validate(tank, QStringLiteral("en")).isEmpty()
        || validator.hasHeightAreaError(tank)) {
        fail(cloud::codes::kInvalidArgument, QStringLiteral("The offer's tank has no price that can be worked out."));
    }

    // The engine reads the module sizes and the euro rate of the firm, not of this process.
    const calculator::CalculatorSettings::Scope scope({firm.fullModuleWidth(), firm.fullModuleLength(), firm.halfModuleWidth()},
                                                      firm.eurRate());
    // The scope above is a named object and so lives until the function returns, covering this
    // service and all its calls below. As an unnamed temporary it would end before the service is
    // built.
    const calculator::BomCalculatorService service(tank, firm.thicknessRules(), firm.priceParams());
    const double usd = core::ExchangeRateRounding::round(firm.usdRate());
    const double eur = core::ExchangeRateRounding::round(firm.eurRate());
    const double totalTl = service.totalCostTl(usd);
    const BomUnitPriceParameters &prices = firm.priceParams();
    // Both services can be excluded at once; their costs then add up.
    double excludedTl = 0.0;
    if (offer.isShippingExcluded) {
        excludedTl += calculator::ConfiguratorPricing::shippingCostTl(tank, prices.transport().toTl(usd, eur),
                                                                      prices.transportBase().toTl(usd, eur));
    }
    if (offer.isAssemblyExcluded) {
        excludedTl += calculator::ConfiguratorPricing::assemblyCostTl(service.wallModuleCount(), service.volumeM3(),
                                                                      prices.montage().toTl(usd, eur), prices.montageBonus().toTl(usd, eur));
    }
    // The tier is chosen by the volume the engine works out from the modules, not by the volume
    // the offer states, so a wrong figure there cannot bring a better discount.
    const calculator::VolumePricingPolicy policy = calculator::VolumePricingPolicyResolver::resolve(firm.volumePricingTiers(), service.volumeM3());
    // As the price adjustment page has it: the margin is earned on the full total, an excluded
    // service is taken off at cost, and the payment adjustment applies to what is left.
    const double costTl = totalTl - excludedTl;
    // With a total of 100,000, excluded services of 10,000, a margin of 20 % and an adjustment of
    // -5 %, this is (120,000 - 10,000) * 0.95 = 104,500, while costTl is 90,000.
    const double baseTl = (totalTl * (1.0 + policy.marginPercent / 100.0) - excludedTl) * (1.0 + offer.paymentTypeAdjustmentPercent / 100.0);
    return PriceAdjustmentState::staffFloorTl(baseTl, costTl, policy.maxDiscountPercent);
}

double OfferPriceCheck::unitPriceTl(const Offer &offer, const core::OrganizationSettings &firm)
{
    // 30,000 USD for 3 tanks at a firm rate of 40 gives 10,000 * 40 = 400,000 TL for one tank.
    return offer.priceExclVat / quantityOf(offer) * firmRate(offer.currency, firm);
}

bool OfferPriceCheck::reachesFloor(const Offer &offer, const core::OrganizationSettings &firm, double unitPriceTl, double floorTl)
{
    // A cent of the offer's currency: what rounding a price that sits on the floor may take off.
    const double toleranceTl = 0.01 * firmRate(offer.currency, firm);
    // At a dollar rate of 40 the tolerance is 0.40 TL, so with a floor of 400,000 a price of
    // 399,999.70 passes and 399,999.50 does not. Without the finiteness test an infinite price
    // would pass any floor.
    return std::isfinite(unitPriceTl) && unitPriceTl + toleranceTl >= floorTl;
}

} // namespace features::offers
