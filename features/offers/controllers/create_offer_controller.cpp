/*
 * Turns the global configurator's state and the form's details into an offer and stores it through
 * the offer repository. buildOffer assembles and checks without storing; ordinary saves, saves
 * with a discount request and revision saves then meet in persistOffer. What follows a save works
 * with the offer the repository returned, because its number may differ from the one built. Steps
 * that belong to other screens run through optional hooks, and a page destroyed during a wait ends
 * the action before the next step. The configurator's exclusion flags are cleared after a save has
 * succeeded, so an offer must be built before that.
 */
#include "features/offers/controllers/create_offer_controller.h"
#include "features/features_namespace.h"

#include "core/localization/label_translation.h"
#include "core/startup/app_repository_registry.h"
#include "core/stores/app_settings.h"
#include "core/utils/app_clock.h"
#include "core/utils/caught.h"
#include "core/utils/exchange_rate_rounding.h"
#include "core/utils/money_rounding.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/calculator/controllers/tank_configurator_controller.h"
#include "features/calculator/domain/thickness_rules_resolver.h"
#include "features/offers/controllers/offer_price_adjustment_snapshot.h"
#include "features/offers/repositories/offer_repository.h"
#include "features/offers/domain/record_access_policy.h"
#include "features/offers/utils/offer_money.h"
#include "features/offers/utils/offer_revision_factory.h"
#include "features/offers/utils/offer_staff_price_floor.h"
#include "features/offers/domain/offer_visibility.h"
#include "features/offers/domain/revision_offer_write_guard.h"

#include <QDebug>
#include <QPointer>
#include <QWidget>

#include <cmath>
#include "core/startup/hook_audit.h"

namespace features::offers {

namespace {

// A function-local static is made on first use, so the hooks can be reached during static
// initialisation whatever order the source files are initialised in.
CreateOfferController::Hooks &hookStorage()
{
    static CreateOfferController::Hooks hooks;
    return hooks;
}

// The lambda looks the hooks up when it runs, not when it is registered, so it reports those
// installed by then. A hook added to the struct needs its own line here to be named.
const core::HookAudit::Registration createOfferHooksAudit("CreateOfferController::Hooks", [](core::HookAudit::Sheet &sheet) {
    const CreateOfferController::Hooks &hooks = hookStorage();
    sheet.coversStruct<CreateOfferController::Hooks>();
    sheet.hook("generatePdfAndArchive", hooks.generatePdfAndArchive);
    sheet.hook("previewOfferPdf", hooks.previewOfferPdf);
    sheet.hook("openOfferDetailAfterCreation", hooks.openOfferDetailAfterCreation);
    sheet.hook("discountRequests", hooks.discountRequests);
});

OfferRepository &offerRepository()
{
    return core::AppRepositoryRegistry::offerRepository();
}

std::optional<auth::AppUser> signedInUser()
{
    return auth::AuthController::instance().currentUser();
}

// A context that was given and has since been destroyed ends the action; none given (a caller
// without a page) never does.
bool contextGone(const QPointer<QWidget> &context, bool hadContext)
{
    // A QPointer is null both when no widget was given and after its widget was destroyed. The
    // flag, taken before the first wait, tells the two apart.
    return hadContext && context.isNull();
}

} // namespace

// Replaces the whole set: a hook left empty in the argument is uninstalled. To change one and keep
// the others, assign through hooks().
void CreateOfferController::setHooks(Hooks hooks)
{
    hookStorage() = std::move(hooks);
}

CreateOfferController::Hooks &CreateOfferController::hooks()
{
    return hookStorage();
}

CreateOfferController::CreateOfferController(double unitPriceExclVatTl, QList<Offer> existingOffers)
    : unitPriceExclVatTl_(unitPriceExclVatTl)
    , pricedInCurrency_(calculator::tankConfigController().displayCurrency())
    , existingOffers_(std::move(existingOffers))
{
}

QCoro::Task<void> CreateOfferController::loadCustomerSuggestions()
{
    // Assigned once the read has succeeded, so a failure leaves the list as it was before the
    // call.
    existingOffers_ = co_await offerRepository().getOffers(signedInUser());
}

qint64 CreateOfferController::readQuantity(const QString &text)
{
    // Only text that cannot be read as a whole number falls back to 1: "" and "2.5" give 1, while
    // " 3 " gives 3 and "0" gives 0. The range is not judged here.
    bool ok = false;
    const qint64 quantity = text.trimmed().toLongLong(&ok);
    return ok ? quantity : 1;
}

QString CreateOfferController::readOfferNumber(const QString &text, const QString &generatedNumber)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? generatedNumber : trimmed;
}

