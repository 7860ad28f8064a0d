/*
 * Turns the configurator's current pricing into a change to a stored offer, saves it and then
 * completes the discount request behind the edit. A confirm enters at saveEditedOffer, which
 * checks the policy, looks up the request and builds the change, and then hands both to
 * saveUpdatedPricing. Besides the preview prices, the figures come from the shared configurator
 * and app settings at the moment the change is built, so the configurator must hold the page's
 * pricing by then. The follow-up steps sit in one process-wide slot; while it is empty, edits are
 * still saved, but no request is looked up or completed.
 */
#include "features/offers/controllers/edit_offer_controller.h"
#include "features/features_namespace.h"

#include "core/startup/app_repository_registry.h"
#include "core/stores/app_settings.h"
#include "core/utils/app_clock.h"
#include "core/utils/caught.h"
#include "core/utils/error_description.h"
#include "core/utils/exchange_rate_rounding.h"
#include "core/utils/money_rounding.h"
#include "core/utils/state_error.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/calculator/controllers/tank_configurator_controller.h"
#include "features/offers/controllers/offer_price_adjustment_snapshot.h"
#include "features/offers/controllers/offers_list_controller.h"
#include "features/offers/domain/offers_errors.h"
#include "features/offers/repositories/offer_repository.h"
#include "features/offers/domain/offer_edit_policy.h"
#include "features/offers/utils/offer_money.h"
#include "features/offers/utils/offer_staff_price_floor.h"
#include "features/offers/domain/offer_visibility.h"
#include "features/offers/utils/tank_configurator_offer_loader.h"

#include <QDebug>

#include <cmath>
#include "core/startup/hook_audit.h"

