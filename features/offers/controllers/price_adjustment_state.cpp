/*
 * Turns the priced tank in the configurator into one sale price by letting the user try a
 * discount, an extra margin or a fixed manual price, all held apart from the configurator until
 * they are handed over. The constructor copies the configurator's pricing fields, the input
 * handlers change those copies, and applyTempPricingToConfigurator writes them back. Activating a
 * positive adjustment clears its rivals, since the page works with one at a time. Prices are
 * worked out afresh on request from the bound cost total, the settings and the stored fields, so a
 * `changed` signal is enough to redraw. Staff are held to a minimum price, while managers may go
 * below cost and get a warning. closePage ends the session and queues a reset of the configurator.
 */
#include "features/offers/controllers/price_adjustment_state.h"
#include "features/features_namespace.h"

#include "core/firebase/firebase_bootstrap.h"
#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "core/utils/locale_number_helper.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/auth/domain/user_edit_policy.h"
#include "features/calculator/controllers/tank_configurator_controller.h"
#include "features/calculator/domain/tank_validator.h"
#include "features/offers/domain/staff_price_floor.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace features::offers {

using calculator::TankConfiguratorController;
using calculator::tankConfigController;
using core::AppSettings;
using core::LabelTranslation;
using core::LocaleNumberHelper;

namespace {

// The lira figures every price of the page starts from, for one set of exclusions and one payment
// adjustment.
struct BaseFigures {
    // Cost: the full total less the excluded services.
    double costTl = 0.0;
    // List price after the payment adjustment.
    double adjustedBaseTl = 0.0;
    // List price before the payment adjustment: the full total with margin, less the excluded
    // services at cost.
    double catalogBaseTl = 0.0;
    // Carried along with the prices so that the save's floor takes all its inputs from one reading
    // of the configurator.
    double maxDiscountPercent = 0.0;
};

// The one place where cost and list price are derived. The page passes its own exclusions and
// payment adjustment, the save passes the configurator's, and both get figures from the same
// arithmetic.
BaseFigures baseFigures(const TankConfiguratorController &configurator, double bomTotalTl,
                        bool isShippingExcluded, bool isAssemblyExcluded,
                        double paymentTypeAdjustmentPercent)
{
    // An excluded service is taken off at cost: the margin was earned on the full total.
    double excluded = 0.0;
    if (isShippingExcluded)
        excluded += configurator.shippingCostTl();
    if (isAssemblyExcluded)
        excluded += configurator.assemblyCostTl();
    BaseFigures figures;
    figures.costTl = bomTotalTl - excluded;
    // With a total of 1000, a margin of 20 % and shipping of 100 excluded, this gives 1200 - 100 =
    // 1100. Taking the shipping off before the margin would give 1080 and lose margin on the
    // excluded part.
    figures.catalogBaseTl = bomTotalTl * (1.0 + configurator.marginPercent() / 100.0) - excluded;
    // The payment adjustment comes last, so it acts on what is really sold: 5 % on 1100 gives
    // 1155. A negative percent lowers the price in the same way.
    figures.adjustedBaseTl = figures.catalogBaseTl * (1.0 + paymentTypeAdjustmentPercent / 100.0);
    figures.maxDiscountPercent = configurator.maxDiscountPercent();
    return figures;
}

double bomTotalOf(const TankConfiguratorController &configurator)
{
    // The cost is converted with usdRate, while rateOf shows prices with displayUsdRate. The two
    // are separate readings and must not be swapped.
    return configurator.calculatorService().totalCostTl(configurator.usdRate());
}

QString formatTwoDecimalsOrEmpty(const QString &languageCode, double value)
{
    // Zero means "not set" for these amounts. The text must be empty then, because
    // hasActivePriceAdjustments counts any text in a field as an active adjustment.
    if (value == 0)
        return QString();
    return LocaleNumberHelper::format(languageCode, value, 2);
}

} // namespace

