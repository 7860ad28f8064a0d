#pragma once

#include "features/calculator/models/configurator_share_pricing_overlay.h"
#include "features/features_namespace.h"

namespace features::calculator { class TankConfiguratorController; }

namespace features::calculator {

// Moving the eight share values between an overlay and a configurator controller.
class ConfiguratorSharePricing {
public:
    static ConfiguratorSharePricingOverlay captureFromController(const TankConfiguratorController &controller);
    // Writes the eight values in the overlay's order; each write makes the prices recompute.
    static void applyToController(const ConfiguratorSharePricingOverlay &overlay,
                                  TankConfiguratorController &controller);
};

} // namespace features::calculator
