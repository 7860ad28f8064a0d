/*
 * Copies a stored offer into the shared configurator and settings in separate steps. Load the tank
 * first and apply the price adjustments after it, or the module setters wipe them.
 */
#include "features/offers/utils/tank_configurator_offer_loader.h"
#include "features/features_namespace.h"

#include "core/stores/app_settings.h"
#include "features/calculator/controllers/tank_configurator_controller.h"

namespace features::offers {

void TankConfiguratorOfferLoader::loadFromOffer(const Offer &offer)
{
    auto &c = calculator::tankConfigController();
    c.setAFull(static_cast<int>(offer.aFull));
    // The offer stores halves as numbers, the configurator as a flag: 1 becomes true, 0 false.
    c.setAHalf(offer.aHalf > 0);
    c.setBFull(static_cast<int>(offer.bFull));
    c.setBHalf(offer.bHalf > 0);
    c.setHFull(static_cast<int>(offer.hFull));
    c.setHHalf(offer.hHalf > 0);
    c.setIsStainless(offer.isStainless);
    c.setIsOfficial(offer.isOfficial);
    c.setIsShippingExcluded(offer.isShippingExcluded);
    c.setIsAssemblyExcluded(offer.isAssemblyExcluded);
}

void OfferPriceAdjustmentRestore::applyFromOffer(const Offer &offer)
{
    auto &c = calculator::tankConfigController();
    c.setDiscountPercent(offer.discountPercent);
    c.setDiscountAmountInclVat(offer.discountAmountInclVat);
    c.setAdditionalMarginPercent(offer.additionalMarginPercent);
    c.setAdditionalAmountInclVat(offer.additionalAmountInclVat);
    c.setPaymentType(offer.paymentType);
    c.setPaymentTypeAdjustmentPercent(offer.paymentTypeAdjustmentPercent);
    // The configurator is shared, so a manual price from earlier use could otherwise remain beside
    // the restored inputs.
    c.setManualPriceInclVat(0.0);
}

// Awaits nothing: QCoro starts a task at once, so the currency is set when the call returns.
QCoro::Task<void> RevisionOfferConfiguratorSetup::applyFromParentOffer(Offer parentOffer)
{
    core::AppSettings::instance().setDisplayCurrency(parentOffer.currency);
    co_return;
}

} // namespace features::offers