PriceAdjustmentState::PriceAdjustmentState(PriceAdjustmentMode mode, QObject *parent)
    : QObject(parent)
    , mode_(mode)
{
    // Bound rather than copied, unlike the fields below: the cost is read from the configurator
    // through the binding, while the adjustments are the page's own.
    bomTotalTl_.setBinding([] { return bomTotalOf(tankConfigController()); });

    const TankConfiguratorController &configurator = tankConfigController();
    // From here on the page edits its own copies. Nothing typed reaches the configurator before
    // applyTempPricingToConfigurator, so leaving without it discards the edits.
    discountPercent_ = configurator.discountPercent();
    discountAmountInclVat_ = configurator.discountAmountInclVat();
    additionalMarginPercent_ = configurator.additionalMarginPercent();
    additionalAmountInclVat_ = configurator.additionalAmountInclVat();
    manualPriceInclVat_ = configurator.manualPriceInclVat();
    isShippingExcluded_ = configurator.isShippingExcluded();
    isAssemblyExcluded_ = configurator.isAssemblyExcluded();
    paymentType_ = configurator.paymentType();
    paymentTypeAdjustmentPercent_ = configurator.paymentTypeAdjustmentPercent();

    AppSettings &settings = AppSettings::instance();
    const QList<core::PaymentTypeConfig> paymentTypes = settings.paymentTypes();
    // Without a chosen payment type the first configured one is taken, with its percent, so that
    // label and adjustment always belong together. If none is configured, both stay as read.
    if (paymentType_.isEmpty() && !paymentTypes.isEmpty()) {
        paymentType_ = paymentTypes.first().label();
        paymentTypeAdjustmentPercent_ = paymentTypes.first().adjustmentPercent();
    }

    // The language the texts are written in. It has to be set before the texts are formatted,
    // since parse later reads them by the same code.
    numberLanguageCode_ = settings.locale();
    // Written directly, not through the setters: the initial texts run no input handler.
    discountAmountText_ = formatTwoDecimalsOrEmpty(numberLanguageCode_, discountAmountInclVat_);
    amountText_ = formatTwoDecimalsOrEmpty(numberLanguageCode_, additionalAmountInclVat_);
    manualPriceText_ = formatTwoDecimalsOrEmpty(numberLanguageCode_, manualPriceInclVat_);

    // Kept in a member so that closePage can end it before the object is destroyed. The other
    // connections end with the object, their context.
    localeConnection_ = connect(&settings, &AppSettings::localeChanged, this,
                                [this] { reformatPriceAdjustmentControllerValues(AppSettings::instance().locale()); });
    connectRebuildSources();
}

PriceAdjustmentState::~PriceAdjustmentState() = default;

void PriceAdjustmentState::connectRebuildSources()
{
    // Only announces a redraw. The figures are calculated when read, so there is no cached price
    // to refresh here, and the typed amounts are left as they are.
    const auto rebuild = [this] { Q_EMIT changed(); };
    TankConfiguratorController *configurator = &tankConfigController();
    connect(configurator, &TankConfiguratorController::displayCurrencyChanged, this, rebuild);
    connect(configurator, &TankConfiguratorController::totalCostTlChanged, this, rebuild);
    connect(configurator, &TankConfiguratorController::volumeM3Changed, this, rebuild);
    connect(configurator, &TankConfiguratorController::volumePricingPolicyChanged, this, rebuild);
    connect(configurator, &TankConfiguratorController::usdRateChanged, this, rebuild);
    connect(configurator, &TankConfiguratorController::displayEurRateChanged, this, rebuild);
    AppSettings *settings = &AppSettings::instance();
    connect(settings, &AppSettings::isManagerChanged, this, rebuild);
    connect(settings, &AppSettings::volumePricingTiersChanged, this, rebuild);
    connect(settings, &AppSettings::kdvRateChanged, this, rebuild);
    // Another user can have another role, and with it other limits and error states for the very
    // same texts.
    connect(&auth::AuthController::instance(), &auth::AuthController::currentUserChanged, this, rebuild);
}

void PriceAdjustmentState::updateState()
{
    Q_EMIT changed();
}

// --- Who is asking ---------------------------------------------------------------------------

bool PriceAdjustmentState::currentUserIsManager()
{
    // The device flag is only trusted where there are no accounts to ask: anyone can switch it on
    // a device that is signed in to a tenant.
    if (!core::FirebaseBootstrap::isInitialized())
        return AppSettings::instance().isManager();
    // With accounts in use, nobody signed in counts as staff, which means the stricter price
    // limits.
    const std::optional<auth::AppUser> &user = auth::AuthController::instance().currentUser();
    return user && (auth::UserEditPolicy::isRootUser(*user) || user->isManager());
}

// --- Texts and input handlers ----------------------------------------------------------------

std::optional<double> PriceAdjustmentState::parse(const QString &text) const
{
    // Reads by the language the texts were written in, which is the settings' locale only once
    // reformatPriceAdjustmentControllerValues has run.
    return LocaleNumberHelper::tryParse(text, numberLanguageCode_);
}

double PriceAdjustmentState::parseOrZero(const QString &text) const
{
    // Unreadable text counts as 0 for the calculation. The validators call parse instead, so they
    // can still tell such text from a real 0.
    return parse(text).value_or(0.0);
}

void PriceAdjustmentState::setDiscountAmountText(const QString &text)
{
    // The text is stored before the handler runs, because the handler reads it from the member.
    // textsChanged is not sent for the field being typed in, only for other fields that get
    // cleared.
    discountAmountText_ = text;
    onDiscountAmountChanged();
}

void PriceAdjustmentState::setAmountText(const QString &text)
{
    amountText_ = text;
    onAmountChanged();
}

void PriceAdjustmentState::setManualPriceText(const QString &text)
{
    manualPriceText_ = text;
    onManualPriceChanged();
}

double PriceAdjustmentState::cappedDiscountAmount(double amount) const
{
    // An empty field needs no limit, so the base price and the minimum are not worked out for it.
    if (amount == 0)
        return 0.0;
    const QString currency = displayCurrency();
    const double v = vatFactor();
    const double baseDisplay = resolveManualBasePriceDisplay(currency);
    const double baseInclVat = baseDisplay * v;
    // A manager may discount down to a price of 0, staff only down to the minimum. With a base of
    // 1386 and a minimum of 1247.40, VAT included, staff get 138.60: a typed 200 is stored as
    // 138.60, a typed 100 as 100.
    const double cap = isManager() ? baseInclVat
                                   : baseInclVat - resolveMinAllowedInclVat(currency, baseDisplay, v);
    // The cap is negative when the minimum lies above the base price, as when cost exceeds it. It
    // is then taken as 0, so no discount is left.
    return std::min(amount, std::max(cap, 0.0));
}