QString CreateOfferController::initialCurrency()
{
    return calculator::tankConfigController().displayCurrency();
}

QString CreateOfferController::initialPaymentType()
{
    const QString configured = calculator::tankConfigController().paymentType();
    if (!configured.isEmpty())
        return configured;
    const QList<core::PaymentTypeConfig> types = core::AppSettings::instance().paymentTypes();
    return types.isEmpty() ? QString() : types.first().label();
}

// Text made only of spaces counts as empty, as it does in validateCustomerTitle; buildOffer would
// trim it down to nothing.
std::optional<QString> CreateOfferController::validateCity(const QString &text)
{
    if (!text.trimmed().isEmpty())
        return std::nullopt;
    return QStringLiteral("create_offer_city_required");
}

std::optional<QString> CreateOfferController::validateCustomerTitle(const QString &text)
{
    if (!text.trimmed().isEmpty())
        return std::nullopt;
    return QStringLiteral("create_offer_customer_title_required");
}

QString CreateOfferController::offerMaterialLabel(bool isStainless)
{
    return core::LabelTranslation::translate(isStainless ? QStringLiteral("pdf_material_stainless_sac")
                                                         : QStringLiteral("pdf_material_galvanized_sac"));
}

double CreateOfferController::priceExclVatForCurrency(const QString &currency) const
{
    // Any other code, an unknown one included, gets the lira price unconverted. At a rate of 40, a
    // unit price of 100000 lira becomes 2500 in the foreign currency.
    if (currency != QLatin1String("USD") && currency != QLatin1String("EUR"))
        return unitPriceExclVatTl_;
    // A rate that is not a number fails the comparison below as well, so it gives 0 just as a zero
    // or negative rate does.
    const double rate = OfferPriceAdjustmentSnapshot::rateFor(currency);
    // A rate of 0 has no meaningful price; the staff floor and the form keep this from being
    // stored, and an infinite price is never written.
    return rate > 0 ? unitPriceExclVatTl_ / rate : 0.0;
}

