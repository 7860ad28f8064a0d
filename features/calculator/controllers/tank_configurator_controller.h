#pragma once

#include "features/calculator/domain/configurator_price_inputs.h"
#include "features/calculator/domain/staff_price_limits.h"
#include "features/calculator/models/tank_configurator_preferences_model.h"
#include "features/calculator/domain/tank_parameters_model.h"
#include "features/calculator/domain/volume_pricing_policy.h"
#include "features/calculator/domain/bom_calculator_service.h"
#include "features/calculator/domain/calculator_settings.h"
#include "features/features_namespace.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QProperty>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>

namespace features::calculator {

// The configurator's one process-wide state: the tank being configured, the price adjustments
// of the price-adjustment screen, and every figure derived from them and from the settings
// (dimensions, validation, thicknesses, rates, volume tier, cost and price).
//
// State cells and computed values are bindable properties: a screen binds to them or listens to
// their signals, and a computed value follows its inputs at once. Two effects run on every
// change: a change of size clears every price adjustment, and a change of the tank is saved to
// the preferences (once the start-up load has finished), saves queued so the last change wins.
class TankConfiguratorController : public QObject {
    Q_OBJECT
    Q_PROPERTY(int aFull READ aFull WRITE setAFull NOTIFY aFullChanged BINDABLE bindableAFull)
    Q_PROPERTY(bool aHalf READ aHalf WRITE setAHalf NOTIFY aHalfChanged BINDABLE bindableAHalf)
    Q_PROPERTY(int bFull READ bFull WRITE setBFull NOTIFY bFullChanged BINDABLE bindableBFull)
    Q_PROPERTY(bool bHalf READ bHalf WRITE setBHalf NOTIFY bHalfChanged BINDABLE bindableBHalf)
    Q_PROPERTY(int hFull READ hFull WRITE setHFull NOTIFY hFullChanged BINDABLE bindableHFull)
    Q_PROPERTY(bool hHalf READ hHalf WRITE setHHalf NOTIFY hHalfChanged BINDABLE bindableHHalf)
    Q_PROPERTY(bool isOfficial READ isOfficial WRITE setIsOfficial NOTIFY isOfficialChanged BINDABLE bindableIsOfficial)
    Q_PROPERTY(bool isStainless READ isStainless WRITE setIsStainless NOTIFY isStainlessChanged BINDABLE bindableIsStainless)
    Q_PROPERTY(double discountPercent READ discountPercent WRITE setDiscountPercent NOTIFY discountPercentChanged BINDABLE bindableDiscountPercent)
    Q_PROPERTY(double discountAmountInclVat READ discountAmountInclVat WRITE setDiscountAmountInclVat NOTIFY discountAmountInclVatChanged BINDABLE bindableDiscountAmountInclVat)
    Q_PROPERTY(double additionalMarginPercent READ additionalMarginPercent WRITE setAdditionalMarginPercent NOTIFY additionalMarginPercentChanged BINDABLE bindableAdditionalMarginPercent)
    Q_PROPERTY(double additionalAmountInclVat READ additionalAmountInclVat WRITE setAdditionalAmountInclVat NOTIFY additionalAmountInclVatChanged BINDABLE bindableAdditionalAmountInclVat)
    Q_PROPERTY(double manualPriceInclVat READ manualPriceInclVat WRITE setManualPriceInclVat NOTIFY manualPriceInclVatChanged BINDABLE bindableManualPriceInclVat)
    Q_PROPERTY(QString paymentType READ paymentType WRITE setPaymentType NOTIFY paymentTypeChanged BINDABLE bindablePaymentType)
    Q_PROPERTY(double paymentTypeAdjustmentPercent READ paymentTypeAdjustmentPercent WRITE setPaymentTypeAdjustmentPercent NOTIFY paymentTypeAdjustmentPercentChanged BINDABLE bindablePaymentTypeAdjustmentPercent)
    Q_PROPERTY(bool isShippingExcluded READ isShippingExcluded WRITE setIsShippingExcluded NOTIFY isShippingExcludedChanged BINDABLE bindableIsShippingExcluded)
    Q_PROPERTY(bool isAssemblyExcluded READ isAssemblyExcluded WRITE setIsAssemblyExcluded NOTIFY isAssemblyExcludedChanged BINDABLE bindableIsAssemblyExcluded)