void PriceAdjustmentState::onDiscountAmountChanged()
{
    // The text stays as typed, so the field can show why the stored amount is lower.
    const double stored = cappedDiscountAmount(parseOrZero(discountAmountText_));
    // What is stored is the capped amount, and the preview calculates with it.
    // isDiscountAmountValid and the manager's cost warning look at the typed text instead.
    discountAmountInclVat_ = stored;
    onDiscountAmountActivated(stored);
    updateState();
}

void PriceAdjustmentState::onAmountChanged()
{
    // No upper limit applies here, as an addition can only raise the price. Amounts that cannot be
    // calculated with are caught by isAmountValid.
    const double amount = parseOrZero(amountText_);
    additionalAmountInclVat_ = amount;
    onAdditionalAmountActivated(amount);
    updateState();
}

void PriceAdjustmentState::onManualPriceChanged()
{
    const double typed = parseOrZero(manualPriceText_);
    // The typed price is kept beside the effective one, so that a manager's cost warning can be
    // judged by what was entered.
    rawManualPriceInclVat_ = typed;
    // Has to run before the effective price is stored below, since the activation writes the raw
    // value into manualPriceInclVat_.
    if (typed > 0)
        onManualPriceActivated(typed);
    double minimum = 0.0;
    if (!isManager()) {
        const QString currency = displayCurrency();
        minimum = resolveMinAllowedInclVat(currency, resolveManualBasePriceDisplay(currency), vatFactor());
    }
    // Staff who type 1000 against a minimum of 1247.40 get 1247.40 stored, while the text and the
    // raw price stay at 1000. A typed 0 stays 0 and is not raised to the minimum, because 0 means
    // no manual price.
    manualPriceInclVat_ = typed == 0 ? 0.0 : typed < minimum ? minimum : typed;
    updateState();
}

void PriceAdjustmentState::reformatPriceAdjustmentControllerValues(const QString &code)
{
    // Nothing to convert when the language is the same. Rewriting anyway would run the handlers
    // and force what was typed into two decimals.
    if (code == numberLanguageCode_)
        return;
    // The new code must be in place before the setters run, because they parse the rewritten text
    // with numberLanguageCode_. The old code is kept to read the text as it was typed.
    const QString oldCode = std::exchange(numberLanguageCode_, code);
    bool rewritten = false;
    const auto reformat = [&](const QString &text, void (PriceAdjustmentState::*setter)(const QString &)) {
        // Text that is no number in the old language is left exactly as typed, so the user does
        // not lose it.
        const std::optional<double> value = LocaleNumberHelper::tryParse(text, oldCode);
        if (!value)
            return;
        (this->*setter)(LocaleNumberHelper::format(code, *value, 2));
        rewritten = true;
    };
    // Read each text anew: an earlier handler may have cleared a later field.
    reformat(discountAmountText_, &PriceAdjustmentState::setDiscountAmountText);
    reformat(amountText_, &PriceAdjustmentState::setAmountText);
    reformat(manualPriceText_, &PriceAdjustmentState::setManualPriceText);
    // One signal after all three fields, as the setters do not announce their own text.
    if (rewritten)
        Q_EMIT textsChanged();
    updateState();
}

// --- Activations -----------------------------------------------------------------------------

// The discount card never offers staff more than its maximum; the state holds to it as well, so
// that no caller can hand on a price under the staff floor through the percent.
double PriceAdjustmentState::allowedDiscountPercent(double value) const
{
    // The limit comes from the base price and the minimum, not from the discount now set, so
    // applying it twice gives the same result as once.
    return isManager() ? value : std::min(value, discountCardLimits().maxPercent);
}

void PriceAdjustmentState::setDiscountPercent(double value)
{
    // Stores the percent without clearing the other adjustments. onDiscountPercentActivated is the
    // entry that makes the discount the only one.
    discountPercent_ = allowedDiscountPercent(value);
    updateState();
}

void PriceAdjustmentState::setAdditionalMarginPercent(double value)
{
    additionalMarginPercent_ = value;
    updateState();
}

void PriceAdjustmentState::onDiscountPercentActivated(double value)
{
    // The steps that follow each send `changed`: a positive percent sends it four times, or five
    // when a manual price is cleared too. Listeners therefore see half-cleared states and must
    // rely only on the last one.
    discountPercent_ = allowedDiscountPercent(value);
    clearManualPriceIfNotEmpty();
    // Setting the percent to 0 leaves the other adjustments alone. Otherwise clearing this field
    // would wipe an amount entered in another.
    if (value > 0) {
        clearDiscountAmount();
        clearAdditionalMargin();
        clearAdditionalAmount();
    }
    updateState();
}

