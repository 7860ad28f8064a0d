#pragma once

#include "features/features_namespace.h"

#include <QString>

namespace features::calculator {

// Everything the configurator's price depends on, gathered by the controller so that the price
// chain itself is a pure function. Money is lira without VAT unless a name says otherwise.
struct ConfiguratorPriceInputs {
    // Full bill-of-materials cost at the rounded dollar rate.
    double bomCostTl = 0.0;
    double shippingCostTl = 0.0;
    double assemblyCostTl = 0.0;
    // The footprint is too small for the height: such a tank has no price.
    bool hasHeightAreaError = false;

    double marginPercent = 0.0;
    double maxDiscountPercent = 0.0;
    double vatPercent = 0.0;
    bool isManager = false;

    // "TL", "USD" or "EUR", and the two rates rounded to two decimals.
    QString displayCurrency;
    double usdRate = 0.0;
    double eurRate = 0.0;

    double discountPercent = 0.0;
    double discountAmountInclVat = 0.0;
    double additionalMarginPercent = 0.0;
    double additionalAmountInclVat = 0.0;
    double manualPriceInclVat = 0.0;
    double paymentTypeAdjustmentPercent = 0.0;
    bool isShippingExcluded = false;
    bool isAssemblyExcluded = false;
};

} // namespace features::calculator