    Q_PROPERTY(double lengthCm READ lengthCm NOTIFY lengthCmChanged BINDABLE bindableLengthCm)
    Q_PROPERTY(double widthCm READ widthCm NOTIFY widthCmChanged BINDABLE bindableWidthCm)
    Q_PROPERTY(double heightCm READ heightCm NOTIFY heightCmChanged BINDABLE bindableHeightCm)
    Q_PROPERTY(double volumeM3 READ volumeM3 NOTIFY volumeM3Changed BINDABLE bindableVolumeM3)
    Q_PROPERTY(QStringList validationErrors READ validationErrors NOTIFY validationErrorsChanged BINDABLE bindableValidationErrors)
    Q_PROPERTY(bool isValid READ isValid NOTIFY isValidChanged BINDABLE bindableIsValid)
    Q_PROPERTY(double usdRate READ usdRate NOTIFY usdRateChanged BINDABLE bindableUsdRate)
    Q_PROPERTY(double displayUsdRate READ displayUsdRate NOTIFY usdRateChanged)
    Q_PROPERTY(double displayEurRate READ displayEurRate NOTIFY displayEurRateChanged BINDABLE bindableDisplayEurRate)
    Q_PROPERTY(double marginPercent READ marginPercent NOTIFY volumePricingPolicyChanged)
    Q_PROPERTY(double maxDiscountPercent READ maxDiscountPercent NOTIFY volumePricingPolicyChanged)
    Q_PROPERTY(QString displayCurrency READ displayCurrency NOTIFY displayCurrencyChanged BINDABLE bindableDisplayCurrency)
    Q_PROPERTY(double roofThickness READ roofThickness NOTIFY roofThicknessChanged BINDABLE bindableRoofThickness)
    Q_PROPERTY(double baseThickness READ baseThickness NOTIFY baseThicknessChanged BINDABLE bindableBaseThickness)
    Q_PROPERTY(QList<double> layerThicknesses READ layerThicknesses NOTIFY layerThicknessesChanged BINDABLE bindableLayerThicknesses)
    Q_PROPERTY(double totalCostTl READ totalCostTl NOTIFY totalCostTlChanged BINDABLE bindableTotalCostTl)
    Q_PROPERTY(double finalPriceTl READ finalPriceTl NOTIFY finalPriceTlChanged BINDABLE bindableFinalPriceTl)

public:
    enum class DimensionAxis { length, width, height };

    // `tankConfigController`: created on first use, lives for the process.
    static TankConfiguratorController &instance();
    // Tests: the next `instance()` is a fresh controller with the defaults.
    static void resetInstanceForTesting();

    // A controller of its own with `source`'s tank, payment type and price adjustments. It saves
    // nothing and shares no state with `source`: the share picture draws its prices from one, so
    // the configurator on screen is never touched while the picture is made.
    static std::unique_ptr<TankConfiguratorController> createDetachedCopy(const TankConfiguratorController &source);
    // While it lives, instance() answers `controller`. Only for widgets built and rendered in one
    // synchronous step (the share picture); nothing may wait for the event loop meanwhile.
    class ScopedInstance {
    public:
        explicit ScopedInstance(TankConfiguratorController &controller);
        ~ScopedInstance();
        ScopedInstance(const ScopedInstance &) = delete;
        ScopedInstance &operator=(const ScopedInstance &) = delete;

    private:
        TankConfiguratorController *previous_;
    };

    ~TankConfiguratorController() override;

    // The changes one operation makes, told to the figures once: a press of a counter writes the
    // whole count and then the half flag, and each write moves many figures, each with a signal
    // of its own. While a group lives `displayChanged` waits; when the outermost group ends it is
    // emitted once if any figure changed. Outside a group every change emits it at once.
    class ChangeGroup {
    public:
        explicit ChangeGroup(TankConfiguratorController &controller);
        ~ChangeGroup();
        ChangeGroup(const ChangeGroup &) = delete;
        ChangeGroup &operator=(const ChangeGroup &) = delete;