void PriceAdjustmentState::onDiscountAmountActivated(double value)
{
    discountAmountInclVat_ = value;
    clearManualPriceIfNotEmpty();
    if (value > 0) {
        // The percent and the amount both lower the price in formulaPriceTl, so leaving the
        // percent in place would discount twice.
        clearDiscountPercent();
        clearAdditionalMargin();
        clearAdditionalAmount();
    }
    updateState();
}

void PriceAdjustmentState::onAdditionalMarginActivated(double value)
{
    additionalMarginPercent_ = value;
    clearManualPriceIfNotEmpty();
    if (value > 0) {
        clearDiscountPercent();
        clearDiscountAmount();
        clearAdditionalAmount();
    }
    updateState();
}

void PriceAdjustmentState::onAdditionalAmountActivated(double value)
{
    // The text of the amount is not touched, because onAmountChanged calls this while the user is
    // typing it.
    additionalAmountInclVat_ = value;
    clearManualPriceIfNotEmpty();
    if (value > 0) {
        clearDiscountPercent();
        clearDiscountAmount();
        clearAdditionalMargin();
    }
    updateState();
}

void PriceAdjustmentState::onManualPriceActivated(double value)
{
    // The manual price handler stores the effective price after this; a typed manual price of 0
    // clears nothing.
    manualPriceInclVat_ = value;
    if (value > 0) {
        clearDiscountPercent();
        clearDiscountAmount();
        clearAdditionalMargin();
        clearAdditionalAmount();
    }
    updateState();
}

// --- Clears ----------------------------------------------------------------------------------

void PriceAdjustmentState::clearDiscountPercent()
{
    discountPercent_ = 0.0;
    updateState();
}

void PriceAdjustmentState::clearAdditionalMargin()
{
    additionalMarginPercent_ = 0.0;
    updateState();
}

void PriceAdjustmentState::clearDiscountAmount()
{
    discountAmountInclVat_ = 0.0;
    // The text is emptied directly and not through its setter, which would run the input handler
    // and clear further fields. textsChanged is sent only if there was text to remove, so the
    // input can follow.
    if (!discountAmountText_.isEmpty()) {
        discountAmountText_.clear();
        Q_EMIT textsChanged();
    }
    updateState();
}

void PriceAdjustmentState::clearAdditionalAmount()
{
    additionalAmountInclVat_ = 0.0;
    if (!amountText_.isEmpty()) {
        amountText_.clear();
        Q_EMIT textsChanged();
    }
    updateState();
}

void PriceAdjustmentState::clearManualPrice()
{
    manualPriceInclVat_ = 0.0;
    // Both prices must go. A raw price left behind would keep the manager's cost warning on and
    // count as an active adjustment.
    rawManualPriceInclVat_ = 0.0;
    if (!manualPriceText_.isEmpty()) {
        manualPriceText_.clear();
        Q_EMIT textsChanged();
    }
    updateState();
}

void PriceAdjustmentState::clearManualPriceIfNotEmpty()
{
    // Judged by the text, which also covers a manual price that is unreadable or 0.
    if (!manualPriceText_.isEmpty())
        clearManualPrice();
}

bool PriceAdjustmentState::hasActivePriceAdjustments() const
{
    // The texts are checked as well as the numbers: an unreadable entry is stored as 0 but still
    // has to be removed by a reset.
    return discountPercent_ > 0 || discountAmountInclVat_ > 0 || !discountAmountText_.isEmpty()
        || additionalMarginPercent_ > 0 || additionalAmountInclVat_ > 0 || !amountText_.isEmpty()
        || manualPriceInclVat_ > 0 || rawManualPriceInclVat_ > 0 || !manualPriceText_.isEmpty();
}

void PriceAdjustmentState::resetPriceAdjustments()
{
    // Spares listeners a run of signals when there is nothing to clear. The exclusions and the
    // payment type are not adjustments in this sense and survive a reset.
    if (!hasActivePriceAdjustments())
        return;
    clearDiscountPercent();
    clearDiscountAmount();
    clearAdditionalMargin();
    clearAdditionalAmount();
    clearManualPrice();
    updateState();
}

void PriceAdjustmentState::setOfferPriceChange(std::optional<OfferPriceChange> change)
{
    if (offerPriceChange_ == change)
        return;
    offerPriceChange_ = std::move(change);
    updateState();
}

// --- Services, payment type, currency --------------------------------------------------------

void PriceAdjustmentState::setShippingExcluded(bool excluded)
{
    isShippingExcluded_ = excluded;
    // A manual price was set for the whole scope, so it does not carry over to another one.
    // Percents and amounts stay, since they are measured against the new base price.
    clearManualPriceIfNotEmpty();
    updateState();
}

void PriceAdjustmentState::setAssemblyExcluded(bool excluded)
{
    isAssemblyExcluded_ = excluded;
    clearManualPriceIfNotEmpty();
    updateState();
}

void PriceAdjustmentState::onPaymentTypeSelected(const QString &label, double percent)
{
    // Choosing the same type again must not wipe the adjustments. The percent is compared too,
    // because a type's percent can change under the same label.
    if (label == paymentType_ && percent == paymentTypeAdjustmentPercent_)
        return;
    paymentType_ = label;
    paymentTypeAdjustmentPercent_ = percent;
    // The base price has moved, so every amount and manual price entered against the old one is
    // dropped.
    resetPriceAdjustments();
    updateState();
}