// Reads the configurator and the settings as they stand during the call, with no wait in between,
// so the figures of one offer belong to the same moment. The checks at the end throw, so a caller
// that gets an offer back has one that passed them.
Offer CreateOfferController::buildOffer(const CreateOfferParams &params) const
{
    const auto &c = calculator::tankConfigController();
    const core::AppSettings &settings = core::AppSettings::instance();
    const OfferMoney::Prices prices =
        OfferMoney::pricesFor(priceExclVatForCurrency(params.currency), params.quantity, settings.kdvRate());

    Offer offer;
    // The number doubles as the document id, which is why an offer whose number is taken gets a
    // new id along with its new number.
    offer.id = params.offerNumber;
    offer.offerNumber = params.offerNumber;
    offer.customerTitle = params.customerTitle.trimmed();
    offer.city = params.city.trimmed();
    offer.contactName = params.contactName.trimmed();
    offer.contactPhone = params.contactPhone.trimmed();
    offer.currency = params.currency;
    offer.isVatFree = params.isVatFree;
    offer.priceExclVat = prices.priceExclVat;
    // The VAT-inclusive figure is kept for VAT-free offers too: documents decide what to show.
    offer.priceInclVat = prices.priceInclVat;
    // The clock counts microseconds and QDateTime takes milliseconds: 1700000000123456 becomes
    // 1700000000123, the rest being cut off.
    offer.date = QDateTime::fromMSecsSinceEpoch(core::AppClock::instance().nowMicroseconds() / 1000);
    offer.aFull = c.aFull();
    offer.bFull = c.bFull();
    offer.hFull = c.hFull();
    offer.aHalf = c.aHalf() ? 1 : 0;
    offer.bHalf = c.bHalf() ? 1 : 0;
    offer.hHalf = c.hHalf() ? 1 : 0;
    offer.isStainless = c.isStainless();
    offer.isOfficial = c.isOfficial();
    offer.hasModuleConfiguration = true;
    offer.volume = c.volumeM3();
    offer.material = offerMaterialLabel(c.isStainless());
    // Resolved from the rules in force now and kept in the offer itself. The half step of the
    // height goes in as 0 or 1, the same form as in hHalf above.
    offer.thicknessSnapshot = calculator::ThicknessRulesResolver::resolve(
        c.hFull(), c.hHalf() ? 1 : 0, c.isOfficial(), c.isStainless(), settings.thicknessRules(), c.volumeM3());
    offer.createdByUserId = OfferOwnerIdentity::currentOwnerId(signedInUser());
    offer.quantity = params.quantity;
    offer.isShippingExcluded = c.isShippingExcluded();
    offer.isAssemblyExcluded = c.isAssemblyExcluded();
    offer.specialNotes = params.specialNotes.trimmed();
    offer.paymentType = params.paymentType;
    offer.paymentTypeAdjustmentPercent = c.paymentTypeAdjustmentPercent();
    // This is the same rateFor figure the price was divided by, rounded for storage. A lira offer
    // keeps the field's default.
    if (params.currency == QLatin1String("USD") || params.currency == QLatin1String("EUR"))
        offer.exchangeRate = core::ExchangeRateRounding::round(OfferPriceAdjustmentSnapshot::rateFor(params.currency));
    // The form may have switched the display currency since the price was set: the manual price
    // and the amounts are read in the currency they were typed in.
    const auto discount = OfferPriceAdjustmentSnapshot::captureDiscount(params.currency, pricedInCurrency_);
    offer.discountAmountInclVat = discount.amountInclVat;
    offer.discountPercent = discount.percent;
    const auto margin = OfferPriceAdjustmentSnapshot::captureMargin(params.currency, pricedInCurrency_);
    offer.additionalAmountInclVat = margin.amountInclVat;
    offer.additionalMarginPercent = margin.percent;
    // Every build starts as an ordinary first offer, even for a revision;
    // decorateRevisionOfferDraft turns it into one afterwards.
    offer.isRevision = false;
    offer.revisionNumber = 1;
    offer.revisionOperationalCostInclVat = 0.0;
    offer.visibleToUserIds = {};
    // Finiteness comes before the floor, because a comparison with NaN is false whichever way it
    // is written and a floor test would then mean nothing.
    OfferMoney::assertFinite(offer);
    // Judges the lira unit price before any conversion; persistOffer judges the finished offer
    // once more.
    OfferStaffPriceFloor::assertUnitPriceAllowed(unitPriceExclVatTl_);
    return offer;
}

// The one way to createOffer in this class. It leaves the exclusion flags alone: its callers clear
// them after it returns. The checks are repeated because the public save methods accept any offer,
// not just one fresh from buildOffer.
QCoro::Task<Offer> CreateOfferController::persistOffer(Offer offer, OfferCreation creation)
{
    // Judged here too, so the screen's own message comes without a round trip; the back end
    // judges the price again with the firm's figures before it stores anything.
    OfferMoney::assertFinite(offer);
    OfferStaffPriceFloor::assertOfferAllowed(offer);
    const Offer stored = co_await offerRepository().createOffer(std::move(offer), std::move(creation));
    co_return stored;
}

QCoro::Task<Offer> CreateOfferController::persistOfferOnly(Offer offer)
{
    // A failed save throws past the reset below, so the user's exclusions are still set for
    // another try.
    const Offer stored = co_await persistOffer(std::move(offer), OfferCreation{});
    resetExclusionFlags();
    co_return stored;
}