    private:
        TankConfiguratorController &controller_;
    };

    // --- State cells.
    int aFull() const { return aFull_.value(); }
    void setAFull(int value) { aFull_.setValue(value); }
    QBindable<int> bindableAFull() { return &aFull_; }
    bool aHalf() const { return aHalf_.value(); }
    void setAHalf(bool value) { aHalf_.setValue(value); }
    QBindable<bool> bindableAHalf() { return &aHalf_; }
    int bFull() const { return bFull_.value(); }
    void setBFull(int value) { bFull_.setValue(value); }
    QBindable<int> bindableBFull() { return &bFull_; }
    bool bHalf() const { return bHalf_.value(); }
    void setBHalf(bool value) { bHalf_.setValue(value); }
    QBindable<bool> bindableBHalf() { return &bHalf_; }
    int hFull() const { return hFull_.value(); }
    void setHFull(int value) { hFull_.setValue(value); }
    QBindable<int> bindableHFull() { return &hFull_; }
    bool hHalf() const { return hHalf_.value(); }
    void setHHalf(bool value) { hHalf_.setValue(value); }
    QBindable<bool> bindableHHalf() { return &hHalf_; }
    bool isOfficial() const { return isOfficial_.value(); }
    void setIsOfficial(bool value) { isOfficial_.setValue(value); }
    QBindable<bool> bindableIsOfficial() { return &isOfficial_; }
    bool isStainless() const { return isStainless_.value(); }
    void setIsStainless(bool value) { isStainless_.setValue(value); }
    QBindable<bool> bindableIsStainless() { return &isStainless_; }

    double discountPercent() const { return discountPercent_.value(); }
    void setDiscountPercent(double value) { discountPercent_.setValue(value); }
    QBindable<double> bindableDiscountPercent() { return &discountPercent_; }
    double discountAmountInclVat() const { return discountAmountInclVat_.value(); }
    void setDiscountAmountInclVat(double value) { discountAmountInclVat_.setValue(value); }
    QBindable<double> bindableDiscountAmountInclVat() { return &discountAmountInclVat_; }
    double additionalMarginPercent() const { return additionalMarginPercent_.value(); }
    void setAdditionalMarginPercent(double value) { additionalMarginPercent_.setValue(value); }
    QBindable<double> bindableAdditionalMarginPercent() { return &additionalMarginPercent_; }
    double additionalAmountInclVat() const { return additionalAmountInclVat_.value(); }
    void setAdditionalAmountInclVat(double value) { additionalAmountInclVat_.setValue(value); }
    QBindable<double> bindableAdditionalAmountInclVat() { return &additionalAmountInclVat_; }
    double manualPriceInclVat() const { return manualPriceInclVat_.value(); }
    void setManualPriceInclVat(double value) { manualPriceInclVat_.setValue(value); }
    QBindable<double> bindableManualPriceInclVat() { return &manualPriceInclVat_; }
    QString paymentType() const { return paymentType_.value(); }
    void setPaymentType(const QString &value) { paymentType_.setValue(value); }
    QBindable<QString> bindablePaymentType() { return &paymentType_; }
    double paymentTypeAdjustmentPercent() const { return paymentTypeAdjustmentPercent_.value(); }
    void setPaymentTypeAdjustmentPercent(double value) { paymentTypeAdjustmentPercent_.setValue(value); }
    QBindable<double> bindablePaymentTypeAdjustmentPercent() { return &paymentTypeAdjustmentPercent_; }
    bool isShippingExcluded() const { return isShippingExcluded_.value(); }
    void setIsShippingExcluded(bool value) { isShippingExcluded_.setValue(value); }
    QBindable<bool> bindableIsShippingExcluded() { return &isShippingExcluded_; }
    bool isAssemblyExcluded() const { return isAssemblyExcluded_.value(); }
    void setIsAssemblyExcluded(bool value) { isAssemblyExcluded_.setValue(value); }
    QBindable<bool> bindableIsAssemblyExcluded() { return &isAssemblyExcluded_; }