QCoro::Task<void> PriceAdjustmentState::onDisplayCurrencyChanged(QString code)
{
    // Typed amounts are in the display currency: 100 means another price after a switch. A real
    // change therefore resets them, and choosing the current currency leaves them alone.
    if (code == tankConfigController().displayCurrency())
        co_return;
    // Stored first: when the write fails the typed amounts stay, still in the currency they
    // were typed in.
    AppSettings::instance().setDisplayCurrency(code);
    resetPriceAdjustments();
    updateState();
}

// --- Saving flags ----------------------------------------------------------------------------

void PriceAdjustmentState::setSavingEditedOffer(bool saving)
{
    isSavingEditedOffer_ = saving;
    updateState();
}

void PriceAdjustmentState::setSavingRevisionOffer(bool saving)
{
    isSavingRevisionOffer_ = saving;
    updateState();
}

// --- Figures ---------------------------------------------------------------------------------

double PriceAdjustmentState::catalogBasePriceTl() const
{
    // Worked out anew on each call from the page's own exclusions and payment type, not the
    // configurator's, which may still hold the values from before the page opened.
    return baseFigures(tankConfigController(), bomTotalTl(), isShippingExcluded_, isAssemblyExcluded_,
                       paymentTypeAdjustmentPercent_)
        .catalogBaseTl;
}

double PriceAdjustmentState::adjustedBasePriceTl() const
{
    return baseFigures(tankConfigController(), bomTotalTl(), isShippingExcluded_, isAssemblyExcluded_,
                       paymentTypeAdjustmentPercent_)
        .adjustedBaseTl;
}

double PriceAdjustmentState::previewCostTl() const
{
    return baseFigures(tankConfigController(), bomTotalTl(), isShippingExcluded_, isAssemblyExcluded_,
                       paymentTypeAdjustmentPercent_)
        .costTl;
}

double PriceAdjustmentState::applyStaffCostFloor(double priceTl) const
{
    // Managers may sell below cost, and buildViewData warns them instead.
    if (isManager())
        return priceTl;
    return std::max(priceTl, previewCostTl());
}

double PriceAdjustmentState::staffPreviewFloorTl(double baseTl) const
{
    return StaffPriceFloor::staffFloorTl(baseTl, previewCostTl(), tankConfigController().maxDiscountPercent());
}

QString PriceAdjustmentState::displayCurrency() const
{
    return tankConfigController().displayCurrency();
}

double PriceAdjustmentState::rateOf(const QString &currency) const
{
    const TankConfiguratorController &configurator = tankConfigController();
    // Lira for one unit of the currency. Any code other than these two counts as lira, with rate
    // 1.
    if (currency == QLatin1StringView("USD"))
        return configurator.displayUsdRate();
    if (currency == QLatin1StringView("EUR"))
        return configurator.displayEurRate();
    return 1.0;
}

double PriceAdjustmentState::vatFactor() const
{
    // A rate of 20 gives 1.2: multiplying by it adds the VAT, dividing takes it off.
    return 1.0 + AppSettings::instance().kdvRate() / 100.0;
}

double PriceAdjustmentState::convertTlToDisplay(double tl, const QString &currency) const
{
    // At a rate of 40, 2000 lira show as 50. A rate of 0 gives a value that is not finite, which
    // isAllValid turns down.
    return tl / rateOf(currency);
}

double PriceAdjustmentState::convertDisplayAmountToTl(double amount, const QString &currency) const
{
    return amount * rateOf(currency);
}

double PriceAdjustmentState::costInDisplay(const QString &currency) const
{
    return convertTlToDisplay(previewCostTl(), currency);
}

double PriceAdjustmentState::resolveManualBasePriceDisplay(const QString &currency) const
{
    return convertTlToDisplay(adjustedBasePriceTl(), currency);
}

double PriceAdjustmentState::resolveMinAllowedInclVat(const QString &currency, double baseDisplay,
                                                      double vat) const
{
    // The cost figure has no VAT, while typed prices include it, so the factor has to be applied
    // before the two are compared.
    const double costInclVat = costInDisplay(currency) * vat;
    if (isManager())
        return costInclVat;
    const double maxDiscount = tankConfigController().maxDiscountPercent();
    // The stricter of two limits wins. With a base of 1155, a maximum discount of 10 % and a
    // factor of 1.2, the discount allows 1247.40. A cost of 900 allows 1080, so the minimum is
    // 1247.40. With a cost of 1100 it would be 1320.
    return std::max(baseDisplay * (1.0 - maxDiscount / 100.0) * vat, costInclVat);
}

// --- Preview ---------------------------------------------------------------------------------

