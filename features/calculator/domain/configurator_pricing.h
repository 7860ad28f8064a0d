#pragma once

#include "features/calculator/domain/configurator_price_inputs.h"
#include "features/calculator/domain/staff_price_limits.h"
#include "features/calculator/domain/tank_parameters_model.h"
#include "features/features_namespace.h"

#include <optional>

namespace features::calculator {

// The configurator's price chain: cost, selling price, display prices and the limits for staff.
// Pure functions of their inputs, so the controller and the price-adjustment screen compute the
// same figures and tests can check them without any state.
class ConfiguratorPricing {
public:
    // Transport: (K x P + A x B) units at the transport price plus the fixed transport addition,
    // where P is the perimeter in modules truncated to a whole number.
    static double shippingCostTl(const TankParametersModel &tank, double transportTl,
                                 double transportBaseTl);
    // Assembly: the per-module price and premium for every wall module plus 10 lira per m3.
    static double assemblyCostTl(double wallModuleCount, double volumeM3, double montageTl,
                                 double montageBonusTl);

    // A user's amount in the display currency with VAT, as lira without VAT.
    static double netTl(double amountInclVat, const ConfiguratorPriceInputs &in);

    static double totalCostTl(const ConfiguratorPriceInputs &in);
    static double finalPriceTl(const ConfiguratorPriceInputs &in);

    // `finalPriceTl` in the display currency, without and with VAT. Nothing when the display
    // currency's rate is 0 or less: there is no meaningful figure to show then.
    static std::optional<double> displayPriceExclVat(double finalPriceTl,
                                                     const ConfiguratorPriceInputs &in);
    static std::optional<double> displayPriceInclVat(double finalPriceTl,
                                                     const ConfiguratorPriceInputs &in);

    // The staff limits for the calling screen's own exclusion choices (the adjustment cells of
    // `in` other than the payment adjustment play no part). Nothing when the display currency's
    // rate is 0 or less.
    static std::optional<StaffPriceLimits> staffLimits(const ConfiguratorPriceInputs &in,
                                                       bool isAssemblyExcluded,
                                                       bool isShippingExcluded);

    // Whether a manual price or discount amount typed by the user may be accepted. No number and
    // negative numbers never pass; managers pass everything else; anyone else needs limits.
    static bool isManualPriceValid(std::optional<double> price, bool isManager,
                                   const std::optional<StaffPriceLimits> &limits);
    static bool isDiscountAmountValid(std::optional<double> amount, bool isManager,
                                      const std::optional<StaffPriceLimits> &limits);

private:
    // The display currency's rate: 1 for lira, nothing when a foreign rate is not positive.
    static std::optional<double> displayRate(const ConfiguratorPriceInputs &in);
};

} // namespace features::calculator
