#pragma once

#include "features/features_namespace.h"


namespace features::calculator {

// The price-adjustment page's values that the shared picture is priced with. Each field mirrors
// the configurator controller's cell of the same name; the payment type itself is not among them.
struct ConfiguratorSharePricingOverlay {
    double discountPercent = 0;
    double discountAmountInclVat = 0;
    double additionalMarginPercent = 0;
    double additionalAmountInclVat = 0;
    double manualPriceInclVat = 0;
    bool isShippingExcluded = false;
    bool isAssemblyExcluded = false;
    double paymentTypeAdjustmentPercent = 0;

    friend bool operator==(const ConfiguratorSharePricingOverlay &, const ConfiguratorSharePricingOverlay &) = default;
};

} // namespace features::calculator
