/*
 * Holds the configurator's state as a graph of Qt bindings: the state cells feed the tank
 * parameters, these and the settings feed a calculation engine, and its results feed the volume
 * tier, costs and prices. A write to a cell is enough to bring the dependent values up to date.
 * Two notifiers hang on the same cells: one clears the price adjustments when the size changes,
 * the other queues a save once the stored tank has been loaded. Sizes must therefore be written
 * before adjustments. The counter handlers use the plain setters, which check no range, inside a
 * group that joins their display changes into one.
 */
#include "features/calculator/controllers/tank_configurator_controller.h"
#include "features/features_namespace.h"

#include "core/stores/app_settings.h"
#include "core/utils/exchange_rate_rounding.h"
#include "features/calculator/services/tank_configurator_preferences_service.h"
#include "features/calculator/domain/tank_validator.h"
#include "features/calculator/domain/volume_pricing_policy_resolver.h"
#include "features/calculator/domain/configurator_pricing.h"

namespace features::calculator {

namespace {

// Returns the pointer itself by reference, so instance() can fill the slot and
// resetInstanceForTesting() can empty it. The controller is held by a raw pointer, so static
// destruction at process exit does not delete it.
TankConfiguratorController *&instanceSlot()
{
    static TankConfiguratorController *controller = nullptr;
    return controller;
}

// Borrowed, not owned: the override set by ScopedInstance, null while none is alive.
TankConfiguratorController *scopedInstance = nullptr;

// For the counters a side is at most 20 modules in all, so a half module fits beside 19 whole ones
// at most (19.5).
constexpr int kMaxSideWholeModules = 20;
constexpr int kMaxHeightWholeModules = 4;
// With a half layer the whole count stops at 3, which makes 3.5; 4 is reached only without a half.
constexpr int kMaxHeightWholeModulesWithHalf = 3;

// Everything of the settings store that the configurator's figures depend on; read inside the
// binding, it makes the configurator follow the store.
ConfiguratorSettingsValues storeValues()
{
    const AppSettings &settings = AppSettings::instance();
    ConfiguratorSettingsValues values;
    values.moduleSizes = CalculatorSettings::moduleSizes();
    values.usdRate = settings.usdRate();
    values.eurRate = settings.eurRate();
    values.kdvRate = settings.kdvRate();
    values.isManager = settings.isManager();
    values.displayCurrency = settings.displayCurrency();
    values.languageCode = settings.locale();
    values.priceParams = settings.priceParams();
    values.thicknessRules = settings.thicknessRules();
    values.volumePricingTiers = settings.volumePricingTiers();
    return values;
}

} // namespace

// While an override is set it answers first, and the process-wide controller is not even created
// by the call.
TankConfiguratorController &TankConfiguratorController::instance()
{
    if (scopedInstance)
        return *scopedInstance;
    TankConfiguratorController *&controller = instanceSlot();
    if (!controller)
        controller = new TankConfiguratorController();
    return *controller;
}

void TankConfiguratorController::resetInstanceForTesting()
{
    // The slot is emptied before the old controller is destroyed, so it never points to a dying
    // object. Deleting null does nothing, so a call before the first use is harmless. An active
    // ScopedInstance is not affected.
    delete std::exchange(instanceSlot(), nullptr);
}

std::unique_ptr<TankConfiguratorController>
TankConfiguratorController::createDetachedCopy(const TankConfiguratorController &source)
{
    // The constructor is private, so std::make_unique cannot reach it. The copy starts with the
    // default tank and its own bindings to the settings store. Its preferencesLoaded_ stays false
    // because nobody loads preferences into it, and that is what keeps the writes below from being
    // saved.
    std::unique_ptr<TankConfiguratorController> copy(new TankConfiguratorController());
    // The size first: a change of size clears the adjustments, which come after it.
    copy->setAFull(source.aFull());
    copy->setAHalf(source.aHalf());
    copy->setBFull(source.bFull());
    copy->setBHalf(source.bHalf());
    copy->setHFull(source.hFull());
    copy->setHHalf(source.hHalf());
    // From here on the order is free: neither these two flags nor the adjustments are part of
    // Dimensions, so setting one does not clear another.
    copy->setIsOfficial(source.isOfficial());
    copy->setIsStainless(source.isStainless());
    copy->setPaymentType(source.paymentType());
    copy->setDiscountPercent(source.discountPercent());
    copy->setDiscountAmountInclVat(source.discountAmountInclVat());
    copy->setAdditionalMarginPercent(source.additionalMarginPercent());
    copy->setAdditionalAmountInclVat(source.additionalAmountInclVat());
    copy->setManualPriceInclVat(source.manualPriceInclVat());
    copy->setIsShippingExcluded(source.isShippingExcluded());
    copy->setIsAssemblyExcluded(source.isAssemblyExcluded());
    copy->setPaymentTypeAdjustmentPercent(source.paymentTypeAdjustmentPercent());
    return copy;
}

// Keeps the override it replaces, so scopes can nest: with B opened inside A, the end of B brings
// A back and the end of A brings back null. They must end in the reverse order of their creation,
// and the controller must outlive its scope.
TankConfiguratorController::ScopedInstance::ScopedInstance(TankConfiguratorController &controller)
    : previous_(std::exchange(scopedInstance, &controller))
{
}

TankConfiguratorController::ScopedInstance::~ScopedInstance()
{
    scopedInstance = previous_;
}

TankConfiguratorController::TankConfiguratorController()
{
    // The display connections come last, so the signals raised while the bindings get their first
    // values do not cause a displayChanged.
    setUpComputedValues();
    setUpEffects();
    setUpDisplayChanges();
}

TankConfiguratorController::ChangeGroup::ChangeGroup(TankConfiguratorController &controller)
    : controller_(controller)
{
    ++controller_.changeGroups_;
}

TankConfiguratorController::ChangeGroup::~ChangeGroup()
{
    // An inner group only lowers the count and leaves the pending flag for the outermost one. A
    // group in which nothing changed ends silently.
    if (--controller_.changeGroups_ > 0 || !controller_.displayChangePending_)
        return;
    // Cleared before the signal goes out, so a slot that opens a group of its own starts with
    // nothing pending.
    controller_.displayChangePending_ = false;
    emit controller_.displayChanged();
}

void TankConfiguratorController::setUpDisplayChanges()
{
    using C = TankConfiguratorController;
    // The price adjustments are not listed because they reach the display through
    // displayPricesChanged. A new figure on the display needs its signal here. The braced list
    // must have one element type, so each signal in it has to be without arguments.
    for (auto signal : {&C::aFullChanged, &C::aHalfChanged, &C::bFullChanged, &C::bHalfChanged, &C::hFullChanged,
                        &C::hHalfChanged, &C::isOfficialChanged, &C::isStainlessChanged, &C::lengthCmChanged,
                        &C::widthCmChanged, &C::heightCmChanged, &C::volumeM3Changed, &C::isValidChanged,
                        &C::usdRateChanged, &C::displayEurRateChanged, &C::displayCurrencyChanged,
                        &C::displayPricesChanged})
        connect(this, signal, this, &C::noteDisplayChange);
}

void TankConfiguratorController::noteDisplayChange()
{
    if (changeGroups_ > 0) {
        displayChangePending_ = true;
        return;
    }
    emit displayChanged();
}

TankConfiguratorController::~TankConfiguratorController()
{
    *alive_ = false;
}

void TankConfiguratorController::setUpComputedValues()
{
    // Reading the settings store's properties here makes every figure below follow them.
    settings_.setBinding([] { return storeValues(); });
    // The half flags become counts of 0 or 1 next to the whole counts; the default tank gives 2,
    // 2, 2 and 0, 0, 0.
    tankParams_.setBinding([this] {
        return TankParametersModel{aFull_.value(),         bFull_.value(),        hFull_.value(),
                                   aHalf_.value() ? 1 : 0, bHalf_.value() ? 1 : 0, hHalf_.value() ? 1 : 0,
                                   isOfficial_.value(),    isStainless_.value()};
    });
    // Each run builds a new engine, and shared pointers compare by address, so the bindings that
    // read it run again. A figure that comes out the same as before emits no signal.
    calculatorService_.setBinding([this] {
        const ConfiguratorSettingsValues &settings = settings_.value();
        return std::make_shared<const BomCalculatorService>(tankParams_.value(), settings.thicknessRules,
                                                            settings.priceParams);
    });

    lengthCm_.setBinding([this] { return calculatorService_.value()->lengthCm(); });
    widthCm_.setBinding([this] { return calculatorService_.value()->widthCm(); });
    heightCm_.setBinding([this] { return calculatorService_.value()->heightCm(); });
    volumeM3_.setBinding([this] { return calculatorService_.value()->volumeM3(); });

    // The language is an input too: the texts are made again when the user switches it, even if
    // the tank stays the same.
    validationErrors_.setBinding([this] {
        return TankValidator().validate(tankParams_.value(), settings_.value().languageCode);
    });
    isValid_.setBinding([this] { return validationErrors_.value().isEmpty(); });
    // Kept apart from the error texts, which depend on the language, because priceInputs() hands
    // this answer to the price rules.
    hasHeightAreaError_.setBinding([this] { return TankValidator().hasHeightAreaError(tankParams_.value()); });

    // The costs and prices below read the rounded rates, not the raw ones in settings_, so they
    // agree with the rates the controller reports.
    usdRate_.setBinding([this] { return ExchangeRateRounding::round(settings_.value().usdRate); });
    displayEurRate_.setBinding([this] { return ExchangeRateRounding::round(settings_.value().eurRate); });
    // A change of size can move the tank into another tier, and with it the margin and the largest
    // discount.
    volumePricingPolicy_.setBinding([this] {
        return VolumePricingPolicyResolver::resolve(settings_.value().volumePricingTiers, volumeM3_.value());
    });
    displayCurrency_.setBinding([this] { return settings_.value().displayCurrency; });

    roofThickness_.setBinding([this] { return calculatorService_.value()->roofSheetThickness(); });
    baseThickness_.setBinding([this] { return calculatorService_.value()->baseSheetThickness(); });
    layerThicknesses_.setBinding([this] { return calculatorService_.value()->layerThicknesses(); });

    bomCostTl_.setBinding([this] { return calculatorService_.value()->totalCostTl(usdRate_.value()); });
    // The full shipping cost, whether or not shipping is excluded: the exclusion flag goes to the
    // price rules through priceInputs(). The assembly cost below works the same way.
    shippingCostTl_.setBinding([this] {
        const BomUnitPriceParameters &prices = settings_.value().priceParams;
        const double usd = usdRate_.value();
        const double eur = displayEurRate_.value();
        return ConfiguratorPricing::shippingCostTl(tankParams_.value(), prices.transport().toTl(usd, eur),
                                                   prices.transportBase().toTl(usd, eur));
    });
    assemblyCostTl_.setBinding([this] {
        const BomUnitPriceParameters &prices = settings_.value().priceParams;
        const double usd = usdRate_.value();
        const double eur = displayEurRate_.value();
        return ConfiguratorPricing::assemblyCostTl(calculatorService_.value()->wallModuleCount(),
                                                   volumeM3_.value(), prices.montage().toTl(usd, eur),
                                                   prices.montageBonus().toTl(usd, eur));
    });
    // Calling priceInputs() inside a binding makes the binding depend on every cell that function
    // reads, so a single changed adjustment recomputes the totals.
    totalCostTl_.setBinding([this] { return ConfiguratorPricing::totalCostTl(priceInputs()); });
    finalPriceTl_.setBinding([this] { return ConfiguratorPricing::finalPriceTl(priceInputs()); });
    displayPriceExclVat_.setBinding([this] {
        return ConfiguratorPricing::displayPriceExclVat(finalPriceTl_.value(), priceInputs());
    });
    displayPriceInclVat_.setBinding([this] {
        return ConfiguratorPricing::displayPriceInclVat(finalPriceTl_.value(), priceInputs());
    });
}

void TankConfiguratorController::setUpEffects()
{
    // Holds the size alone, so switching the official or stainless choice does not clear the
    // adjustments.
    dimensions_.setBinding([this] {
        return Dimensions{aFull_.value(), aHalf_.value() ? 1 : 0, bFull_.value(),
                          bHalf_.value() ? 1 : 0, hFull_.value(), hHalf_.value() ? 1 : 0};
    });
    // The first run only records the size.
    onDimensionsChanged(dimensions_.value());
    // The notifier is kept in a member because the registration ends when it is destroyed.
    dimensionsNotifier_ = dimensions_.addNotifier([this] { onDimensionsChanged(dimensions_.value()); });

    preferencesRecord_.setBinding([this] {
        TankConfiguratorPreferencesModel record;
        record.aFull = aFull_.value();
        record.aHalf = aHalf_.value();
        record.bFull = bFull_.value();
        record.bHalf = bHalf_.value();
        record.hFull = hFull_.value();
        record.hHalf = hHalf_.value();
        record.isStainless = isStainless_.value();
        record.isOfficial = isOfficial_.value();
        return record;
    });
    // Evaluates the record once; nothing is saved, since preferencesLoaded_ is still false during
    // construction.
    onTankChanged(preferencesRecord_.value());
    preferencesNotifier_ = preferencesRecord_.addNotifier([this] { onTankChanged(preferencesRecord_.value()); });
}

// Gathers the inputs of the price rules in one place. An input added here is followed by the price
// bindings without further work. It must not read totalCostTl_, finalPriceTl_ or the display
// prices: their bindings call this function, so that would be a binding loop.
ConfiguratorPriceInputs TankConfiguratorController::priceInputs() const
{
    const ConfiguratorSettingsValues &settings = settings_.value();
    ConfiguratorPriceInputs in;
    in.bomCostTl = bomCostTl_.value();
    in.shippingCostTl = shippingCostTl_.value();
    in.assemblyCostTl = assemblyCostTl_.value();
    in.hasHeightAreaError = hasHeightAreaError_.value();
    in.marginPercent = volumePricingPolicy_.value().marginPercent;
    in.maxDiscountPercent = volumePricingPolicy_.value().maxDiscountPercent;
    in.vatPercent = settings.kdvRate;
    in.isManager = settings.isManager;
    in.displayCurrency = displayCurrency_.value();
    in.usdRate = usdRate_.value();
    in.eurRate = displayEurRate_.value();
    in.discountPercent = discountPercent_.value();
    in.discountAmountInclVat = discountAmountInclVat_.value();
    in.additionalMarginPercent = additionalMarginPercent_.value();
    in.additionalAmountInclVat = additionalAmountInclVat_.value();
    in.manualPriceInclVat = manualPriceInclVat_.value();
    in.paymentTypeAdjustmentPercent = paymentTypeAdjustmentPercent_.value();
    in.isShippingExcluded = isShippingExcluded_.value();
    in.isAssemblyExcluded = isAssemblyExcluded_.value();
    return in;
}

// --- Pricing operations -------------------------------------------------------------------

double TankConfiguratorController::shippingCostTl() const
{
    return shippingCostTl_.value();
}

double TankConfiguratorController::assemblyCostTl() const
{
    return assemblyCostTl_.value();
}

// The two flags are the caller's choices and may differ from the stored exclusion cells, which
// priceInputs() also carries. Both are plain bools with assembly first, so swapped arguments still
// compile.
std::optional<StaffPriceLimits> TankConfiguratorController::staffLimits(bool isAssemblyExcluded,
                                                                        bool isShippingExcluded) const
{
    return ConfiguratorPricing::staffLimits(priceInputs(), isAssemblyExcluded, isShippingExcluded);
}

bool TankConfiguratorController::isManualPriceValid(std::optional<double> price,
                                                    bool isAssemblyExcluded,
                                                    bool isShippingExcluded) const
{
    // The limits are worked out under the same two flags as the price being checked. They are
    // computed for managers as well; the price rules receive the role and decide what counts.
    return ConfiguratorPricing::isManualPriceValid(price, settings_.value().isManager,
                                                   staffLimits(isAssemblyExcluded, isShippingExcluded));
}

bool TankConfiguratorController::isDiscountAmountValid(std::optional<double> amount,
                                                       bool isAssemblyExcluded,
                                                       bool isShippingExcluded) const
{
    return ConfiguratorPricing::isDiscountAmountValid(amount, settings_.value().isManager,
                                                      staffLimits(isAssemblyExcluded, isShippingExcluded));
}

// --- Effects and preferences --------------------------------------------------------------

void TankConfiguratorController::resetPriceAdjustments()
{
    // Going back to defaults through the setters tells the bound screens. A cell that already
    // holds its default emits nothing, so a second reset in a row is silent.
    setDiscountPercent(0);
    setDiscountAmountInclVat(0);
    setAdditionalMarginPercent(0);
    setAdditionalAmountInclVat(0);
    setManualPriceInclVat(0);
    setPaymentTypeAdjustmentPercent(0);
    setPaymentType(QString());
    setIsShippingExcluded(false);
    setIsAssemblyExcluded(false);
}

void TankConfiguratorController::onDimensionsChanged(const Dimensions &dimensions)
{
    // Stores the new size before anything is cleared. Without a previous size, on the run in the
    // constructor, nothing is reset.
    const std::optional<Dimensions> previous = std::exchange(lastDimensions_, dimensions);
    // Adjustments were agreed for one size of tank; any other size starts from the list price.
    if (previous && *previous != dimensions)
        resetPriceAdjustments();
}

void TankConfiguratorController::onTankChanged(const TankConfiguratorPreferencesModel &record)
{
    // Drops changes until the load has finished, so neither the defaults nor the half-restored
    // tank overwrites the stored record.
    if (!preferencesLoaded_)
        return;
    // There is one waiting place, not a list. If a save of A is running and the tank becomes B and
    // then C, C replaces B, and the loop in drainSaves() writes C after A.
    pendingSave_ = record;
    if (!saving_)
        drainSaves();
}

QCoro::Task<void> TankConfiguratorController::drainSaves()
{
    // One save at a time, always of the newest record: a change made while a save is under way
    // is written after it, so the file never ends on an older tank.
    const std::weak_ptr<bool> alive = alive_;
    saving_ = true;
    while (pendingSave_) {
        // Emptied before the wait, so a record that arrives during the save is seen as new by the
        // loop condition.
        const TankConfiguratorPreferencesModel record = *std::exchange(pendingSave_, std::nullopt);
        co_await TankConfiguratorPreferencesService::instance().save(record);
        // The controller may be destroyed during the wait. The weak pointer lives in the
        // coroutine, so it can be asked without touching members; past this point they may no
        // longer exist.
        if (alive.expired() || !*alive.lock())
            co_return;
    }
    saving_ = false;
}

QCoro::Task<void> TankConfiguratorController::loadPersistedPreferences()
{
    const std::weak_ptr<bool> alive = alive_;
    // Turns saving off for the whole load, including the setter calls below, so restoring a tank
    // does not write it straight back.
    preferencesLoaded_ = false;
    const std::optional<TankConfiguratorPreferencesModel> record =
        co_await TankConfiguratorPreferencesService::instance().load();
    if (alive.expired() || !*alive.lock())
        co_return;
    if (record) {
        // These writes count as changes of size, so a restored tank that differs from the current
        // one clears any adjustments.
        setAFull(record->aFull);
        setAHalf(record->aHalf);
        setBFull(record->bFull);
        setBHalf(record->bHalf);
        setHFull(record->hFull);
        setHHalf(record->hHalf);
        setIsStainless(record->isStainless);
        setIsOfficial(record->isOfficial);
    }
    // Set even when no record was found; otherwise a first start would never save anything.
    preferencesLoaded_ = true;
}

// --- Counters -----------------------------------------------------------------------------

int TankConfiguratorController::dimensionMinimum(DimensionAxis axis) const
{
    // The height counter stops at one whole layer, while a side may go down to 0 whole modules
    // with its half.
    return axis == DimensionAxis::height ? 1 : 0;
}

int TankConfiguratorController::dimensionMaximum(DimensionAxis axis) const
{
    if (axis != DimensionAxis::height)
        return kMaxSideWholeModules;
    // Depends on the current half flag, so the answer changes after setHalfOf(); the handlers read
    // it before they write.
    return hHalf() ? kMaxHeightWholeModulesWithHalf : kMaxHeightWholeModules;
}

// Length maps to a, width to b and height to h. Height leaves the switch by break, so the function
// ends in a return on every path.
int TankConfiguratorController::wholeOf(DimensionAxis axis) const
{
    switch (axis) {
    case DimensionAxis::length:
        return aFull();
    case DimensionAxis::width:
        return bFull();
    case DimensionAxis::height:
        break;
    }
    return hFull();
}

bool TankConfiguratorController::halfOf(DimensionAxis axis) const
{
    switch (axis) {
    case DimensionAxis::length:
        return aHalf();
    case DimensionAxis::width:
        return bHalf();
    case DimensionAxis::height:
        break;
    }
    return hHalf();
}

// Writes without a range check; the handlers keep the limits before they call it.
void TankConfiguratorController::setWholeOf(DimensionAxis axis, int value)
{
    switch (axis) {
    case DimensionAxis::length:
        setAFull(value);
        return;
    case DimensionAxis::width:
        setBFull(value);
        return;
    case DimensionAxis::height:
        setHFull(value);
        return;
    }
}

void TankConfiguratorController::setHalfOf(DimensionAxis axis, bool value)
{
    switch (axis) {
    case DimensionAxis::length:
        setAHalf(value);
        return;
    case DimensionAxis::width:
        setBHalf(value);
        return;
    case DimensionAxis::height:
        setHHalf(value);
        return;
    }
}

// Each handler writes the whole count before the half flag, as two changes.
void TankConfiguratorController::incrementDimension(DimensionAxis axis)
{
    const ChangeGroup group(*this);
    const bool height = axis == DimensionAxis::height;
    const int whole = wholeOf(axis);
    const bool half = halfOf(axis);
    const int maximum = dimensionMaximum(axis);

    // 3.5 layers go up to 4, the highest a tank can be.
    if (height && whole == kMaxHeightWholeModulesWithHalf && half) {
        // With the half set the maximum is 3, so the check further down would refuse this press;
        // this case has to come first.
        setWholeOf(axis, kMaxHeightWholeModules);
        setHalfOf(axis, false);
        return;
    }
    if (whole >= maximum)
        return;
    setWholeOf(axis, whole + 1);
    // Height is compared with 4, not with its maximum of 3 while a half is set, so 2.5 goes to 3.5
    // and keeps the half. A side at 19.5 goes to 20 and loses it.
    const bool reachedTop = height ? whole + 1 == kMaxHeightWholeModules : whole + 1 == maximum;
    if (reachedTop && half)
        setHalfOf(axis, false);
}

void TankConfiguratorController::decrementDimension(DimensionAxis axis)
{
    const ChangeGroup group(*this);
    int whole = wholeOf(axis);
    // The local count is lowered too, so the test below sees the new value. A side of 1 becomes
    // 0.5 and stays there on the next press; 1.5 also becomes 0.5.
    if (whole > dimensionMinimum(axis))
        setWholeOf(axis, --whole);
    // No axis is left at zero: the half module remains. This holds for a height of 0 brought
    // in from elsewhere too, which becomes half a layer.
    if (whole == 0)
        setHalfOf(axis, true);
}

void TankConfiguratorController::toggleHalfModule(DimensionAxis axis)
{
    const ChangeGroup group(*this);
    const int whole = wholeOf(axis);
    const bool half = halfOf(axis);

    if (axis == DimensionAxis::height) {
        if (!half) {
            // Four layers have no room for a half, so 4 becomes 3.5. Lowering the whole count
            // first avoids passing through 4.5.
            if (whole >= kMaxHeightWholeModules)
                setWholeOf(axis, kMaxHeightWholeModulesWithHalf);
            setHalfOf(axis, true);
        } else if (whole != 0) {
            setHalfOf(axis, false);
        }
        return;
    }
    // With no whole module the half is all that is left of the side, so it cannot be switched off
    // here.
    if (whole == 0) {
        setHalfOf(axis, true);
        return;
    }
    if (half) {
        setHalfOf(axis, false);
        return;
    }
    const int maximum = dimensionMaximum(axis);
    // A full side of 20 gives up one whole module and becomes 19.5; at 19 or less the half is
    // simply added.
    if (whole >= maximum)
        setWholeOf(axis, maximum - 1);
    setHalfOf(axis, true);
}

} // namespace features::calculator
