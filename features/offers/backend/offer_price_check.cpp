#include "features/offers/backend/offer_price_check.h"
#include "features/features_namespace.h"

#include "cloud/back_end_exception.h"
#include "cloud/functions/functions_constants.h"
#include "core/models/payment_type_config.h"
#include "core/utils/exchange_rate_rounding.h"
#include "features/calculator/domain/bom_calculator_service.h"
#include "features/calculator/domain/calculator_settings.h"
#include "features/calculator/domain/tank_validator.h"
#include "features/calculator/domain/thickness_rules_resolver.h"
#include "features/calculator/domain/volume_pricing_policy_resolver.h"
#include "features/calculator/domain/configurator_pricing.h"
#include "features/offers/domain/offer_material_type.h"
#include "features/offers/domain/staff_price_floor.h"

#include <cmath>
#include <optional>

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
    requireFinite(value, name);
    if (value < 0)
        fail(cloud::codes::kInvalidArgument, QStringLiteral("\"%1\" is negative.").arg(QLatin1String(name)));
}

bool isForeign(const QString &currency)
{
    return currency == QLatin1String("USD") || currency == QLatin1String("EUR");
}

double firmRate(const QString &currency, const core::OrganizationSettings &firm)
{
    if (currency == QLatin1String("USD"))
        return core::ExchangeRateRounding::round(firm.usdRate());
    if (currency == QLatin1String("EUR"))
        return core::ExchangeRateRounding::round(firm.eurRate());
    return 1.0;
}

double quantityOf(const Offer &offer)
{
    return offer.quantity > 0 ? static_cast<double>(offer.quantity) : 1.0;
}

// What the screens show of a volume: hundredths of a cubic metre.
constexpr double kVolumeTolerance = 0.005;

// The offer's tank in modules, when it has one the configurator could have made.
std::optional<calculator::TankParametersModel> tankOf(const Offer &offer)
{
    const bool countsInRange = offer.aFull >= 0 && offer.aFull <= 1000 && offer.bFull >= 0 && offer.bFull <= 1000 && offer.hFull >= 0
        && offer.hFull <= 1000 && offer.aHalf >= 0 && offer.aHalf <= 1 && offer.bHalf >= 0 && offer.bHalf <= 1 && offer.hHalf >= 0
        && offer.hHalf <= 1;
    if (!offer.hasModuleConfiguration || !countsInRange)
        return std::nullopt;
    return calculator::TankParametersModel{int(offer.aFull), int(offer.bFull), int(offer.hFull), int(offer.aHalf),
                                           int(offer.bHalf),  int(offer.hHalf), offer.isOfficial, offer.isStainless};
}

// The engine reads the module sizes and the euro rate of the firm, not of this process.
class FirmScope {
public:
    explicit FirmScope(const core::OrganizationSettings &firm)
        : scope_({firm.fullModuleWidth(), firm.fullModuleLength(), firm.halfModuleWidth()}, firm.eurRate())
    {
    }

private:
    calculator::CalculatorSettings::Scope scope_;
};

} // namespace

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
    requireFinite(offer.paymentTypeAdjustmentPercent, "paymentTypeAdjustmentPercent");
    requireFinite(offer.volume, "volume");
    if (offer.discountPercent > 100)
        fail(cloud::codes::kInvalidArgument, QStringLiteral("A discount cannot be above 100 %."));
    if (offer.paymentTypeAdjustmentPercent <= -100)
        fail(cloud::codes::kInvalidArgument, QStringLiteral("A payment adjustment cannot take the whole price."));
    if (offer.quantity < 1)
        fail(cloud::codes::kInvalidArgument, QStringLiteral("An offer is for at least one tank."));
    if (offer.currency != QLatin1String("TL") && !isForeign(offer.currency))
        fail(cloud::codes::kInvalidArgument, QStringLiteral("Unknown currency."));
    if (isForeign(offer.currency)) {
        if (!offer.exchangeRate || !std::isfinite(*offer.exchangeRate) || *offer.exchangeRate <= 0)
            fail(cloud::codes::kInvalidArgument, QStringLiteral("A foreign-currency offer needs its exchange rate."));
    }
    // The VAT-inclusive figure is always the exclusive one with the firm's VAT, VAT-free offers
    // included. Both are rounded once from the exact price of one tank: the total without VAT is
    // the unit price to the cent times the quantity (half a cent a tank, with its VAT), the total
    // with VAT half a cent on its own.
    const double vatFactor = 1.0 + firm.kdvRate() / 100.0;
    const double expected = offer.priceExclVat * vatFactor;
    const double tolerance = 0.005 + 0.005 * quantityOf(offer) * vatFactor + 1e-9 * std::abs(expected);
    if (std::abs(offer.priceInclVat - expected) > tolerance)
        fail(cloud::codes::kInvalidArgument, QStringLiteral("The price with VAT does not match the price without VAT."));
}

