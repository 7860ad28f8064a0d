/*
 * Computes a tank's lira cost and selling price, restates that price in the display currency and
 * derives the bounds for staff. Everything up to finalPriceTl's result stays in lira without VAT;
 * the display functions then divide by the rate and, for the second figure, multiply by VAT.
 * staffLimits starts from the same adjusted base as finalPriceTl, so a change to that base moves
 * both the price and the limits.
 */
#include "features/calculator/domain/configurator_pricing.h"
#include "features/features_namespace.h"

#include "features/calculator/domain/calculator_constants.h"

#include <algorithm>
#include <cmath>

namespace features::calculator {

namespace {

// The flags are parameters rather than read from `in`, because staffLimits is asked about
// exclusion choices that may differ from those stored there.
double excludedServicesTl(const ConfiguratorPriceInputs &in, bool shipping, bool assembly)
{
    double excluded = 0.0;
    if (shipping)
        excluded += in.shippingCostTl;
    if (assembly)
        excluded += in.assemblyCostTl;
    return excluded;
}

// Lira per unit of the display currency; 1 for lira and for any code other than USD and EUR.
double rateOf(const ConfiguratorPriceInputs &in)
{
    if (in.displayCurrency == QLatin1StringView("USD"))
        return in.usdRate;
    if (in.displayCurrency == QLatin1StringView("EUR"))
        return in.eurRate;
    return 1.0;
}

double vatFactor(const ConfiguratorPriceInputs &in)
{
    return 1.0 + in.vatPercent / 100.0;
}

// The catalogue price after the payment adjustment: full cost with the tier margin, minus the
// excluded services at cost (the margin was earned on the full cost).
double paymentAdjustedBaseTl(const ConfiguratorPriceInputs &in, bool shipping, bool assembly)
{
    const double base = in.bomCostTl * (1.0 + in.marginPercent / 100.0)
                      - excludedServicesTl(in, shipping, assembly);
    // The adjustment comes after the subtraction, so it scales the reduced base: cost 1000 with
    // margin 25 is 1250, less shipping of 100 is 1150, and an adjustment of 10 percent gives 1265.
    return base * (1.0 + in.paymentTypeAdjustmentPercent / 100.0);
}

} // namespace

double ConfiguratorPricing::shippingCostTl(const TankParametersModel &tank, double transportTl,
                                           double transportBaseTl)
{
    const double a = tank.a();
    const double b = tank.b();
    // Sides come in steps of half a module, so 2a + 2b is already whole and truncating changes
    // nothing for them. A tank of 2.5 x 1.5 with two layers has perimeter 8 and counts 2 x 8 +
    // 3.75 = 19.75 units.
    const double perimeter = std::trunc(2 * a + 2 * b);
    return (tank.layerCount() * perimeter + a * b) * transportTl + transportBaseTl;
}

double ConfiguratorPricing::assemblyCostTl(double wallModuleCount, double volumeM3,
                                           double montageTl, double montageBonusTl)
{
    return montageTl * wallModuleCount + calculator::kAssemblyTlPerM3 * volumeM3
         + wallModuleCount * montageBonusTl;
}

double ConfiguratorPricing::netTl(double amountInclVat, const ConfiguratorPriceInputs &in)
{
    // 120 USD at a rate of 30 with 20 percent VAT is 3600 lira gross and 3000 net.
    return amountInclVat * rateOf(in) / vatFactor(in);
}

double ConfiguratorPricing::totalCostTl(const ConfiguratorPriceInputs &in)
{
    if (in.hasHeightAreaError)
        return 0.0;
    // Relies on bomCostTl already containing both services. Neither margin nor payment adjustment
    // enters, which lets finalPriceTl use the result as its lower bound.
    return in.bomCostTl - excludedServicesTl(in, in.isShippingExcluded, in.isAssemblyExcluded);
}

double ConfiguratorPricing::finalPriceTl(const ConfiguratorPriceInputs &in)
{
    if (in.hasHeightAreaError)
        return 0.0;
    const double d = paymentAdjustedBaseTl(in, in.isShippingExcluded, in.isAssemblyExcluded);
    const double cost = totalCostTl(in);

    // A manual price replaces the whole discount and addition chain, and 0 means that none was
    // entered. The payment adjustment then matters only through `d` in the staff floor.
    if (in.manualPriceInclVat > 0) {
        const double p = netTl(in.manualPriceInclVat, in)
                       - excludedServicesTl(in, in.isShippingExcluded, in.isAssemblyExcluded);
        if (in.isManager)
            return p;
        // The higher bound wins: with d = 1265 and cost 900, a 20 percent maximum gives 1012,
        // while a 40 percent maximum gives 759 and cost takes over.
        const double staffFloor = std::max(d * (1.0 - in.maxDiscountPercent / 100.0), cost);
        return std::max(p, staffFloor);
    }

    // The percentages multiply, so 10 percent extra and 10 percent off turn 1000 into 990. The
    // fixed amounts come afterwards and are not scaled by them.
    const double p = d * (1.0 + in.additionalMarginPercent / 100.0)
                       * (1.0 - in.discountPercent / 100.0)
                   - netTl(in.discountAmountInclVat, in) + netTl(in.additionalAmountInclVat, in);
    return in.isManager ? p : std::max(p, cost);
}

std::optional<double> ConfiguratorPricing::displayRate(const ConfiguratorPriceInputs &in)
{
    const double rate = rateOf(in);
    // Also refuses NaN.
    if (!(rate > 0))
        return std::nullopt;
    return rate;
}

std::optional<double> ConfiguratorPricing::displayPriceExclVat(double finalPriceTl,
                                                               const ConfiguratorPriceInputs &in)
{
    const std::optional<double> rate = displayRate(in);
    if (!rate)
        return std::nullopt;
    return finalPriceTl / *rate;
}

std::optional<double> ConfiguratorPricing::displayPriceInclVat(double finalPriceTl,
                                                               const ConfiguratorPriceInputs &in)
{
    const std::optional<double> excl = displayPriceExclVat(finalPriceTl, in);
    if (!excl)
        return std::nullopt;
    return *excl * vatFactor(in);
}

std::optional<StaffPriceLimits> ConfiguratorPricing::staffLimits(const ConfiguratorPriceInputs &in,
                                                                 bool isAssemblyExcluded,
                                                                 bool isShippingExcluded)
{
    const std::optional<double> rate = displayRate(in);
    if (!rate)
        return std::nullopt;
    const double b = paymentAdjustedBaseTl(in, isShippingExcluded, isAssemblyExcluded) / *rate;
    // Cost without margin or payment adjustment, the same figure as totalCostTl but for the
    // exclusions passed in.
    const double c =
        (in.bomCostTl - excludedServicesTl(in, isShippingExcluded, isAssemblyExcluded)) / *rate;
    const double v = vatFactor(in);

    StaffPriceLimits limits;
    limits.minimumPrice = std::max(b * (1.0 - in.maxDiscountPercent / 100.0) * v, c * v);
    // Base 1265 and cost 900 at rate 1 with 20 percent VAT and maximum discount 20 give a minimum
    // of 1214.4 and room of 303.6. Room turns negative when the adjusted base lies below cost,
    // hence the clamp to 0.
    const double room = b * v - limits.minimumPrice;
    limits.maximumDiscountAmount = room > 0 ? room : 0.0;
    return limits;
}

bool ConfiguratorPricing::isManualPriceValid(std::optional<double> price, bool isManager,
                                             const std::optional<StaffPriceLimits> &limits)
{
    // Written as a negated comparison so that NaN is refused as well.
    if (!price || !(*price >= 0))
        return false;
    if (isManager)
        return true;
    return limits && *price >= limits->minimumPrice;
}

bool ConfiguratorPricing::isDiscountAmountValid(std::optional<double> amount, bool isManager,
                                                const std::optional<StaffPriceLimits> &limits)
{
    if (!amount || !(*amount >= 0))
        return false;
    if (isManager)
        return true;
    return limits && *amount <= limits->maximumDiscountAmount;
}

} // namespace features::calculator
