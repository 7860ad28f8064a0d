/*
 * Holds one page's editable copy of the organisation settings and carries it back to the
 * AppSettings store. The constructor fills the texts, lists and thickness draft from the store;
 * typed text goes through setText into validateInputs, which parses the form and compares it with
 * the store to set hasValidChanges. Saving runs the other way: a coroutine builds the next value
 * and, where it uses writeOrRestore, has the store put back after a failure. The controller can be
 * destroyed while a write is pending, so coroutines that touch members afterwards check a QPointer
 * first.
 */
#include "features/features_namespace.h"
#include "features/parameters/controllers/parameters_controller.h"

#include "core/models/bom_unit_price_parameters.h"
#include "core/models/volume_pricing_tier_list_helper.h"
#include "core/stores/app_settings.h"
#include "core/utils/caught.h"
#include "core/utils/locale_number_helper.h"
#include "features/calculator/services/sheet_thickness_price_slots.h"
#include "features/calculator/services/thickness_rules_validator.h"
#include "features/calculator/services/volume_pricing_tier_validator.h"

namespace features::parameters {

namespace {

// The enumerators count up from 0 without gaps and index texts_ directly: FullModuleWidth is 0 and
// EurRate is 6, which fills its seven slots. A further Field needs a larger array.
int indexOf(ParametersController::Field field)
{
    return static_cast<int>(field);
}

// What an unparsable text falls back to when saving: the store's own initial values.
constexpr AppSettings::DimensionAndRateParameters kFallbacks{};

} // namespace

ParametersController::ParametersController(QObject *parent)
    : QObject(parent)
{
    AppSettings &settings = AppSettings::instance();
    thicknessRulesDraft_.setValue(ThicknessRules::defaults());
    tempPaymentTypes_ = settings.paymentTypes();
    tempProductionStages_ = settings.productionStages();
    // Prepared already on loading, so the editor starts with unique ids in ascending order of
    // minimum volume.
    tempVolumePricingTiers_.setValue(prepareVolumePricingTiers(settings.volumePricingTiers()));
    initFieldTexts();
    initThicknessRulesDraft();
    // The texts were filled before this, so hasValidChanges stays false until the user types.
    localeConnection_ = connect(&settings, &AppSettings::localeChanged, this,
                                [this] { reformatFieldTexts(currentLanguageCode()); });
}

ParametersController::~ParametersController()
{
    // Cut here, while the members still exist; QObject's own clean-up of connections runs only
    // after texts_ and the rest are destroyed.
    disconnect(localeConnection_);
}

QString ParametersController::currentLanguageCode()
{
    return AppSettings::instance().locale();
}

QString ParametersController::text(Field field) const
{
    return texts_[indexOf(field)];
}

void ParametersController::setText(Field field, const QString &text)
{
    const int index = indexOf(field);
    // Setting the same text again emits nothing, but the form is still validated below.
    if (texts_[index] != text) {
        texts_[index] = text;
        Q_EMIT textChanged(field);
    }
    // The text itself is copied, not a parsed number, so a half-typed or invalid full length makes
    // the half length equally invalid. The mirror emits its own signal, as views listen per field.
    if (field == Field::FullModuleLength) {
        const int half = indexOf(Field::HalfModuleLength);
        if (texts_[half] != text) {
            texts_[half] = text;
            Q_EMIT textChanged(Field::HalfModuleLength);
        }
    }
    validateInputs();
}

// Emits even when the text comes out the same, and does not validate. A caller that changes a live
// form has to run validateInputs after its last field.
void ParametersController::setFieldFromValue(Field field, double value, int fractionDigits, const QString &languageCode)
{
    texts_[indexOf(field)] = LocaleNumberHelper::format(languageCode, value, fractionDigits);
    Q_EMIT textChanged(field);
}

void ParametersController::initFieldTexts()
{
    const AppSettings &settings = AppSettings::instance();
    languageCode_ = currentLanguageCode();
    setFieldFromValue(Field::FullModuleWidth, settings.fullModuleWidth(), 0, languageCode_);
    setFieldFromValue(Field::FullModuleLength, settings.fullModuleLength(), 0, languageCode_);
    setFieldFromValue(Field::HalfModuleWidth, settings.halfModuleWidth(), 0, languageCode_);
    // Copied from the full length rather than read from the store: with 1000 stored as full and
    // 900 as half, the form shows 1000 for both, and hasParameterChanges counts the difference as
    // a change.
    texts_[indexOf(Field::HalfModuleLength)] = texts_[indexOf(Field::FullModuleLength)];
    setFieldFromValue(Field::KdvRate, settings.kdvRate(), 0, languageCode_);
    setFieldFromValue(Field::UsdRate, settings.usdRate(), 2, languageCode_);
    setFieldFromValue(Field::EurRate, settings.eurRate(), 2, languageCode_);
}

void ParametersController::initThicknessRulesDraft()
{
    const AppSettings &settings = AppSettings::instance();
    const ThicknessRules rules = settings.thicknessRules();
    thicknessRulesDraft_.setValue(rules);
    BomUnitPriceParameters prices = settings.priceParams();
    QList<BomPriceParameter> list = prices.toList();
    // The two steel parameters are brought to prices per thickness before the slots are added; the
    // other parameters pass through untouched.
    for (BomPriceParameter &parameter : list) {
        if (parameter.key() == QLatin1String(kStainlessSteelKey) || parameter.key() == QLatin1String(kGalvanizedSteelKey))
            parameter = parameter.withThicknessPricesMigrated();
    }
    // Every thickness the rules can give needs a price slot in the drafts.
    prices = calculator::SheetThicknessPriceSlots::ensureSlotsForRules(BomUnitPriceParameters::fromList(list), rules);
    // Both maps use the parameter key. persistThicknessRules finds the drafts by that same key, so
    // an entry under another key would replace nothing unless a stored parameter has it.
    for (const char *key : {kStainlessSteelKey, kGalvanizedSteelKey}) {
        draftSteelParams_.insert(QLatin1String(key), prices.parameter(QLatin1String(key)));
        steelPriceValidity_.insert(QLatin1String(key), true);
    }
}

void ParametersController::reformatFieldTexts(const QString &languageCode)
{
    if (languageCode == languageCode_)
        return;
    // The texts on screen are still in the old notation, so the old code must be kept for parsing
    // before languageCode_ is overwritten. For example "34,50" from a language with a decimal
    // comma is read as 34.5 and written as "34.50" for one with a point.
    const QString previous = languageCode_;
    languageCode_ = languageCode;
    const auto reformat = [&](Field field, int fractionDigits) {
        // A text that was not a number stays as typed.
        if (const auto value = LocaleNumberHelper::tryParse(text(field), previous))
            setFieldFromValue(field, *value, fractionDigits, languageCode);
    };
    reformat(Field::FullModuleWidth, 0);
    reformat(Field::FullModuleLength, 0);
    reformat(Field::HalfModuleWidth, 0);
    // Has to follow the reformatting of the full length, otherwise the half length would keep the
    // old notation.
    texts_[indexOf(Field::HalfModuleLength)] = text(Field::FullModuleLength);
    Q_EMIT textChanged(Field::HalfModuleLength);
    reformat(Field::KdvRate, 0);
    reformat(Field::UsdRate, 2);
    reformat(Field::EurRate, 2);
    validateInputs();
}

ParametersController::ParsedInputs ParametersController::parseInputs(const QString &languageCode) const
{
    const auto parse = [&](Field field) { return LocaleNumberHelper::tryParse(text(field), languageCode); };
    // Filled by position: the order must match the members of ParsedInputs. They all have the same
    // type, so a swapped pair would compile without complaint.
    return ParsedInputs{parse(Field::FullModuleWidth), parse(Field::FullModuleLength), parse(Field::HalfModuleWidth),
                        parse(Field::HalfModuleLength), parse(Field::KdvRate), parse(Field::UsdRate),
                        parse(Field::EurRate)};
}

void ParametersController::validateInputs()
{
    const ParsedInputs in = parseInputs(currentLanguageCode());
    const auto positive = [](const std::optional<double> &value) { return value && *value > 0; };
    // A text that does not parse fails its test. VAT alone may be 0; a USD rate of "0" makes the
    // whole form invalid.
    const bool valid = positive(in.fullModuleWidth) && positive(in.fullModuleLength) && positive(in.halfModuleWidth)
        && positive(in.halfModuleLength) && in.kdvRate && *in.kdvRate >= 0 && positive(in.usdRate)
        && positive(in.eurRate);
    // Both conditions are needed: an untouched form is valid but has nothing to save, and a
    // changed form with one bad text must not be saved.
    const bool result = valid && hasParameterChanges();
    if (hasValidChanges_.value() != result)
        hasValidChanges_.setValue(result);
}

bool ParametersController::hasParameterChanges() const
{
    const AppSettings &settings = AppSettings::instance();
    const ParsedInputs in = parseInputs(currentLanguageCode());
    // A missing value counts as different. validateInputs asks for changes only after all the
    // texts have parsed, so this does not turn a bad text into a valid change.
    const auto differs = [](const std::optional<double> &value, double stored) { return !value || *value != stored; };
    // The half length is saved equal to the full length, so a stored half length that differs
    // from the full length is a change too.
    return differs(in.fullModuleWidth, settings.fullModuleWidth())
        || differs(in.fullModuleLength, settings.fullModuleLength())
        || differs(in.halfModuleWidth, settings.halfModuleWidth())
        || differs(in.fullModuleLength, settings.halfModuleLength()) || differs(in.kdvRate, settings.kdvRate())
        || differs(in.usdRate, settings.usdRate()) || differs(in.eurRate, settings.eurRate());
}

namespace {

// Writes `next` through `write`. When the write throws or the shared document refused it, the
// store is put back to `previous` (live value and local cache), so that nothing of the change
// stays behind on this device either: the configurator does not go on pricing with values the
// firm never got. The caller keeps its working copy as it was, for a retry.
template <class T, class Write>
QCoro::Task<OrganizationSettingsSaveResult> writeOrRestore(T previous, T next, Write write)
{
    // The exception is caught into a value because C++ does not allow co_await inside a catch
    // handler, and the restoring write has to be awaited. Both values are taken by copy, so they
    // live in the coroutine's frame across the suspensions.
    Caught<OrganizationSettingsSaveResult> outcome = co_await caught(write(std::move(next)));
    if (!outcome.error && !outcome.value->failed())
        co_return *outcome.value;
    // The restoring write's own result changes nothing for the caller: the change failed.
    co_await caught(write(std::move(previous)));
    // Rethrown only after the store is put back, so the caller sees the first write's exception;
    // one thrown by the restoring write is dropped.
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return *outcome.value;
}

} // namespace

QCoro::Task<OrganizationSettingsSaveResult> ParametersController::saveParameters()
{
    const ParsedInputs in = parseInputs(currentLanguageCode());
    AppSettings::DimensionAndRateParameters parameters;
    // An unreadable text does not stop the save: an empty USD field, for instance, is written as
    // kFallbacks.usdRate, not as the rate stored before.
    parameters.fullModuleWidth = in.fullModuleWidth.value_or(kFallbacks.fullModuleWidth);
    parameters.fullModuleLength = in.fullModuleLength.value_or(kFallbacks.fullModuleLength);
    parameters.halfModuleWidth = in.halfModuleWidth.value_or(kFallbacks.halfModuleWidth);
    parameters.halfModuleLength = parameters.fullModuleLength;
    parameters.kdvRate = in.kdvRate.value_or(kFallbacks.kdvRate);
    parameters.usdRate = in.usdRate.value_or(kFallbacks.usdRate);
    parameters.eurRate = in.eurRate.value_or(kFallbacks.eurRate);
    const AppSettings &settings = AppSettings::instance();
    // Read before the write starts, since the setter changes the live store and the old values
    // could not be recovered from it afterwards. The half length is taken as stored, even where it
    // differs from the full length, so that a restore is exact.
    AppSettings::DimensionAndRateParameters previous;
    previous.fullModuleWidth = settings.fullModuleWidth();
    previous.fullModuleLength = settings.fullModuleLength();
    previous.halfModuleWidth = settings.halfModuleWidth();
    previous.halfModuleLength = settings.halfModuleLength();
    previous.kdvRate = settings.kdvRate();
    previous.usdRate = settings.usdRate();
    previous.eurRate = settings.eurRate();
    QPointer<ParametersController> self(this);
    const OrganizationSettingsSaveResult result =
        co_await writeOrRestore(previous, parameters, [](AppSettings::DimensionAndRateParameters values) {
            return AppSettings::instance().saveDimensionAndRateParameters(values);
        });
    // Saved, the store now holds what the texts say; refused, the texts still differ from it.
    if (self)
        validateInputs();
    co_return result;
}

// Replaces whatever was typed in the two rate fields and leaves the other texts alone. Validation
// comes last because a rate that now equals the store may have been the only change.
void ParametersController::syncExchangeRateFields()
{
    const AppSettings &settings = AppSettings::instance();
    const QString languageCode = currentLanguageCode();
    setFieldFromValue(Field::UsdRate, settings.usdRate(), 2, languageCode);
    setFieldFromValue(Field::EurRate, settings.eurRate(), 2, languageCode);
    validateInputs();
}


QCoro::Task<OrganizationSettingsSaveResult> ParametersController::persistPaymentTypes(QList<PaymentTypeConfig> types)
{
    QPointer<ParametersController> self(this);
    // The list is copied into the write, not moved, because the same list becomes the working copy
    // after success. On a failed result tempPaymentTypes_ keeps its old content, and an exception
    // leaves before the assignment.
    const OrganizationSettingsSaveResult result = co_await writeOrRestore(
        AppSettings::instance().paymentTypes(), types,
        [](QList<PaymentTypeConfig> list) { return AppSettings::instance().setPaymentTypes(std::move(list)); });
    if (self && !result.failed())
        tempPaymentTypes_ = types;
    co_return result;
}

// Takes the same course as persistPaymentTypes: the store is written first, and the working list
// follows only on success and only if the controller still exists.
QCoro::Task<OrganizationSettingsSaveResult> ParametersController::persistProductionStages(QStringList stages)
{
    QPointer<ParametersController> self(this);
    const OrganizationSettingsSaveResult result = co_await writeOrRestore(
        AppSettings::instance().productionStages(), stages,
        [](QStringList list) { return AppSettings::instance().setProductionStages(std::move(list)); });
    if (self && !result.failed())
        tempProductionStages_ = stages;
    co_return result;
}

QList<VolumePricingTier> ParametersController::prepareVolumePricingTiers(const QList<VolumePricingTier> &tiers)
{
    // Works from the inside out: the copy keeps the caller's tiers untouched, then empty or
    // repeated ids are replaced, then the tiers are ordered.
    return VolumePricingTierListHelper::normalizeOrder(
        VolumePricingTierListHelper::ensureUniqueIds(VolumePricingTierListHelper::clone(tiers)));
}

QCoro::Task<std::optional<OrganizationSettingsSaveResult>> ParametersController::persistVolumePricingTiers()
{
    // Prepared before validation, so the validator judges exactly the list that would be written.
    // A reported error ends the call with no value and no write.
    const QList<VolumePricingTier> prepared = prepareVolumePricingTiers(tempVolumePricingTiers_.value());
    if (calculator::VolumePricingTierValidator::validate(prepared))
        co_return std::nullopt;
    QPointer<ParametersController> self(this);
    const OrganizationSettingsSaveResult result = co_await AppSettings::instance().setVolumePricingTiers(prepared);
    if (self)
        tempVolumePricingTiers_.setValue(prepared);
    co_return result;
}

QCoro::Task<ParametersController::ThicknessRulesSaveOutcome> ParametersController::persistThicknessRules()
{
    // A copy, so edits made to the draft while the write is pending do not alter what is being
    // saved. Nothing of the controller is touched after the await, hence no QPointer here.
    const ThicknessRules rules = thicknessRulesDraft_.value();
    if (const auto errorKey = calculator::ThicknessRulesValidator::validate(rules))
        co_return ThicknessRulesSaveOutcome{errorKey, std::nullopt};
    // Only the two steel prices come from this page; the other prices are taken as stored now,
    // so a price saved meanwhile from another page is kept.
    QList<BomPriceParameter> list = AppSettings::instance().priceParams().toList();
    for (BomPriceParameter &parameter : list) {
        // Parameters without a draft keep their stored value. A draft whose key is not in the
        // stored list is not added, as the loop only replaces.
        const auto draft = draftSteelParams_.constFind(parameter.key());
        if (draft != draftSteelParams_.constEnd())
            parameter = *draft;
    }
    // Slots are ensured again because the rules may have been edited since the drafts were made,
    // and a new thickness needs its price slot in the same save.
    const BomUnitPriceParameters prices =
        calculator::SheetThicknessPriceSlots::ensureSlotsForRules(BomUnitPriceParameters::fromList(list), rules);
    using RulesAndPrices = std::pair<BomUnitPriceParameters, ThicknessRules>;
    const AppSettings &settings = AppSettings::instance();
    // Rules and prices travel as one pair, so both are written in one call and both go back
    // together on failure. The old pair is read from the store before the write begins.
    const OrganizationSettingsSaveResult result = co_await writeOrRestore(
        RulesAndPrices(settings.priceParams(), settings.thicknessRules()), RulesAndPrices(prices, rules),
        [](RulesAndPrices values) {
            return AppSettings::instance().setThicknessRulesAndPriceParams(std::move(values.first), std::move(values.second));
        });
    // Of the two members just one is filled: the key when validation refused the rules, the result
    // when a write was made.
    co_return ThicknessRulesSaveOutcome{std::nullopt, result};
}

} // namespace features::parameters