double PriceAdjustmentState::formulaPriceTl(double discountAmountInclVat, const QString &currency) const
{
    // Amounts come off VAT first, then into lira; all four terms always take part.
    const double v = vatFactor();
    const double r = rateOf(currency);
    // Percents act on the base first and amounts are added or taken off afterwards, so an amount
    // is not scaled by a percent. At rate 1 and factor 1.2, a discount of 120 takes 100 off a base
    // of 1155, leaving 1055.
    const double price = adjustedBasePriceTl() * (1.0 + additionalMarginPercent_ / 100.0)
                           * (1.0 - discountPercent_ / 100.0)
                       - (discountAmountInclVat / v) * r + (additionalAmountInclVat_ / v) * r;
    // Only the cost is enforced here for staff. Their maximum discount is enforced earlier, when
    // the percent or the amount is stored.
    return applyStaffCostFloor(price);
}

PriceAdjustmentPreview PriceAdjustmentState::calculatePreviewPrices() const
{
    const QString currency = displayCurrency();
    const double v = vatFactor();
    const double r = rateOf(currency);

    // The typed text, not the stored price: a staff price below the minimum is not a price.
    const double typed = parseOrZero(manualPriceText_);
    // A manual price replaces the formula altogether. One that is unreadable or not allowed is
    // passed over, and the formula's price is shown instead.
    if (typed > 0 && isManualPriceValid()) {
        double exclVat = typed / v;
        double priceTl = exclVat * r;
        if (!isManager()) {
            // The floor is applied again in lira, without VAT, so that the preview keeps to the
            // same floor function as minimumUnitPriceExclVatTl.
            const double floor = staffPreviewFloorTl(adjustedBasePriceTl());
            if (priceTl < floor) {
                priceTl = floor;
                // The shown price is derived back from the raised lira price, so that all three
                // returned figures describe the same price.
                exclVat = floor / r;
            }
        }
        return {exclVat, v * exclVat, priceTl};
    }

    const double priceTl = formulaPriceTl(discountAmountInclVat_, currency);
    const double exclVat = priceTl / r;
    return {exclVat, v * exclVat, priceTl};
}

double PriceAdjustmentState::previewExclVatForDiscountAmount(const QString &currency, double amount) const
{
    // The given amount stands in for the stored one and is not capped, which lets the caller see
    // what a typed discount would do.
    return formulaPriceTl(amount, currency) / rateOf(currency);
}

QString PriceAdjustmentState::currencySymbol(const QString &currency)
{
    if (currency == QLatin1StringView("USD"))
        return QStringLiteral("$");
    if (currency == QLatin1StringView("EUR"))
        return QStringLiteral("€");
    return QStringLiteral("₺");
}

PriceAdjustmentViewData PriceAdjustmentState::buildViewData() const
{
    const QString currency = displayCurrency();
    const PriceAdjustmentPreview preview = calculatePreviewPrices();
    PriceAdjustmentViewData data;
    data.currencyCode = currency;
    data.previewExclVat = preview.exclVat;
    data.previewInclVat = preview.inclVat;
    data.currencySymbol = currencySymbol(currency);

    const TankConfiguratorController &configurator = tankConfigController();
    const bool heightAreaError = calculator::TankValidator().hasHeightAreaError(configurator.tankParams());
    // With a height and area error the total counts as 0, leaving no positive cost to compare
    // with, and the test for `cost > 0` below keeps the warning off.
    const BaseFigures figures = baseFigures(configurator, heightAreaError ? 0.0 : bomTotalTl(),
                                            isShippingExcluded_, isAssemblyExcluded_,
                                            paymentTypeAdjustmentPercent_);
    const double cost = figures.costTl / rateOf(currency);

    // A manager sees the effect of what was typed, even where a cap stored less.
    double compared = preview.exclVat;
    // Read from the text because the stored discount may be capped.
    const double typedDiscount = parseOrZero(discountAmountText_);
    // The manual price goes first because it overrides the formula in the preview as well. Its VAT
    // is taken off, as the cost it is compared with has none.
    if (rawManualPriceInclVat_ > 0)
        compared = rawManualPriceInclVat_ / vatFactor();
    else if (typedDiscount > 0)
        compared = previewExclVatForDiscountAmount(currency, typedDiscount);
    data.isBelowCost = isManager() && compared < cost && cost > 0;
    return data;
}

// --- Cards -----------------------------------------------------------------------------------

DiscountCardLimits PriceAdjustmentState::calculateDiscountCardLimits(const QString &amountText,
                                                                     const QString &currency,
                                                                     bool isBelowCost,
                                                                     bool isDiscountAmountValid,
                                                                     const QString &languageCode) const
{
    const double v = vatFactor();
    const double baseDisplay = resolveManualBasePriceDisplay(currency);
    const double baseInclVat = baseDisplay * v;
    const double minimum = resolveMinAllowedInclVat(currency, baseDisplay, v);
    const bool manager = isManager();

    DiscountCardLimits limits;
    // A manager's percent is free up to 100. For staff it is the share between base and minimum: 1
    // - 1247.40 / 1386 gives 10 %. When the cost sets the minimum, this is less than the
    // configured maximum discount.
    if (manager)
        limits.maxPercent = 100.0;
    else if (baseInclVat > 0)
        limits.maxPercent = std::clamp(1.0 - minimum / baseInclVat, 0.0, 1.0) * 100.0;
    // For a manager the minimum is the cost, so this is the room down to cost. It informs a
    // manager but binds only staff.
    const double room = baseInclVat - minimum;
    limits.maxAmountInclVat = room > 0 ? room : 0.0;

    const double typed = LocaleNumberHelper::tryParse(amountText, languageCode).value_or(0.0);
    limits.exceedsMaxAmount = !manager && typed > 0 && typed > limits.maxAmountInclVat;
    // Staff get the error for exceeding the room, managers for going below cost, and both for text
    // that cannot be used. The typed amount must be positive for the cost case, so that an empty
    // discount field does not show an error caused by another input.
    limits.showAmountError = limits.exceedsMaxAmount || (isBelowCost && typed > 0) || !isDiscountAmountValid;
    return limits;
}

