/*
 * Turns an order's tank dimensions and a set of rates into one amount in the offer's currency.
 * Both entry points run the same chain: the dimensions come from the order, shipping and assembly
 * are summed in lira, the margin raises that sum, the result is converted, and VAT comes last. The
 * functions keep no state of their own. In this code the live settings are read only in
 * Rates::current(), so a caller that passes its own Rates decides which prices and exchange rates
 * apply.
 */
#include "features/orders/revisions/order_revision_operational_cost_calculator.h"

#include "core/stores/app_settings.h"
#include "core/utils/exchange_rate_rounding.h"
#include "features/calculator/domain/volume_pricing_policy_resolver.h"
#include "features/orders/domain/order_revision_requested_configuration.h"

#include <cmath>

namespace features::orders {

namespace {

// Per m³ of the tank, in lira whatever the rates.
constexpr double kAssemblyLiraPerCubicMetre = 10.0;

// Uses the same rounding as convertTlToCurrencyExclVat(), so a price turned into lira here and
// back into the offer's currency there goes through one and the same rate.
double tl(const core::BomPriceParameter &price, const OrderRevisionOperationalCostCalculator::Rates &rates)
{
    return price.toTl(core::ExchangeRateRounding::round(rates.usdRate), core::ExchangeRateRounding::round(rates.eurRate));
}

} // namespace

// Copies the settings once, so every step of a calculation sees the same values even if the
// settings change later.
OrderRevisionOperationalCostCalculator::Rates OrderRevisionOperationalCostCalculator::Rates::current()
{
    const core::AppSettings &settings = core::AppSettings::instance();
    Rates rates;
    rates.priceParams = settings.priceParams();
    rates.kdvRate = settings.kdvRate();
    rates.usdRate = settings.usdRate();
    rates.eurRate = settings.eurRate();
    rates.volumePricingTiers = settings.volumePricingTiers();
    return rates;
}

double OrderRevisionOperationalCostCalculator::operationalCostInclVat(const Order &order, const offers::Offer &offer)
{
    return operationalCostInclVat(order, offer, Rates::current());
}

double OrderRevisionOperationalCostCalculator::operationalCostInclVat(const Order &order, const offers::Offer &offer, const Rates &rates)
{
    const calculator::TankParametersModel tank = tankParamsFromOrder(order);
    const double costTl = shippingCostTl(tank, rates) + assemblyCostTl(tank, rates, order.volume);
    // The margin is a markup on cost: 1000 lira at 20 percent becomes 1200.
    const double netTl = costTl * (1.0 + resolveMarginPercent(offer, order, rates) / 100.0);
    const double exclVat = convertTlToCurrencyExclVat(offer.currency, netTl, rates);
    // At a kdvRate of 20 an amount of 100 becomes 120; for a VAT-free offer it stays 100.
    return offer.isVatFree ? exclVat : exclVat * (1.0 + rates.kdvRate / 100.0);
}

calculator::TankParametersModel OrderRevisionOperationalCostCalculator::tankParamsFromOrder(const Order &order)
{
    const OrderRevisionRequestedConfiguration configuration = OrderRevisionRequestedConfiguration::fromOrder(order);
    calculator::TankParametersModel tank;
    tank.aFull = static_cast<int>(configuration.aFull);
    tank.aHalf = static_cast<int>(configuration.aHalf);
    tank.bFull = static_cast<int>(configuration.bFull);
    tank.bHalf = static_cast<int>(configuration.bHalf);
    tank.hFull = static_cast<int>(configuration.hFull);
    tank.hHalf = static_cast<int>(configuration.hHalf);
    tank.isStainless = configuration.isStainless;
    tank.isOfficial = configuration.isOfficial;
    return tank;
}

double OrderRevisionOperationalCostCalculator::shippingCostTl(const calculator::TankParametersModel &tank, const Rates &rates)
{
    const double length = tank.aFull + 0.5 * tank.aHalf;
    const double width = tank.bFull + 0.5 * tank.bHalf;
    // Traced for aFull 3, aHalf 1, bFull 2, bHalf 0: length 3.5, width 2, perimeter 11. Two layers
    // give 22 wall panels, and the area adds 7, so 29 panels are charged.
    const double perimeter = std::trunc(2.0 * length + 2.0 * width);
    // The walls of every layer plus the roof (or base) area.
    const double panels = tank.layerCount() * perimeter + length * width;
    // The base charge is added once, whatever the size of the tank.
    return panels * tl(rates.priceParams.transport(), rates) + tl(rates.priceParams.transportBase(), rates);
}

double OrderRevisionOperationalCostCalculator::assemblyCostTl(const calculator::TankParametersModel &tank, const Rates &rates, double volume)
{
    const int layers = tank.layerCount();
    double wallPanels = 0;
    // With aFull 3, aHalf 1, bFull 2 and bHalf 0 a normal layer has 6 + 4 + 2 = 12 panels and a
    // half-height top layer 10, so two layers with hHalf 1 make 22.
    for (int layer = 1; layer <= layers; ++layer) {
        // A half-height top layer has whole modules only; elsewhere each half module is one more
        // panel on both of its sides.
        if (layer == layers && tank.hHalf == 1)
            wallPanels += 2 * tank.aFull + 2 * tank.bFull;
        else
            wallPanels += 2 * tank.aFull + 2 * tank.bFull + 2 * tank.aHalf + 2 * tank.bHalf;
    }
    // Montage and its bonus are both charged per wall panel. The roof or base area counts for
    // shipping but not here; the volume term is the part that grows with capacity.
    return wallPanels * tl(rates.priceParams.montage(), rates) + volume * kAssemblyLiraPerCubicMetre
        + wallPanels * tl(rates.priceParams.montageBonus(), rates);
}

double OrderRevisionOperationalCostCalculator::resolveMarginPercent(const offers::Offer &offer, const Order &order, const Rates &rates)
{
    // A margin on the offer wins over the tiers. Zero or a negative value counts as not set.
    if (offer.additionalMarginPercent > 0)
        return offer.additionalMarginPercent;
    // The tier of the order's own tank: the configurator may hold any other tank at this moment.
    return calculator::VolumePricingPolicyResolver::resolve(rates.volumePricingTiers, order.volume).marginPercent;
}

double OrderRevisionOperationalCostCalculator::convertTlToCurrencyExclVat(const QString &currency, double amount, const Rates &rates)
{
    if (currency == QLatin1String("USD"))
        return amount / core::ExchangeRateRounding::round(rates.usdRate);
    if (currency == QLatin1String("EUR"))
        return amount / core::ExchangeRateRounding::round(rates.eurRate);
    // Any other currency code leaves the amount in lira.
    return amount;
}

} // namespace features::orders