    // --- Computed values.
    TankParametersModel tankParams() const { return tankParams_.value(); }
    // The engine of the current tank with the settings' rules and unit prices, no snapshot.
    BomCalculatorService calculatorService() const { return *calculatorService_.value(); }
    double lengthCm() const { return lengthCm_.value(); }
    QBindable<double> bindableLengthCm() { return &lengthCm_; }
    double widthCm() const { return widthCm_.value(); }
    QBindable<double> bindableWidthCm() { return &widthCm_; }
    double heightCm() const { return heightCm_.value(); }
    QBindable<double> bindableHeightCm() { return &heightCm_; }
    double volumeM3() const { return volumeM3_.value(); }
    QBindable<double> bindableVolumeM3() { return &volumeM3_; }
    QStringList validationErrors() const { return validationErrors_.value(); }
    QBindable<QStringList> bindableValidationErrors() { return &validationErrors_; }
    bool isValid() const { return isValid_.value(); }
    QBindable<bool> bindableIsValid() { return &isValid_; }
    // The settings' rates with two decimals.
    double usdRate() const { return usdRate_.value(); }
    QBindable<double> bindableUsdRate() { return &usdRate_; }
    double displayUsdRate() const { return usdRate_.value(); }
    double displayEurRate() const { return displayEurRate_.value(); }
    QBindable<double> bindableDisplayEurRate() { return &displayEurRate_; }
    VolumePricingPolicy volumePricingPolicy() const { return volumePricingPolicy_.value(); }
    double marginPercent() const { return volumePricingPolicy_.value().marginPercent; }
    double maxDiscountPercent() const { return volumePricingPolicy_.value().maxDiscountPercent; }
    QString displayCurrency() const { return displayCurrency_.value(); }
    QBindable<QString> bindableDisplayCurrency() { return &displayCurrency_; }
    double roofThickness() const { return roofThickness_.value(); }
    QBindable<double> bindableRoofThickness() { return &roofThickness_; }
    double baseThickness() const { return baseThickness_.value(); }
    QBindable<double> bindableBaseThickness() { return &baseThickness_; }
    QList<double> layerThicknesses() const { return layerThicknesses_.value(); }
    QBindable<QList<double>> bindableLayerThicknesses() { return &layerThicknesses_; }
    double totalCostTl() const { return totalCostTl_.value(); }
    QBindable<double> bindableTotalCostTl() { return &totalCostTl_; }
    double finalPriceTl() const { return finalPriceTl_.value(); }
    QBindable<double> bindableFinalPriceTl() { return &finalPriceTl_; }
    // The price in the display currency, without and with VAT; nothing while the display
    // currency's rate is 0 or less.
    std::optional<double> displayPriceExclVat() const { return displayPriceExclVat_.value(); }
    std::optional<double> displayPriceInclVat() const { return displayPriceInclVat_.value(); }

    // --- Pricing operations.
    double shippingCostTl() const;
    double assemblyCostTl() const;
    // The limits for staff under the calling screen's own exclusion choices; nothing while the
    // display currency's rate is 0 or less.
    std::optional<StaffPriceLimits> staffLimits(bool isAssemblyExcluded, bool isShippingExcluded) const;
    bool isManualPriceValid(std::optional<double> price, bool isAssemblyExcluded,
                            bool isShippingExcluded) const;
    bool isDiscountAmountValid(std::optional<double> amount, bool isAssemblyExcluded,
                               bool isShippingExcluded) const;

    // --- Effects and preferences.
    // Clears the nine price adjustments, each as a change of its own.
    void resetPriceAdjustments();
    // Restores the remembered tank; awaited once during start-up, before the first frame.
    QCoro::Task<void> loadPersistedPreferences();