double OfferPriceCheck::paymentAdjustmentPercent(const QString &label, const core::OrganizationSettings &firm)
{
    return core::PaymentTypeConfig::adjustmentForLabel(firm.paymentTypes(), label);
}

void OfferPriceCheck::deriveTankFigures(Offer &offer, const core::OrganizationSettings &firm)
{
    const std::optional<calculator::TankParametersModel> tank = tankOf(offer);
    if (!tank)
        fail(cloud::codes::kInvalidArgument, QStringLiteral("An offer is made for a tank of whole and half modules."));
    const FirmScope scope(firm);
    const double volume = calculator::BomCalculatorService(*tank, firm.thicknessRules()).volumeM3();
    if (!(std::abs(offer.volume - volume) <= kVolumeTolerance))
        fail(cloud::codes::kInvalidArgument, QStringLiteral("The offer's volume is not its tank's."));
    // The reports tell stainless from galvanised tanks by the flag and the printed material:
    // a galvanised tank may not read as stainless.
    if (!offer.isStainless && isStainlessMaterial(false, offer.material))
        fail(cloud::codes::kInvalidArgument, QStringLiteral("The offer's material is not its tank's."));
    offer.volume = volume;
    offer.thicknessSnapshot = calculator::ThicknessRulesResolver::resolve(tank->hFull, tank->hHalf, offer.isOfficial, offer.isStainless,
                                                                         firm.thicknessRules(), volume);
}

double OfferPriceCheck::staffUnitFloorTl(const Offer &offer, const core::OrganizationSettings &firm)
{
    const std::optional<calculator::TankParametersModel> priced = tankOf(offer);
    const calculator::TankValidator validator;
    if (!priced || !validator.validate(*priced, QStringLiteral("en")).isEmpty() || validator.hasHeightAreaError(*priced))
        fail(cloud::codes::kInvalidArgument, QStringLiteral("The offer's tank has no price that can be worked out."));
    const calculator::TankParametersModel &tank = *priced;

    const FirmScope scope(firm);
    const calculator::BomCalculatorService service(tank, firm.thicknessRules(), firm.priceParams());
    const double usd = core::ExchangeRateRounding::round(firm.usdRate());
    const double eur = core::ExchangeRateRounding::round(firm.eurRate());
    const double totalTl = service.totalCostTl(usd);
    const BomUnitPriceParameters &prices = firm.priceParams();
    double excludedTl = 0.0;
    if (offer.isShippingExcluded) {
        excludedTl += calculator::ConfiguratorPricing::shippingCostTl(tank, prices.transport().toTl(usd, eur),
                                                                      prices.transportBase().toTl(usd, eur));
    }
    if (offer.isAssemblyExcluded) {
        excludedTl += calculator::ConfiguratorPricing::assemblyCostTl(service.wallModuleCount(), service.volumeM3(),
                                                                      prices.montage().toTl(usd, eur), prices.montageBonus().toTl(usd, eur));
    }
    const calculator::VolumePricingPolicy policy = calculator::VolumePricingPolicyResolver::resolve(firm.volumePricingTiers(), service.volumeM3());
    // As the price adjustment page has it: the margin is earned on the full total, an excluded
    // service is taken off at cost, and the payment adjustment applies to what is left.
    const double costTl = totalTl - excludedTl;
    const double paymentPercent = paymentAdjustmentPercent(offer.paymentType, firm);
    const double baseTl = (totalTl * (1.0 + policy.marginPercent / 100.0) - excludedTl) * (1.0 + paymentPercent / 100.0);
    return StaffPriceFloor::staffFloorTl(baseTl, costTl, policy.maxDiscountPercent);
}

double OfferPriceCheck::unitPriceTl(const Offer &offer, const core::OrganizationSettings &firm)
{
    return offer.priceExclVat / quantityOf(offer) * firmRate(offer.currency, firm);
}

bool OfferPriceCheck::reachesFloor(const Offer &offer, const core::OrganizationSettings &firm, double unitPriceTl, double floorTl)
{
    // A cent of the offer's currency: what rounding a price that sits on the floor may take off.
    const double toleranceTl = 0.01 * firmRate(offer.currency, firm);
    return std::isfinite(unitPriceTl) && unitPriceTl + toleranceTl >= floorTl;
}

} // namespace features::offers