ManualPriceCardLimits PriceAdjustmentState::calculateManualPriceCardLimits(const QString &currency,
                                                                           bool isBelowCost,
                                                                           const QString &languageCode,
                                                                           const QString &manualText) const
{
    const double v = vatFactor();
    const double baseDisplay = resolveManualBasePriceDisplay(currency);
    const double baseInclVat = baseDisplay * v;
    const double minimum = resolveMinAllowedInclVat(currency, baseDisplay, v);

    ManualPriceCardLimits limits;
    limits.minPriceInclVat = minimum;
    // Without a positive base price there is no meaningful share, and dividing by it is avoided.
    if (baseInclVat > 0)
        limits.maxDiscountFraction = std::clamp(1.0 - minimum / baseInclVat, 0.0, 1.0);
    const std::optional<double> typed = LocaleNumberHelper::tryParse(manualText, languageCode);
    // Compares the typed price, since the stored one has already been raised to the minimum and
    // would never be below it.
    limits.isBelowMinimum = !isManager() && typed && *typed > 0 && *typed < minimum;
    limits.showError = limits.isBelowMinimum || (isBelowCost && rawManualPriceInclVat_ > 0) || !isManualPriceValid();
    limits.comparisonText = buildManualPriceComparisonText(languageCode, typed, baseInclVat);
    limits.isManualActive = manualPriceInclVat_ > 0;
    return limits;
}

DiscountCardLimits PriceAdjustmentState::discountCardLimits() const
{
    // Goes through the whole preview to learn about the cost warning. Nothing on that path may
    // call allowedDiscountPercent, which calls back here and would recurse without end.
    return calculateDiscountCardLimits(discountAmountText_, displayCurrency(), buildViewData().isBelowCost,
                                       isDiscountAmountValid(), numberLanguageCode_);
}

ManualPriceCardLimits PriceAdjustmentState::manualPriceCardLimits() const
{
    return calculateManualPriceCardLimits(displayCurrency(), buildViewData().isBelowCost, numberLanguageCode_,
                                          manualPriceText_);
}

std::optional<QString> PriceAdjustmentState::buildManualPriceComparisonText(const QString &languageCode,
                                                                            std::optional<double> typed,
                                                                            double baseInclVat) const
{
    // Written as `!(x > 0)` so that a value that is not a number is turned away too. A price equal
    // to the base is neither discount nor margin and gets no text.
    if (!typed || !(*typed > 0) || !(baseInclVat > 0) || *typed == baseInclVat)
        return std::nullopt;
    const bool discount = *typed < baseInclVat;
    // Both directions are measured against the base price: with a base of 1200, a typed 1080 reads
    // as 10 % discount and 1320 as 10 % margin.
    const double percent = discount ? (baseInclVat - *typed) / baseInclVat * 100.0
                                    : (*typed - baseInclVat) / baseInclVat * 100.0;
    const QString formatted =
        LocaleNumberHelper::formatPercentage(LocaleNumberHelper::format(languageCode, percent, 2), languageCode);
    QString text = LabelTranslation::translate(
        discount ? QStringLiteral("manual_price_discount_applied") : QStringLiteral("manual_price_margin_applied"),
        languageCode);
    return text.replace(QStringLiteral("{percent}"), formatted);
}

std::optional<QString> PriceAdjustmentState::manualPriceErrorText(const QString &currency,
                                                                  const QString &languageCode,
                                                                  const ManualPriceCardLimits &limits) const
{
    // The message names the minimum price, so it is given only when that is the reason. Other
    // errors show through showError alone.
    if (!limits.isBelowMinimum)
        return std::nullopt;
    return LabelTranslation::translate(QStringLiteral("manual_price_min_error"), languageCode)
        .replace(QStringLiteral("{min}"), LocaleNumberHelper::format(languageCode, limits.minPriceInclVat))
        .replace(QStringLiteral("{currency}"), currency);
}

QString PriceAdjustmentState::manualPriceMinLabel(const QString &currency, const QString &languageCode,
                                                  const ManualPriceCardLimits &limits) const
{
    // Rounded to whole percents for the label: a share of 0.104 reads as 10. The price beside it
    // is the limit that is enforced.
    const QString maxPercent = LocaleNumberHelper::formatPercentage(
        QString::number(limits.maxDiscountFraction * 100.0, 'f', 0), languageCode);
    return LabelTranslation::translate(QStringLiteral("min_allowed_dynamic_format"), languageCode)
        .replace(QStringLiteral("{max}"), maxPercent)
        .replace(QStringLiteral("{minPrice}"), LocaleNumberHelper::format(languageCode, limits.minPriceInclVat))
        .replace(QStringLiteral("{currency}"), currency);
}

