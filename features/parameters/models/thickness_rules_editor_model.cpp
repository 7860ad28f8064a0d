/*
 * Edits the sheet thickness recipes and steel price tables of two materials and keeps the
 * controller's drafts in step with them. Recipe slots are held as texts: an edit replaces the
 * texts, then rebuildDraft parses them into rules, gives those to the controller and adds missing
 * price slots. Price table edits go straight into the controller's steel drafts. Baselines copied
 * at construction decide whether there is anything to save, so the controller's drafts must be
 * filled before this model is created. Texts are parsed in the current language, so a locale
 * change has to rewrite them.
 */
#include "features/parameters/models/thickness_rules_editor_model.h"

#include "core/localization/label_translation.h"
#include "core/models/bom_unit_price_parameters.h"
#include "core/stores/app_settings.h"
#include "core/utils/locale_number_helper.h"
#include "features/calculator/services/sheet_thickness_price_slots.h"
#include "features/calculator/domain/volume_threshold_rules_resolver.h"
#include "features/parameters/controllers/parameters_controller.h"
#include "features/parameters/utils/thickness_rules_format.h"

#include <algorithm>
#include <utility>

namespace features::parameters {

namespace {

const QString kStainless = QString::fromLatin1(ParametersController::kStainlessSteelKey);
const QString kGalvanized = QString::fromLatin1(ParametersController::kGalvanizedSteelKey);

const MaterialThicknessProfile &defaultProfile(bool chrome)
{
    return chrome ? ThicknessRules::defaultChromeProfile() : ThicknessRules::defaultGalvanizedProfile();
}

// Normalizes the thickness keys so that two tables differing only in how a key is represented
// compare equal. If two keys normalize to the same thickness, the one met last wins.
std::map<double, double> canonicalThicknessPrices(const BomPriceParameter &parameter)
{
    std::map<double, double> prices;
    for (const auto &[mm, price] : parameter.valuesByThicknessMm())
        prices[normalizeDynamicSheetThicknessPriceMm(mm)] = price;
    return prices;
}

std::map<double, PriceCurrency> canonicalThicknessCurrencies(const BomPriceParameter &parameter)
{
    std::map<double, PriceCurrency> currencies;
    for (const auto &[mm, currency] : parameter.currenciesByThicknessMm())
        currencies[normalizeDynamicSheetThicknessPriceMm(mm)] = currency;
    return currencies;
}

// The price of the thinnest remaining thickness becomes the base price; with none left the old
// base price stays.
BomPriceParameter withTable(const BomPriceParameter &parameter, const BomPriceParameter::ValuesByThickness &prices,
                            const BomPriceParameter::CurrenciesByThickness &currencies)
{
    const double base = prices.empty() ? parameter.value() : prices.begin()->second;
    return parameter.copyWith(base, std::nullopt, prices, currencies);
}

} // namespace

ThicknessRulesEditorModel::ThicknessRulesEditorModel(ParametersController &controller, QObject *parent)
    : QObject(parent)
    , controller_(controller)
{
    const QString language = languageCode();
    // Remembered because relocalize needs the language the texts were written in, and by then the
    // settings already report the new one.
    textsLanguage_ = language;
    const ThicknessRules draft = controller_.thicknessRulesDraft();
    fillSlots(chrome_, draft.chrome(), language);
    fillSlots(galvanized_, draft.galvanized(), language);
    // The baselines are copies, so later edits to the controller's drafts leave them as they were
    // and can be detected against them.
    baselineRules_ = draft.clone();
    baselineSteelParams_ = controller_.draftSteelParams();
    connect(&AppSettings::instance(), &AppSettings::localeChanged, this, &ThicknessRulesEditorModel::relocalize);
}

void ThicknessRulesEditorModel::relocalize()
{
    const QString language = languageCode();
    if (language == textsLanguage_)
        return;
    // Takes the old language for parsing and records the new one in a single step.
    const QString previous = std::exchange(textsLanguage_, language);
    const auto rewrite = [&](QString &text) {
        // A text that is not a number in the old language stays as typed. A German "1,2" becomes
        // "1.2" in English.
        if (const auto value = LocaleNumberHelper::tryParse(text.trimmed(), previous))
            text = LocaleNumberHelper::format(language, *value);
    };
    for (MaterialSlots *material : {&chrome_, &galvanized_}) {
        for (QString &text : material->fixed)
            rewrite(text);
        for (QList<BaseVolumeRuleTexts> &steps : material->ladders) {
            for (BaseVolumeRuleTexts &step : steps) {
                rewrite(step.threshold);
                rewrite(step.belowOrEqual);
                rewrite(step.above);
            }
        }
    }
    // The controller's draft holds numbers, not texts, so it needs no rebuild; listeners only have
    // to show the new notation.
    Q_EMIT changed();
}

void ThicknessRulesEditorModel::setIsChrome(bool isChrome)
{
    if (isChrome_ == isChrome)
        return;
    isChrome_ = isChrome;
    Q_EMIT changed();
}

void ThicknessRulesEditorModel::setSelectedK(int layerCount)
{
    // The recipe has rows for 1 to 4 layers only, so 0 selects 1 and 7 selects 4.
    layerCount = std::clamp(layerCount, 1, 4);
    if (selectedK_ == layerCount)
        return;
    selectedK_ = layerCount;
    Q_EMIT changed();
}

QString ThicknessRulesEditorModel::currentSteelKey() const
{
    return isChrome_ ? kStainless : kGalvanized;
}

QString ThicknessRulesEditorModel::currentMaterialLabel() const
{
    return LabelTranslation::translate(isChrome_ ? QStringLiteral("thickness_rules_material_chrome")
                                                 : QStringLiteral("thickness_rules_material_galvanized"),
                                       languageCode());
}

QString ThicknessRulesEditorModel::labelWithMaterial(const QString &key) const
{
    const QString language = languageCode();
    QString text = LabelTranslation::translate(key, language);
    // Replaced before the title casing, while the placeholder is still intact, so the material
    // name is cased with the rest.
    text.replace(QStringLiteral("{material}"), currentMaterialLabel());
    return LabelTranslation::toTitleCaseLocale(text, language);
}

bool ThicknessRulesEditorModel::slotIsLadder(bool chrome, const QString &slotKey) const
{
    // An unknown key yields an empty list and so counts as not being a ladder.
    return !slotsOf(chrome).ladders.value(slotKey).isEmpty();
}

QString ThicknessRulesEditorModel::fixedText(bool chrome, const QString &slotKey) const
{
    return slotsOf(chrome).fixed.value(slotKey);
}

QList<BaseVolumeRuleTexts> ThicknessRulesEditorModel::ladder(bool chrome, const QString &slotKey) const
{
    return slotsOf(chrome).ladders.value(slotKey);
}

// Puts each slot into either the ladder map or the fixed map. It only inserts, so the slots passed
// in should be empty; a ladder left over from before would take precedence over a new fixed text.
void ThicknessRulesEditorModel::fillSlots(MaterialSlots &slotTexts, const MaterialThicknessProfile &profile,
                                          const QString &languageCode)
{
    for (const QString &key : ThicknessRulesFormat::slotKeys()) {
        const VolumeAwareThickness value = ThicknessRulesFormat::slotValue(profile, key);
        if (value.isLadder()) {
            QList<BaseVolumeRuleTexts> steps;
            for (const BaseVolumeThresholdRule &rule : value.volumeRules())
                steps.append(BaseVolumeRuleTexts::fromRule(rule, languageCode));
            // If a stored ladder's neighbouring steps disagree on their shared thickness, the
            // earlier step's above text wins.
            BaseVolumeRuleTexts::syncLinks(steps);
            slotTexts.ladders.insert(key, steps);
        } else {
            slotTexts.fixed.insert(key, LocaleNumberHelper::format(languageCode, value.fixedMm().value_or(0)));
        }
    }
}

const MaterialThicknessProfile &ThicknessRulesEditorModel::storedProfile(bool chrome) const
{
    // Taken from the baseline, so this is the profile as it was when the model was created,
    // whatever has been edited since.
    return chrome ? baselineRules_.chrome() : baselineRules_.galvanized();
}

MaterialThicknessProfile ThicknessRulesEditorModel::buildProfile(bool chrome) const
{
    return buildProfileFrom(slotsOf(chrome), defaultProfile(chrome), storedProfile(chrome));
}

MaterialThicknessProfile ThicknessRulesEditorModel::buildProfileFrom(const MaterialSlots &slotTexts,
                                                                     const MaterialThicknessProfile &fallback,
                                                                     const MaterialThicknessProfile &officialSource) const
{
    const QString language = languageCode();
    // Resolves one slot in order of precedence: a ladder with steps, then a fixed text that
    // parses, then the fallback profile. A fixed text such as "abc" therefore gives the fallback's
    // thickness, while a non-numeric text inside a ladder gives 0 through toRules.
    const auto slot = [&](const QString &key) {
        const QList<BaseVolumeRuleTexts> steps = slotTexts.ladders.value(key);
        if (!steps.isEmpty())
            return VolumeAwareThickness::ladder(BaseVolumeRuleTexts::toRules(steps, language));
        const auto text = slotTexts.fixed.constFind(key);
        if (text != slotTexts.fixed.constEnd()) {
            if (const auto mm = LocaleNumberHelper::tryParse(text->trimmed(), language))
                return VolumeAwareThickness::fixed(*mm);
        }
        // A fallback that is itself a ladder is reduced to the single thickness it resolves to at
        // 0, so an unreadable text never turns a fixed slot into a ladder.
        const VolumeAwareThickness fallbackValue = ThicknessRulesFormat::slotValue(fallback, key);
        if (fallbackValue.isLadder())
            return VolumeAwareThickness::fixed(calculator::VolumeThresholdRulesResolver::resolve(fallbackValue, 0));
        return VolumeAwareThickness::fixed(fallbackValue.fixedMm().value_or(0));
    };
    MaterialThicknessProfile::NormalLayerTable layers;
    // A construction of k layers has k slots: for k = 3 the row reads the slots (3, 1), (3, 2) and
    // (3, 3).
    for (int k = 1; k <= 4; ++k) {
        QList<VolumeAwareThickness> row;
        for (int n = 1; n <= k; ++n)
            row.append(slot(ThicknessRulesFormat::normalLayerSlotKey(k, n)));
        layers[k] = row;
    }
    // The official tables have no texts in this editor, so they are carried over unchanged from
    // officialSource.
    return MaterialThicknessProfile(slot(QStringLiteral("roofNormal")), officialSource.roofOfficialMm(), layers,
                                    officialSource.officialLayerMmByK(), slot(QStringLiteral("baseLow")),
                                    slot(QStringLiteral("baseK3")), slot(QStringLiteral("baseK4")),
                                    slot(QStringLiteral("tension")), slot(QStringLiteral("post")));
}

// Gives a copy, so a caller that changes it has to insert it back into the drafts, as the
// inventory edits do. The result is empty when the controller holds no draft for the key.
std::optional<BomPriceParameter> ThicknessRulesEditorModel::draftSteelParameter(const QString &key) const
{
    const auto &drafts = controller_.draftSteelParams();
    const auto it = drafts.constFind(key);
    if (it == drafts.constEnd())
        return std::nullopt;
    return *it;
}

void ThicknessRulesEditorModel::rebuildDraft()
{
    // Both materials are rebuilt from their texts, whichever one is selected, because the
    // controller takes the rules as a whole.
    const ThicknessRules rules(buildProfile(true), buildProfile(false));
    controller_.setThicknessRulesDraft(rules);

    // Every thickness the new recipe can give gets a price slot, priced like its nearest
    // neighbour, so the bill of materials never prices a sheet at another thickness's price.
    // Slots are never removed here.
    QMap<QString, BomPriceParameter> &drafts = controller_.draftSteelParams();
    // The slots are worked out on a full price list, so the stored prices come first and the
    // unsaved drafts are laid over them. Without the overlay, prices edited but not yet saved
    // would be lost when the drafts are replaced below.
    QList<BomPriceParameter> list = AppSettings::instance().priceParams().toList();
    for (BomPriceParameter &parameter : list) {
        const auto draft = drafts.constFind(parameter.key());
        if (draft != drafts.constEnd())
            parameter = *draft;
    }
    const BomUnitPriceParameters prices =
        calculator::SheetThicknessPriceSlots::ensureSlotsForRules(BomUnitPriceParameters::fromList(list), rules);
    // Only drafts that already exist are refreshed; a steel without one does not gain one here.
    for (const QString &key : {kStainless, kGalvanized}) {
        if (drafts.contains(key))
            drafts.insert(key, prices.parameter(key));
    }

    QMap<QString, bool> &validity = controller_.steelPriceValidity();
    for (auto it = drafts.constBegin(); it != drafts.constEnd(); ++it) {
        const auto &values = it->valuesByThicknessMm();
        // The flag covers the whole table of a steel. An empty table counts as valid, since all_of
        // is true for an empty range.
        validity.insert(it.key(), std::all_of(values.begin(), values.end(), [](const auto &entry) {
                            return entry.second >= 0;
                        }));
    }
    Q_EMIT changed();
}

bool ThicknessRulesEditorModel::steelParamsEqual(const std::optional<BomPriceParameter> &a,
                                                 const std::optional<BomPriceParameter> &b)
{
    // Two missing parameters are equal, but a parameter present on one side only is a change.
    if (!a && !b)
        return true;
    if (!a || !b)
        return false;
    if (a->value() != b->value() || a->currency() != b->currency())
        return false;
    const auto pricesA = canonicalThicknessPrices(*a);
    const auto pricesB = canonicalThicknessPrices(*b);
    if (pricesA != pricesB)
        return false;
    const auto currenciesA = canonicalThicknessCurrencies(*a);
    const auto currenciesB = canonicalThicknessCurrencies(*b);
    // The price tables are equal by now, so walking the thicknesses of one covers both. Currency
    // entries for a thickness without a price are left out of the comparison.
    for (const auto &[mm, price] : pricesA) {
        const auto ca = currenciesA.find(mm);
        const auto cb = currenciesB.find(mm);
        // A thickness without its own currency uses the base currency. A table that names the base
        // currency for 1.2 mm therefore equals one that has no currency entry for 1.2 mm.
        const PriceCurrency currencyA = ca == currenciesA.end() ? a->currency() : ca->second;
        const PriceCurrency currencyB = cb == currenciesB.end() ? b->currency() : cb->second;
        if (currencyA != currencyB)
            return false;
    }
    return true;
}

bool ThicknessRulesEditorModel::profileUsesOnlyInventory(const MaterialThicknessProfile &profile,
                                                         const std::optional<BomPriceParameter> &parameter)
{
    // Without a price table nothing can be shown to be priced, so the answer is false, and canSave
    // is false too.
    if (!parameter)
        return false;
    const auto &inventory = parameter->valuesByThicknessMm();
    for (double mm : profile.collectThicknessMmValues()) {
        // Thicknesses are matched with mmEquals, as in the inventory edits, instead of by looking
        // up the exact floating-point key.
        const bool priced = std::any_of(inventory.begin(), inventory.end(), [&](const auto &entry) {
            return ThicknessRulesFormat::mmEquals(entry.first, mm);
        });
        if (!priced)
            return false;
    }
    return true;
}

bool ThicknessRulesEditorModel::hasThicknessRulesChanges() const
{
    if (controller_.thicknessRulesDraft() != baselineRules_)
        return true;
    // The rules can be unchanged while a price was edited, so both steel tables are compared with
    // their baselines as well.
    for (const QString &key : {kStainless, kGalvanized}) {
        const auto baseline = baselineSteelParams_.constFind(key);
        const std::optional<BomPriceParameter> before =
            baseline == baselineSteelParams_.constEnd() ? std::nullopt : std::optional<BomPriceParameter>(*baseline);
        if (!steelParamsEqual(draftSteelParameter(key), before))
            return true;
    }
    return false;
}

bool ThicknessRulesEditorModel::canSave() const
{
    if (!hasThicknessRulesChanges())
        return false;
    const auto &validity = controller_.steelPriceValidity();
    if (std::any_of(validity.begin(), validity.end(), [](bool valid) { return !valid; }))
        return false;
    // Both materials are checked, not just the selected one, so a thickness without a price in the
    // other recipe also blocks saving. The profiles are built from the current texts.
    return profileUsesOnlyInventory(buildProfile(true), draftSteelParameter(kStainless))
        && profileUsesOnlyInventory(buildProfile(false), draftSteelParameter(kGalvanized));
}

bool ThicknessRulesEditorModel::canResetCurrentMaterialToDefaults() const
{
    // The official tables are not part of the reset, so the defaults are compared with the
    // firm's official tables in place.
    const MaterialThicknessProfile &stored = storedProfile(isChrome_);
    const MaterialThicknessProfile &builtIn = defaultProfile(isChrome_);
    // A reset keeps the official tables too, because buildProfileFrom takes them from the same
    // baseline profile as this comparison.
    const MaterialThicknessProfile defaults(builtIn.roofNormalMm(), stored.roofOfficialMm(), builtIn.normalLayerMmByK(),
                                            stored.officialLayerMmByK(), builtIn.baseForLowK(), builtIn.baseForK3Mm(),
                                            builtIn.baseForK4Mm(), builtIn.tensionThicknessMm(),
                                            builtIn.postThicknessMm());
    return currentDraftProfile() != defaults;
}

RecipeValueView ThicknessRulesEditorModel::recipeValueView(const QString &slotKey) const
{
    const QString language = languageCode();
    const MaterialSlots &slotTexts = slotsOf(isChrome_);
    const QList<BaseVolumeRuleTexts> steps = slotTexts.ladders.value(slotKey);
    if (!steps.isEmpty()) {
        RecipeValueView view;
        view.bands = RecipeValueView::volumeBandLines(BaseVolumeRuleTexts::toRules(steps, language), language);
        if (view.bands.isEmpty())
            return {};
        view.byVolume = true;
        return view;
    }
    // A missing text, one that is not a number, and a thickness of 0 or less all lead to the empty
    // view.
    const double mm = LocaleNumberHelper::tryParse(slotTexts.fixed.value(slotKey).trimmed(), language).value_or(0);
    if (mm <= 0)
        return {};
    RecipeValueView view;
    view.fixedLabel = ThicknessRulesFormat::mmLabel(mm, language);
    return view;
}

VolumeAwareThickness ThicknessRulesEditorModel::readVolumeAwareSlot(const QString &slotKey) const
{
    const QString language = languageCode();
    const MaterialSlots &slotTexts = slotsOf(isChrome_);
    const QList<BaseVolumeRuleTexts> steps = slotTexts.ladders.value(slotKey);
    if (!steps.isEmpty())
        return VolumeAwareThickness::ladder(BaseVolumeRuleTexts::toRules(steps, language));
    const auto text = slotTexts.fixed.constFind(slotKey);
    if (text != slotTexts.fixed.constEnd()) {
        if (const auto mm = LocaleNumberHelper::tryParse(text->trimmed(), language))
            return VolumeAwareThickness::fixed(*mm);
    }
    // With no usable text, the thinnest priced thickness is offered, or 1.5 when the table is
    // empty. With prices for 0.8 and 1.2 the result is 0.8.
    const QList<double> inventory = inventoryMmSorted();
    return VolumeAwareThickness::fixed(inventory.isEmpty() ? 1.5 : inventory.first());
}

void ThicknessRulesEditorModel::applyVolumeAwareSlot(const VolumeAwareThickness &value, const QString &slotKey)
{
    const QString language = languageCode();
    MaterialSlots &slotTexts = slotsOf(isChrome_);
    // Both maps are cleared first, because a slot may live in only one of them. Readers look at
    // the ladders first, so an old ladder would hide a new fixed text.
    slotTexts.ladders.remove(slotKey);
    slotTexts.fixed.remove(slotKey);
    if (value.isLadder()) {
        QList<BaseVolumeRuleTexts> steps;
        for (const BaseVolumeThresholdRule &rule : value.volumeRules())
            steps.append(BaseVolumeRuleTexts::fromRule(rule, language));
        BaseVolumeRuleTexts::syncLinks(steps);
        slotTexts.ladders.insert(slotKey, steps);
    } else {
        slotTexts.fixed.insert(slotKey, LocaleNumberHelper::format(language, value.fixedMm().value_or(1.5)));
    }
    // Has to follow the text changes, since the rebuild reads the new recipe from them.
    rebuildDraft();
}

void ThicknessRulesEditorModel::resetCurrentMaterialToDefaults()
{
    MaterialSlots &slotTexts = slotsOf(isChrome_);
    // Emptied first because fillSlots only inserts, and a slot that changes from ladder to fixed
    // would otherwise keep its old ladder. The other material's texts are not touched.
    slotTexts = MaterialSlots();
    fillSlots(slotTexts, defaultProfile(isChrome_), languageCode());
    rebuildDraft();
}

std::optional<BomPriceParameter> ThicknessRulesEditorModel::currentSteelParameter() const
{
    return draftSteelParameter(currentSteelKey());
}

QList<double> ThicknessRulesEditorModel::inventoryMmSorted() const
{
    QList<double> inventory;
    if (const auto parameter = currentSteelParameter()) {
        for (const auto &[mm, price] : parameter->valuesByThicknessMm())
            inventory.append(mm);
    }
    // Callers rely on the ascending order: readVolumeAwareSlot takes the first entry as the
    // thinnest.
    std::sort(inventory.begin(), inventory.end());
    return inventory;
}

bool ThicknessRulesEditorModel::isMmUsedInCurrentRecipe(double mm) const
{
    const QList<double> used = currentDraftProfile().collectThicknessMmValues();
    return std::any_of(used.begin(), used.end(), [&](double value) { return ThicknessRulesFormat::mmEquals(value, mm); });
}

// Adds a thickness with its price, or changes the price of an existing one when existingMm is
// given. In the second case mmText must still be a positive number, but it does not move the entry
// to another thickness.
ThicknessRulesEditorModel::InventoryEditOutcome ThicknessRulesEditorModel::applyInventoryEdit(
    std::optional<double> existingMm, const QString &mmText, const QString &priceText, PriceCurrency currency)
{
    const auto parameter = currentSteelParameter();
    if (!parameter)
        return InventoryEditOutcome::Ignored;
    const QString language = languageCode();
    const auto mm = LocaleNumberHelper::tryParse(mmText.trimmed(), language);
    const auto price = LocaleNumberHelper::tryParse(priceText.trimmed(), language);
    // A price of 0 is accepted, a thickness of 0 is not.
    if (!mm || *mm <= 0 || !price || *price < 0)
        return InventoryEditOutcome::Ignored;

    double key = normalizeDynamicSheetThicknessPriceMm(*mm);
    auto prices = parameter->valuesByThicknessMm();
    auto currencies = parameter->currenciesByThicknessMm();
    // Returns the key as stored, not the one asked for. Writing under a key that is only nearly
    // equal would add a second entry beside the first.
    const auto existing = [&](double wanted) -> std::optional<double> {
        for (const auto &[stored, value] : prices) {
            if (ThicknessRulesFormat::mmEquals(stored, wanted))
                return stored;
        }
        return std::nullopt;
    };
    if (existingMm) {
        // With 1.2 already priced, an edit with existingMm 1.2 overwrites that price, while adding
        // 1.2 without existingMm ends as Duplicate.
        key = existing(*existingMm).value_or(normalizeDynamicSheetThicknessPriceMm(*existingMm));
    } else if (existing(key)) {
        return InventoryEditOutcome::Duplicate;
    }
    prices[key] = *price;
    currencies[key] = currency;
    // withTable also renews the base price: if 1.0 costs 50 and 0.8 is added at 45, the base price
    // becomes 45.
    controller_.draftSteelParams().insert(currentSteelKey(), withTable(*parameter, prices, currencies));
    controller_.steelPriceValidity().insert(currentSteelKey(), true);
    Q_EMIT changed();
    return InventoryEditOutcome::Applied;
}

ThicknessRulesEditorModel::InventoryDeleteOutcome ThicknessRulesEditorModel::deleteInventoryMm(double mm)
{
    // Checked against the selected material's recipe before anything changes, because removing a
    // thickness in use would leave a recipe slot without a price and block saving.
    if (isMmUsedInCurrentRecipe(mm))
        return InventoryDeleteOutcome::InUse;
    const auto parameter = currentSteelParameter();
    if (!parameter)
        return InventoryDeleteOutcome::Ignored;
    auto prices = parameter->valuesByThicknessMm();
    auto currencies = parameter->currenciesByThicknessMm();
    // Prices and currencies are separate tables and must lose the entry together. A thickness that
    // is in neither leaves both as they were, and the outcome is still Deleted.
    std::erase_if(prices, [&](const auto &entry) { return ThicknessRulesFormat::mmEquals(entry.first, mm); });
    std::erase_if(currencies, [&](const auto &entry) { return ThicknessRulesFormat::mmEquals(entry.first, mm); });
    // Deleting the thinnest thickness moves the base price to the next one; deleting the last one
    // keeps the old base price.
    controller_.draftSteelParams().insert(currentSteelKey(), withTable(*parameter, prices, currencies));
    controller_.steelPriceValidity().insert(currentSteelKey(), true);
    Q_EMIT changed();
    return InventoryDeleteOutcome::Deleted;
}

QString ThicknessRulesEditorModel::languageCode()
{
    // Read from the settings on each call and not cached, so it can differ from textsLanguage_
    // until relocalize has run.
    return AppSettings::instance().locale();
}

} // namespace features::parameters