    // --- The counters of the configurator page, with their range rules.
    int dimensionMinimum(DimensionAxis axis) const;
    int dimensionMaximum(DimensionAxis axis) const;
    void incrementDimension(DimensionAxis axis);
    void decrementDimension(DimensionAxis axis);
    void toggleHalfModule(DimensionAxis axis);

Q_SIGNALS:
    void aFullChanged();
    void aHalfChanged();
    void bFullChanged();
    void bHalfChanged();
    void hFullChanged();
    void hHalfChanged();
    void isOfficialChanged();
    void isStainlessChanged();
    void discountPercentChanged();
    void discountAmountInclVatChanged();
    void additionalMarginPercentChanged();
    void additionalAmountInclVatChanged();
    void manualPriceInclVatChanged();
    void paymentTypeChanged();
    void paymentTypeAdjustmentPercentChanged();
    void isShippingExcludedChanged();
    void isAssemblyExcludedChanged();

    void lengthCmChanged();
    void widthCmChanged();
    void heightCmChanged();
    void volumeM3Changed();
    void validationErrorsChanged();
    void isValidChanged();
    void usdRateChanged();
    void displayEurRateChanged();
    void volumePricingPolicyChanged();
    void displayCurrencyChanged();
    void roofThicknessChanged();
    void baseThicknessChanged();
    void layerThicknessesChanged();
    void totalCostTlChanged();
    void finalPriceTlChanged();
    void displayPricesChanged();
    // Something the configurator's figures are drawn from changed: the tank, its dimensions and
    // volume, validity, the display currency, its rates or prices. Once per change group.
    void displayChanged();

private:
    using Dimensions = std::array<int, 6>;

    TankConfiguratorController();