namespace features::offers {

namespace {

// A function-local static is built on first use, so the slot is ready whatever order the program's
// static objects are initialised in.
std::shared_ptr<OfferEditFollowUps> &followUpStorage()
{
    static std::shared_ptr<OfferEditFollowUps> followUps;
    return followUps;
}

const core::HookAudit::Registration editOfferFollowUpsAudit("EditOfferController", [](core::HookAudit::Sheet &sheet) {
    sheet.hook("followUps", followUpStorage());
});

// Being a coroutine, it keeps an exception from the steps in its task, where
// syncSavedOfferFollowUp can catch and log it. It does nothing for an edit without a request or
// when nobody is signed in any more.
QCoro::Task<void> runFollowUps(OfferEditFollowUps *followUps, std::optional<EditOfferDiscountRequest> request)
{
    const std::optional<auth::AppUser> user = auth::AuthController::instance().currentUser();
    if (request && user)
        co_await followUps->completeDiscountRequest(*user, *request);
}

} // namespace

void EditOfferController::setFollowUps(std::shared_ptr<OfferEditFollowUps> followUps)
{
    followUpStorage() = std::move(followUps);
}

// The pointer does not own the steps and is null until setFollowUps was called; replacing the
// steps can end the object it points to.
OfferEditFollowUps *EditOfferController::followUps()
{
    return followUpStorage().get();
}

QCoro::Task<void> EditOfferController::prepareEditSession(Offer offer)
{
    TankConfiguratorOfferLoader::loadFromOffer(offer);
    core::AppSettings::instance().setDisplayCurrency(offer.currency);
    // The price inputs come last, when the tank and the display currency are already the offer's.
    OfferPriceAdjustmentRestore::applyFromOffer(offer);
    co_return;
}

// Lira and unknown codes give no rate here, although rateFor answers 1 for them;
// buildPricingUpdate turns the missing rate into clearExchangeRate.
std::optional<double> EditOfferController::exchangeRateForCurrency(const QString &currency)
{
    if (currency != QLatin1String("USD") && currency != QLatin1String("EUR"))
        return std::nullopt;
    return core::ExchangeRateRounding::round(OfferPriceAdjustmentSnapshot::rateFor(currency));
}

Offer EditOfferController::buildUpdatedOffer(const Offer &offer, const std::optional<QString> &reason,
                                             double priceExclVat, double priceInclVat)
{
    Offer updated = offer.withUpdatedPricing(buildPricingUpdate(offer, reason, priceExclVat, priceInclVat));
    OfferMoney::assertFinite(updated);
    return updated;
}

Offer::PricingUpdate EditOfferController::buildPricingUpdate(const Offer &offer, const std::optional<QString> &reason,
                                                             double priceExclVat, double priceInclVat)
{
    const auto &c = calculator::tankConfigController();
    // The page resets its amounts whenever the display currency changes, so they are in the
    // currency the offer is saved in.
    const QString currency = c.displayCurrency();
    // This has to come before the floor check: a comparison with NaN is false, so a plain "below
    // the floor" test would not catch it. In this method priceInclVat is used for this check
    // alone.
    if (!std::isfinite(priceExclVat) || !std::isfinite(priceInclVat))
        throw OfferPriceNotFiniteException();
    // The floor is checked in lira, on one tank and before rounding to cents: 250 USD at a rate of
    // 40 is checked as 10000.
    OfferStaffPriceFloor::assertUnitPriceAllowed(priceExclVat * OfferPriceAdjustmentSnapshot::rateFor(currency));

    // The figure with VAT is made again from the rounded price without it, so that the two add up
    // on the document.
    const OfferMoney::Prices prices =
        OfferMoney::pricesFor(priceExclVat, offer.quantity, core::AppSettings::instance().kdvRate());
    // Both currencies are the same here, so typed amounts are taken over without conversion.
    const auto discount = OfferPriceAdjustmentSnapshot::captureDiscount(currency, currency);
    const auto margin = OfferPriceAdjustmentSnapshot::captureMargin(currency, currency);

    Offer::PricingUpdate update;
    update.currency = currency;
    update.exchangeRate = exchangeRateForCurrency(currency);
    // Set exactly when there is no rate, so an offer moved from USD to lira says outright that its
    // old rate goes.
    update.clearExchangeRate = !update.exchangeRate.has_value();
    update.priceExclVat = prices.priceExclVat;
    update.priceInclVat = prices.priceInclVat;
    update.isShippingExcluded = c.isShippingExcluded();
    update.isAssemblyExcluded = c.isAssemblyExcluded();
    update.paymentType = c.paymentType();
    update.paymentTypeAdjustmentPercent = c.paymentTypeAdjustmentPercent();
    update.discountAmountInclVat = discount.amountInclVat;
    update.discountPercent = discount.percent;
    update.additionalAmountInclVat = margin.amountInclVat;
    update.additionalMarginPercent = margin.percent;
    // This cost belongs to the offer, not to the configurator, so it is still in the offer's old
    // currency and is moved at the configurator's current rates. Conversion can leave fractions of
    // a cent, hence the rounding.
    update.revisionOperationalCostInclVat = core::MoneyRounding::toCents(OfferPriceAdjustmentSnapshot::convertInclVatAmount(
        offer.currency, currency, offer.revisionOperationalCostInclVat));
    // The clock counts microseconds and Qt takes milliseconds.
    update.lastEditedAt = QDateTime::fromMSecsSinceEpoch(core::AppClock::instance().nowMicroseconds() / 1000);
    update.lastEditedByUserId =
        OfferOwnerIdentity::currentOwnerId(auth::AuthController::instance().currentUser()).value_or(QString());
    update.lastEditReason = reason;
    return update;
}

QCoro::Task<Offer> EditOfferController::saveUpdatedPricing(Offer offer, Offer::PricingUpdate update,
                                                          std::optional<EditOfferDiscountRequest> request)
{
    // The merged offer serves the two checks only; the repository gets the bare change. Both
    // checks throw before anything is written.
    const Offer priced = offer.withUpdatedPricing(update);
    OfferMoney::assertFinite(priced);
    OfferStaffPriceFloor::assertOfferAllowed(priced);
    // A request raised from the offer's detail page gives the fulfilled offer a fresh number.
    const bool renumber = request && request->requestedFromExistingOfferDetail;
    const Offer stored =
        co_await core::AppRepositoryRegistry::offerRepository().updateOfferPricing(offer.id, std::move(update), renumber);
    // The list gets the offer as the repository returned it, not the local merge, which lacks a
    // fresh number and whatever others changed meanwhile.
    OffersListController::instance().replaceOffer(stored);
    co_await syncSavedOfferFollowUp(std::move(request));
    co_return stored;
}

// Runs after the write, so nothing here may fail the save.
QCoro::Task<void> EditOfferController::syncSavedOfferFollowUp(std::optional<EditOfferDiscountRequest> request)
{
    OfferEditFollowUps *steps = followUps();
    if (!steps)
        co_return;
    // The offer is saved: a failing follow-up is logged and the edit still counts as done.
    const core::Caught<void> outcome = co_await core::caught(runFollowUps(steps, std::move(request)));
    if (outcome.error)
        qDebug().noquote() << QStringLiteral("Offer follow-up sync failed after save: ") + core::describeError(outcome.error);
}

QCoro::Task<Offer> EditOfferController::saveEditedOffer(EditOfferContext context, double previewExclVat,
                                                       double previewInclVat)
{
    // The detail screen offers the edit only under this policy; the save asks again, short of the
    // active-order condition: which orders name the offer is the detail screen's to know (its order
    // links), not this controller's.
    if (!OfferEditPolicy::canEditOfferPricing(context.offer, auth::AuthController::instance().currentUser()))
        throw core::StateError(QStringLiteral("Offer pricing edit is not allowed for this user"));
    // The lookup runs before the write, so its failure ends the edit with nothing stored, unlike a
    // failure to complete the request later. If the request is not found, the price is saved as a
    // plain edit: the offer keeps its number and nothing is completed.
    std::optional<EditOfferDiscountRequest> request;
    if (context.discountRequestId) {
        if (OfferEditFollowUps *steps = followUps())
            request = co_await steps->getDiscountRequest(*context.discountRequestId);
    }
    Offer::PricingUpdate update = buildPricingUpdate(context.offer, context.discountRequestReason, previewExclVat, previewInclVat);
    const Offer stored = co_await saveUpdatedPricing(context.offer, std::move(update), std::move(request));
    co_return stored;
}

} // namespace features::offers
