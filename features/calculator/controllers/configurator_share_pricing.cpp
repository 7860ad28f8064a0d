/*
 * Copies the pricing values out of a configurator controller into a plain overlay and back, one by
 * one, without converting or checking them. The two functions mirror each other, so a further
 * share value has to be added to both or it is lost on the way.
 */
#include "features/calculator/controllers/configurator_share_pricing.h"

#include "features/calculator/controllers/tank_configurator_controller.h"

namespace features::calculator {

ConfiguratorSharePricingOverlay
ConfiguratorSharePricing::captureFromController(const TankConfiguratorController &controller)
{
    ConfiguratorSharePricingOverlay overlay;
    overlay.discountPercent = controller.discountPercent();
    overlay.discountAmountInclVat = controller.discountAmountInclVat();
    overlay.additionalMarginPercent = controller.additionalMarginPercent();
    overlay.additionalAmountInclVat = controller.additionalAmountInclVat();
    overlay.manualPriceInclVat = controller.manualPriceInclVat();
    overlay.isShippingExcluded = controller.isShippingExcluded();
    overlay.isAssemblyExcluded = controller.isAssemblyExcluded();
    overlay.paymentTypeAdjustmentPercent = controller.paymentTypeAdjustmentPercent();
    return overlay;
}

void ConfiguratorSharePricing::applyToController(const ConfiguratorSharePricingOverlay &overlay,
                                                 TankConfiguratorController &controller)
{
    // Between these calls the controller holds a mix: after the first, the new discount percent
    // stands beside the old manual price. Prices read before the last setter has run therefore do
    // not yet match the overlay.
    controller.setDiscountPercent(overlay.discountPercent);
    controller.setDiscountAmountInclVat(overlay.discountAmountInclVat);
    controller.setAdditionalMarginPercent(overlay.additionalMarginPercent);
    controller.setAdditionalAmountInclVat(overlay.additionalAmountInclVat);
    controller.setManualPriceInclVat(overlay.manualPriceInclVat);
    controller.setIsShippingExcluded(overlay.isShippingExcluded);
    controller.setIsAssemblyExcluded(overlay.isAssemblyExcluded);
    controller.setPaymentTypeAdjustmentPercent(overlay.paymentTypeAdjustmentPercent);
}

} // namespace features::calculator