    int wholeOf(DimensionAxis axis) const;
    bool halfOf(DimensionAxis axis) const;
    void setWholeOf(DimensionAxis axis, int value);
    void setHalfOf(DimensionAxis axis, bool value);
    void setUpComputedValues();
    void setUpEffects();
    void setUpDisplayChanges();
    void noteDisplayChange();
    void onDimensionsChanged(const Dimensions &dimensions);
    void onTankChanged(const TankConfiguratorPreferencesModel &record);
    QCoro::Task<void> drainSaves();
    ConfiguratorPriceInputs priceInputs() const;

    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(TankConfiguratorController, int, aFull_, 2, &TankConfiguratorController::aFullChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(TankConfiguratorController, bool, aHalf_, false, &TankConfiguratorController::aHalfChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(TankConfiguratorController, int, bFull_, 2, &TankConfiguratorController::bFullChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(TankConfiguratorController, bool, bHalf_, false, &TankConfiguratorController::bHalfChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(TankConfiguratorController, int, hFull_, 2, &TankConfiguratorController::hFullChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(TankConfiguratorController, bool, hHalf_, false, &TankConfiguratorController::hHalfChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(TankConfiguratorController, bool, isOfficial_, false, &TankConfiguratorController::isOfficialChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(TankConfiguratorController, bool, isStainless_, true, &TankConfiguratorController::isStainlessChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(TankConfiguratorController, double, discountPercent_, 0.0, &TankConfiguratorController::discountPercentChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(TankConfiguratorController, double, discountAmountInclVat_, 0.0, &TankConfiguratorController::discountAmountInclVatChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(TankConfiguratorController, double, additionalMarginPercent_, 0.0, &TankConfiguratorController::additionalMarginPercentChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(TankConfiguratorController, double, additionalAmountInclVat_, 0.0, &TankConfiguratorController::additionalAmountInclVatChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(TankConfiguratorController, double, manualPriceInclVat_, 0.0, &TankConfiguratorController::manualPriceInclVatChanged)
    Q_OBJECT_BINDABLE_PROPERTY(TankConfiguratorController, QString, paymentType_, &TankConfiguratorController::paymentTypeChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(TankConfiguratorController, double, paymentTypeAdjustmentPercent_, 0.0, &TankConfiguratorController::paymentTypeAdjustmentPercentChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(TankConfiguratorController, bool, isShippingExcluded_, false, &TankConfiguratorController::isShippingExcludedChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(TankConfiguratorController, bool, isAssemblyExcluded_, false, &TankConfiguratorController::isAssemblyExcludedChanged)

    // What the figures read of the settings store.
    QProperty<ConfiguratorSettingsValues> settings_;

    QProperty<TankParametersModel> tankParams_;
    QProperty<std::shared_ptr<const BomCalculatorService>> calculatorService_;
    // The full bill-of-materials cost at the rounded dollar rate, computed once per change.
    QProperty<double> bomCostTl_;
    Q_OBJECT_BINDABLE_PROPERTY(TankConfiguratorController, double, lengthCm_, &TankConfiguratorController::lengthCmChanged)
    Q_OBJECT_BINDABLE_PROPERTY(TankConfiguratorController, double, widthCm_, &TankConfiguratorController::widthCmChanged)
    Q_OBJECT_BINDABLE_PROPERTY(TankConfiguratorController, double, heightCm_, &TankConfiguratorController::heightCmChanged)
    Q_OBJECT_BINDABLE_PROPERTY(TankConfiguratorController, double, volumeM3_, &TankConfiguratorController::volumeM3Changed)
    Q_OBJECT_BINDABLE_PROPERTY(TankConfiguratorController, QStringList, validationErrors_, &TankConfiguratorController::validationErrorsChanged)
    Q_OBJECT_BINDABLE_PROPERTY(TankConfiguratorController, bool, isValid_, &TankConfiguratorController::isValidChanged)
    QProperty<bool> hasHeightAreaError_;
    Q_OBJECT_BINDABLE_PROPERTY(TankConfiguratorController, double, usdRate_, &TankConfiguratorController::usdRateChanged)
    Q_OBJECT_BINDABLE_PROPERTY(TankConfiguratorController, double, displayEurRate_, &TankConfiguratorController::displayEurRateChanged)
    Q_OBJECT_BINDABLE_PROPERTY(TankConfiguratorController, VolumePricingPolicy, volumePricingPolicy_, &TankConfiguratorController::volumePricingPolicyChanged)
    Q_OBJECT_BINDABLE_PROPERTY(TankConfiguratorController, QString, displayCurrency_, &TankConfiguratorController::displayCurrencyChanged)
    Q_OBJECT_BINDABLE_PROPERTY(TankConfiguratorController, double, roofThickness_, &TankConfiguratorController::roofThicknessChanged)
    Q_OBJECT_BINDABLE_PROPERTY(TankConfiguratorController, double, baseThickness_, &TankConfiguratorController::baseThicknessChanged)
    Q_OBJECT_BINDABLE_PROPERTY(TankConfiguratorController, QList<double>, layerThicknesses_, &TankConfiguratorController::layerThicknessesChanged)
    QProperty<double> shippingCostTl_;
    QProperty<double> assemblyCostTl_;
    Q_OBJECT_BINDABLE_PROPERTY(TankConfiguratorController, double, totalCostTl_, &TankConfiguratorController::totalCostTlChanged)
    Q_OBJECT_BINDABLE_PROPERTY(TankConfiguratorController, double, finalPriceTl_, &TankConfiguratorController::finalPriceTlChanged)
    Q_OBJECT_BINDABLE_PROPERTY(TankConfiguratorController, std::optional<double>, displayPriceExclVat_, &TankConfiguratorController::displayPricesChanged)
    Q_OBJECT_BINDABLE_PROPERTY(TankConfiguratorController, std::optional<double>, displayPriceInclVat_, &TankConfiguratorController::displayPricesChanged)

    // Effects.
    QProperty<Dimensions> dimensions_;
    QProperty<TankConfiguratorPreferencesModel> preferencesRecord_;
    QPropertyNotifier dimensionsNotifier_;
    QPropertyNotifier preferencesNotifier_;
    std::optional<Dimensions> lastDimensions_;
    bool preferencesLoaded_ = false;
    std::optional<TankConfiguratorPreferencesModel> pendingSave_;
    bool saving_ = false;
    int changeGroups_ = 0;
    bool displayChangePending_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The process-wide configurator controller.
inline TankConfiguratorController &tankConfigController()
{
    return TankConfiguratorController::instance();
}

} // namespace features::calculator