QCoro::Task<Offer> CreateOfferController::persistOfferWithDiscountRequest(Offer offer, QString requestId)
{
    OfferCreation creation;
    // Copied, not moved, because the id is needed again below if the save fails.
    creation.discountRequestId = requestId;
    // The failure is taken as a value because C++ does not allow co_await inside a catch handler,
    // and the withdrawal below has to be awaited.
    const core::Caught<Offer> saved = co_await core::caught(persistOffer(std::move(offer), std::move(creation)));
    if (!saved.error) {
        resetExclusionFlags();
        co_return *saved.value;
    }
    if (const auto &requests = hooks().discountRequests) {
        // A failure to cancel is only logged, so that the caller receives the error of the save,
        // which is the one that matters to the user.
        const core::Caught<void> cancelled = co_await core::caught(requests->cancelDiscountRequest(requestId));
        if (cancelled.error)
            qDebug().noquote() << "Discount request cancel failed after offer save failure:" << requestId;
    }
    std::rethrow_exception(saved.error);
}

// The request is stored before the offer, so every way out between the two has to withdraw it:
// here when the form is gone, in persistOfferWithDiscountRequest when the save fails.
QCoro::Task<bool> CreateOfferController::createOfferWithDiscountRequest(Offer offer, QWidget *context)
{
    const std::optional<auth::AppUser> user = signedInUser();
    if (!user || !canCreateWithDiscountRequest(user))
        co_return false;
    const bool hadContext = context != nullptr;
    QPointer<QWidget> page(context);
    // Holding a shared pointer keeps the implementation alive while the sheet is open, even if
    // setHooks replaces it meanwhile. It is not null, since canCreateWithDiscountRequest has just
    // checked it.
    const std::shared_ptr<OfferCreationDiscountRequests> requests = hooks().discountRequests;
    const std::optional<QString> requestId = co_await requests->createRequestForOffer(context, offer, *user);
    if (!requestId)
        co_return false;
    if (contextGone(page, hadContext)) {
        // The form went away while the sheet was open: its offer is not stored, so the request
        // that names it must not stay either.
        const core::Caught<void> cancelled = co_await core::caught(requests->cancelDiscountRequest(*requestId));
        if (cancelled.error)
            qDebug().noquote() << "Discount request cancel failed after the form closed:" << *requestId;
        co_return false;
    }
    // A failed save leaves here as an exception, not as false.
    const Offer stored = co_await persistOfferWithDiscountRequest(offer, *requestId);
    // The offer is stored by now, so a form that has gone still counts as success and only the
    // navigation is dropped.
    if (contextGone(page, hadContext))
        co_return true;
    if (const auto &navigate = hooks().openOfferDetailAfterCreation)
        co_await navigate(page.data(), stored);
    co_return true;
}

QCoro::Task<void> CreateOfferController::generateOffer(Offer offer, QWidget *context)
{
    const bool hadContext = context != nullptr;
    // The raw pointer may dangle after a wait, while the QPointer turns null. From here on the
    // widget is reached through page alone.
    QPointer<QWidget> page(context);
    const Offer stored = co_await persistOfferOnly(std::move(offer));
    if (contextGone(page, hadContext))
        co_return;
    // With the PDF step installed the navigation hook is not called, because that step brings up
    // the new offer's detail page itself.
    if (const auto &pdf = hooks().generatePdfAndArchive) {
        co_await pdf(page.data(), stored);
        co_return;
    }
    if (const auto &navigate = hooks().openOfferDetailAfterCreation)
        co_await navigate(page.data(), stored);
}

// The configurator is shared by all offers; without this the next one would start with the
// exclusions of the last.
void CreateOfferController::resetExclusionFlags()
{
    auto &c = calculator::tankConfigController();
    c.setIsShippingExcluded(false);
    c.setIsAssemblyExcluded(false);
}

bool CreateOfferController::canPreviewOfferPdf()
{
    return static_cast<bool>(hooks().previewOfferPdf);
}