// --- Validation ------------------------------------------------------------------------------

bool PriceAdjustmentState::isComputableAmount(double amount) const
{
    // Digits alone can spell a number that overflows once it is converted; no price is made of
    // it, for managers neither.
    return amount >= 0 && std::isfinite(amount * rateOf(displayCurrency()));
}

bool PriceAdjustmentState::isDiscountAmountValid() const
{
    if (discountAmountText_.isEmpty())
        return true;
    // Checks the text, because the stored amount is already capped. With a room of 138.60, a typed
    // 200 is invalid for staff although 138.60 is stored.
    const std::optional<double> amount = parse(discountAmountText_);
    if (!amount || !isComputableAmount(*amount))
        return false;
    if (isManager())
        return true;
    const QString currency = displayCurrency();
    const double v = vatFactor();
    const double baseDisplay = resolveManualBasePriceDisplay(currency);
    const double room = baseDisplay * v - resolveMinAllowedInclVat(currency, baseDisplay, v);
    // Without room only a discount of 0 passes. The same rule gives the discount card its maximum
    // amount.
    return *amount <= (room > 0 ? room : 0.0);
}

bool PriceAdjustmentState::isAmountValid() const
{
    if (amountText_.isEmpty())
        return true;
    const std::optional<double> amount = parse(amountText_);
    // Has no limit by role, unlike the discount and the manual price.
    return amount && isComputableAmount(*amount);
}

bool PriceAdjustmentState::isManualPriceValid() const
{
    if (manualPriceText_.isEmpty())
        return true;
    const std::optional<double> price = parse(manualPriceText_);
    if (!price || !isComputableAmount(*price))
        return false;
    if (isManager())
        return true;
    const QString currency = displayCurrency();
    // Exactly the minimum is allowed. An empty text has passed above, as it means that no manual
    // price is wanted.
    return *price >= resolveMinAllowedInclVat(currency, resolveManualBasePriceDisplay(currency), vatFactor());
}

bool PriceAdjustmentState::isAllValid() const
{
    // The inputs are checked first, because the preview treats unreadable text as 0 and would look
    // valid without them.
    if (!isDiscountAmountValid() || !isAmountValid() || !isManualPriceValid())
        return false;
    // Valid amounts can still sum to a price that is not a number (a rate of 0 among them).
    const PriceAdjustmentPreview preview = calculatePreviewPrices();
    return std::isfinite(preview.exclVat) && std::isfinite(preview.inclVat) && std::isfinite(preview.finalPriceTl);
}

// --- Hand-over and end -----------------------------------------------------------------------

void PriceAdjustmentState::applyTempPricingToConfigurator() const
{
    TankConfiguratorController &configurator = tankConfigController();
    // Hands over the effective values: a capped discount and a manual price raised to the minimum,
    // not the typed texts. isAllValid is not consulted here, so the fields go over as they stand.
    configurator.setDiscountPercent(discountPercent_);
    configurator.setDiscountAmountInclVat(discountAmountInclVat_);
    configurator.setAdditionalMarginPercent(additionalMarginPercent_);
    configurator.setAdditionalAmountInclVat(additionalAmountInclVat_);
    configurator.setManualPriceInclVat(manualPriceInclVat_);
    configurator.setIsShippingExcluded(isShippingExcluded_);
    configurator.setIsAssemblyExcluded(isAssemblyExcluded_);
    configurator.setPaymentType(paymentType_);
    configurator.setPaymentTypeAdjustmentPercent(paymentTypeAdjustmentPercent_);
}

void PriceAdjustmentState::closePage()
{
    // Closing twice must not queue a second reset, which could wipe prices set in the configurator
    // in the meantime.
    if (closed_)
        return;
    closed_ = true;
    // A language change after closing no longer rewrites the texts or runs their handlers.
    disconnect(localeConnection_);
    // After the page's last frame: whatever still draws from the configurator while the page
    // goes away sees the prices it showed.
    TankConfiguratorController *configurator = &tankConfigController();
    // Queued on the configurator and capturing only its pointer, so the reset still runs if this
    // object is destroyed first. Capturing `this` would leave a dangling pointer.
    QMetaObject::invokeMethod(
        configurator, [configurator] { configurator->resetPriceAdjustments(); }, Qt::QueuedConnection);
}

// --- The floor, for the save -----------------------------------------------------------------

double PriceAdjustmentState::minimumUnitPriceExclVatTl(const TankConfiguratorController &configurator)
{
    // Reads the configurator alone and no page state, so it reflects the page's choices only after
    // applyTempPricingToConfigurator. The result is in lira without VAT, and the user's role is
    // not considered here.
    const BaseFigures figures =
        baseFigures(configurator, bomTotalOf(configurator), configurator.isShippingExcluded(),
                    configurator.isAssemblyExcluded(), configurator.paymentTypeAdjustmentPercent());
    return StaffPriceFloor::staffFloorTl(figures.adjustedBaseTl, figures.costTl, figures.maxDiscountPercent);
}

} // namespace features::offers