bool CreateOfferController::canCreateWithDiscountRequest(const std::optional<auth::AppUser> &user)
{
    const auto &requests = hooks().discountRequests;
    // Evaluated left to right, so neither a missing hook nor a missing user is dereferenced.
    return requests && user && requests->canOpenDuringCreation(*user);
}

QCoro::Task<void> CreateOfferController::previewOfferPdf(Offer offer, QWidget *context)
{
    // Without the hook the task finishes and nothing is shown.
    if (const auto &preview = hooks().previewOfferPdf)
        co_await preview(context, std::move(offer));
}

// ---- revision offers ----------------------------------------------------------------------------

QCoro::Task<Offer> CreateOfferController::saveRevisionOfferFromContext(RevisionOfferContext context)
{
    const QString configuredPayment = calculator::tankConfigController().paymentType();
    // The customer's details come from the order, the VAT exemption and notes from the parent
    // offer, and the currency from the configurator. The number is the one the context gives, not
    // a generated one.
    CreateOfferParams params;
    params.offerNumber = context.revisionOfferNumber();
    params.customerTitle = context.order.customerTitle;
    params.city = context.order.city;
    params.contactName = context.order.contactName;
    params.contactPhone = context.order.contactPhone;
    params.currency = calculator::tankConfigController().displayCurrency();
    params.isVatFree = context.parentOffer.isVatFree;
    params.specialNotes = context.parentOffer.specialNotes;
    params.quantity = context.revisionQuantity();
    // A payment type set in the configurator wins; an empty one keeps the parent offer's.
    params.paymentType = configuredPayment.isEmpty() ? context.parentOffer.paymentType : configuredPayment;
    const Offer built = buildOffer(params);
    co_return co_await saveRevisionOffer(built, std::move(context));
}

Offer CreateOfferController::decorateRevisionOfferDraft(const Offer &built, const RevisionOfferContext &context)
{
    // The access list is worked out from the signed-in user, the order and the parent offer, and
    // replaces the empty one set by buildOffer.
    const QStringList grants = RecordAccessPolicy::initialRevisionOfferGrants(
        OfferOwnerIdentity::currentOwnerId(signedInUser()), context.order, context.parentOffer);
    Offer revision = OfferRevisionFactory::decorateRevisionOffer(built, context.order.id, context.parentOffer,
                                                                 context.offerRevisionNumber,
                                                                 context.revisionOfferNumber(), grants);
    if (context.operationalCostBearer == QLatin1String(RevisionOfferContext::kCustomerBearer)
        && context.operationalCostInclVat > 0) {
        // Reached only when the customer bears a cost above zero. With any other bearer, or a cost
        // of 0, both fields stay as the factory returned them.
        revision.revisionOperationalCostInclVat = core::MoneyRounding::toCents(context.operationalCostInclVat);
        revision.revisionOperationalCostBearer = context.operationalCostBearer;
    }
    return revision;
}

QCoro::Task<void> CreateOfferController::assertRevisionOfferWritable(Offer offer, RevisionOfferContext context)
{
    // An empty result, when nothing is stored under the id, goes to the guard as well. This read
    // gives an early answer; the stored offer may still change before the write, so the back end
    // checks again in createOffer.
    const std::optional<Offer> existing = co_await offerRepository().getOfferById(offer.id);
    RevisionOfferWriteGuard::assertCompatible(existing, context.groupedOrderIds, context.order.id);
}

QCoro::Task<Offer> CreateOfferController::saveRevisionOffer(Offer built, RevisionOfferContext context)
{
    // Decorated first, so that the check looks up the id of the very offer that is then stored.
    const Offer offer = decorateRevisionOfferDraft(built, context);
    co_await assertRevisionOfferWritable(offer, context);
    OfferCreation creation;
    // Names the orders whose revision offer this one may replace besides its own; ordinary saves
    // leave the list empty.
    creation.groupedOrderIds = context.groupedOrderIds;
    const Offer stored = co_await persistOffer(offer, std::move(creation));
    resetExclusionFlags();
    co_return stored;
}

} // namespace features::offers
