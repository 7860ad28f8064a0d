#pragma once

#include "core/models/bom_unit_price_parameters.h"
#include "core/models/firm_settings_source.h"
#include "core/models/organization_settings.h"
#include "core/models/organization_settings_save_result.h"
#include "core/models/payment_type_config.h"
#include "core/models/thickness_rules.h"
#include "core/models/volume_pricing_tier.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QProperty>
#include <QString>
#include <QStringList>

namespace core {

class OrganizationSettingsPersistenceService;

// The one settings store of the process. Every screen and service reads the language, the theme,
// the pricing parameters and the production settings from here, through the getters or through
// the bindables (a binding that reads a value follows it).
//
// Two kinds of values:
// - per-device choices, kept in the local preferences only: language, theme mode, manager flag,
//   automatic hiding of the page chrome and the display currency;
// - organisation-wide values that mirror the tenant's organisation settings document. Their
//   setters here hand the whole store to the organisation settings persistence, which caches it
//   and shares it with the tenant's other devices. The persistence itself, and the exchange-rate
//   refresher, assign them directly through the bindables.
//
// Loaded once at start-up from the local preferences; signing out does not clear it.
class AppSettings : public QObject, public FirmSettingsSource {
    Q_OBJECT
    Q_PROPERTY(QString locale READ locale NOTIFY localeChanged BINDABLE bindableLocale)
    Q_PROPERTY(ThemeMode themeMode READ themeMode NOTIFY themeModeChanged BINDABLE bindableThemeMode)
    Q_PROPERTY(bool isDark READ isDark NOTIFY isDarkChanged BINDABLE bindableIsDark)
    Q_PROPERTY(bool isManager READ isManager NOTIFY isManagerChanged BINDABLE bindableIsManager)
    Q_PROPERTY(bool autoHideChromeOnScroll READ autoHideChromeOnScroll NOTIFY autoHideChromeOnScrollChanged
                   BINDABLE bindableAutoHideChromeOnScroll)
    Q_PROPERTY(QString displayCurrency READ displayCurrency NOTIFY displayCurrencyChanged BINDABLE bindableDisplayCurrency)

public:
    enum class ThemeMode { System, Light, Dark };
    Q_ENUM(ThemeMode)
    enum class Brightness { Light, Dark };
    Q_ENUM(Brightness)

    static constexpr const char *kLocaleKey = "app_locale";
    static constexpr const char *kThemeModeKey = "app_theme_mode";
    static constexpr const char *kIsManagerKey = "param_is_manager";
    static constexpr const char *kAutoHideChromeOnScrollKey = "param_auto_hide_chrome_on_scroll";
    static constexpr const char *kDisplayCurrencyKey = "param_display_currency";

    // The seven values of the dimensions and rates screen.
    struct DimensionAndRateParameters {
        double fullModuleWidth = 1080;
        double fullModuleLength = 1080;
        double halfModuleWidth = 540;
        double halfModuleLength = 1080;
        double kdvRate = 20;
        double usdRate = 46;
        double eurRate = 53;
    };

    static AppSettings &instance();
    ~AppSettings() override;
    // Tests: a fresh store with the initial values, as a new process would have before `load`.
    static void resetInstanceForTesting();

    // Start-up: per-device values from the local preferences (writing back the defaults of the
    // language, the theme and the chrome auto-hide when they are missing), then the organisation
    // values from their local cache. Nothing is read from the network. Preference failures
    // propagate.
    QCoro::Task<void> load();

    QString locale() const { return locale_.value(); }
    ThemeMode themeMode() const { return themeMode_.value(); }
    bool isDark() const { return isDark_.value(); }
    bool isManager() const { return isManager_.value(); }
    bool autoHideChromeOnScroll() const { return autoHideChromeOnScroll_.value(); }
    QString displayCurrency() const { return displayCurrency_.value(); }

    double fullModuleWidth() const override { return fullModuleWidth_.value(); }
    double fullModuleLength() const override { return fullModuleLength_.value(); }
    double halfModuleWidth() const override { return halfModuleWidth_.value(); }
    double halfModuleLength() const { return halfModuleLength_.value(); }
    double kdvRate() const override { return kdvRate_.value(); }
    double usdRate() const override { return usdRate_.value(); }
    double eurRate() const override { return eurRate_.value(); }
    double maxDiscountRate() const { return maxDiscountRate_.value(); }
    double defaultProfitability() const { return defaultProfitability_.value(); }
    BomUnitPriceParameters priceParams() const override { return priceParams_.value(); }
    QList<PaymentTypeConfig> paymentTypes() const { return paymentTypes_.value(); }
    QStringList productionStages() const { return productionStages_.value(); }
    QList<VolumePricingTier> volumePricingTiers() const { return volumePricingTiers_.value(); }
    ThicknessRules thicknessRules() const override { return thicknessRules_.value(); }

    QBindable<QString> bindableLocale() { return &locale_; }
    QBindable<ThemeMode> bindableThemeMode() { return &themeMode_; }
    // Computed from the theme mode and the platform brightness; do not assign it.
    QBindable<bool> bindableIsDark() { return &isDark_; }
    QBindable<bool> bindableIsManager() { return &isManager_; }
    QBindable<bool> bindableAutoHideChromeOnScroll() { return &autoHideChromeOnScroll_; }
    QBindable<QString> bindableDisplayCurrency() { return &displayCurrency_; }
    QBindable<double> bindableFullModuleWidth() { return &fullModuleWidth_; }
    QBindable<double> bindableFullModuleLength() { return &fullModuleLength_; }
    QBindable<double> bindableHalfModuleWidth() { return &halfModuleWidth_; }
    QBindable<double> bindableHalfModuleLength() { return &halfModuleLength_; }
    QBindable<double> bindableKdvRate() { return &kdvRate_; }
    QBindable<double> bindableUsdRate() { return &usdRate_; }
    QBindable<double> bindableEurRate() { return &eurRate_; }
    QBindable<double> bindableMaxDiscountRate() { return &maxDiscountRate_; }
    QBindable<double> bindableDefaultProfitability() { return &defaultProfitability_; }
    QBindable<BomUnitPriceParameters> bindablePriceParams() { return &priceParams_; }
    QBindable<QList<PaymentTypeConfig>> bindablePaymentTypes() { return &paymentTypes_; }
    QBindable<QStringList> bindableProductionStages() { return &productionStages_; }
    QBindable<QList<VolumePricingTier>> bindableVolumePricingTiers() { return &volumePricingTiers_; }
    QBindable<ThicknessRules> bindableThicknessRules() { return &thicknessRules_; }

    // Per-device setters: the value changes at once, then the preference is written (a failure
    // of the write propagates; the value stays changed). Nothing goes to the back end.
    void setLocale(const QString &languageCode);
    void setThemeMode(ThemeMode mode);
    void setIsManager(bool value);
    void setAutoHideChromeOnScroll(bool value);
    void setDisplayCurrency(const QString &currencyCode);

    // Organisation setters: the values change at once, then the whole store is saved with a new
    // revision. The result says whether the tenant's document got it; the local cache always
    // does (or the call throws).
    QCoro::Task<OrganizationSettingsSaveResult> saveDimensionAndRateParameters(DimensionAndRateParameters parameters);
    QCoro::Task<OrganizationSettingsSaveResult> setPaymentTypes(QList<PaymentTypeConfig> types);
    QCoro::Task<OrganizationSettingsSaveResult> setProductionStages(QStringList stages);
    // Stored with unique ids, sorted by minimum volume; the last tier's margin and maximum
    // discount become the older single profitability and discount limits.
    QCoro::Task<OrganizationSettingsSaveResult> setVolumePricingTiers(QList<VolumePricingTier> tiers);
    QCoro::Task<OrganizationSettingsSaveResult> setThicknessRulesAndPriceParams(BomUnitPriceParameters priceParams,
                                                                                ThicknessRules rules);
    QCoro::Task<OrganizationSettingsSaveResult> setPriceParams(BomUnitPriceParameters priceParams);

    // The organisation-wide values, with revision 0.
    OrganizationSettings organizationSettings() const;
    // Sets the organisation-wide values in one update: rates kept to two decimals, the two
    // percentages within 0..100, tiers with unique ids sorted by minimum volume. Per-device
    // values are left alone, and so are the older single rates: the caller derives them from the
    // tiers right after. A value no price can be made with (a module size or exchange rate that
    // is not above zero, a tax rate or unit price below zero, anything not a number) is refused:
    // the store keeps its last good value for it.
    void applyOrganizationSettings(const OrganizationSettings &organization);
    // Same content as `organization`, revisions aside, compared as the document would hold it.
    bool holdsOrganizationSettings(const OrganizationSettings &organization) const;

    // Tests: the persistence this store saves through instead of the registry's.
    void setOrganizationSettingsPersistenceForTesting(OrganizationSettingsPersistenceService *persistence);

Q_SIGNALS:
    void localeChanged();
    void themeModeChanged();
    void isDarkChanged();
    void isManagerChanged();
    void autoHideChromeOnScrollChanged();
    void displayCurrencyChanged();
    void fullModuleWidthChanged();
    void fullModuleLengthChanged();
    void halfModuleWidthChanged();
    void halfModuleLengthChanged();
    void kdvRateChanged();
    void usdRateChanged();
    void eurRateChanged();
    void maxDiscountRateChanged();
    void defaultProfitabilityChanged();
    void priceParamsChanged();
    void paymentTypesChanged();
    void productionStagesChanged();
    void volumePricingTiersChanged();
    void thicknessRulesChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppSettings();

    OrganizationSettingsPersistenceService &persistence();
    static Brightness platformBrightness();

    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(AppSettings, QString, locale_, QStringLiteral("en"), &AppSettings::localeChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(AppSettings, ThemeMode, themeMode_, ThemeMode::System, &AppSettings::themeModeChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(AppSettings, double, fullModuleWidth_, 1080, &AppSettings::fullModuleWidthChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(AppSettings, double, fullModuleLength_, 1080, &AppSettings::fullModuleLengthChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(AppSettings, double, halfModuleWidth_, 540, &AppSettings::halfModuleWidthChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(AppSettings, double, halfModuleLength_, 1080, &AppSettings::halfModuleLengthChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(AppSettings, double, kdvRate_, 20, &AppSettings::kdvRateChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(AppSettings, double, usdRate_, 46, &AppSettings::usdRateChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(AppSettings, double, eurRate_, 53, &AppSettings::eurRateChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(AppSettings, double, maxDiscountRate_, 20, &AppSettings::maxDiscountRateChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(AppSettings, double, defaultProfitability_, 25,
                                         &AppSettings::defaultProfitabilityChanged)
    Q_OBJECT_BINDABLE_PROPERTY(AppSettings, BomUnitPriceParameters, priceParams_, &AppSettings::priceParamsChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(AppSettings, bool, isManager_, false, &AppSettings::isManagerChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(AppSettings, bool, autoHideChromeOnScroll_, true,
                                         &AppSettings::autoHideChromeOnScrollChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(AppSettings, QString, displayCurrency_, QStringLiteral("TL"),
                                         &AppSettings::displayCurrencyChanged)
    Q_OBJECT_BINDABLE_PROPERTY(AppSettings, QList<PaymentTypeConfig>, paymentTypes_, &AppSettings::paymentTypesChanged)
    Q_OBJECT_BINDABLE_PROPERTY(AppSettings, QStringList, productionStages_, &AppSettings::productionStagesChanged)
    Q_OBJECT_BINDABLE_PROPERTY(AppSettings, QList<VolumePricingTier>, volumePricingTiers_,
                               &AppSettings::volumePricingTiersChanged)
    Q_OBJECT_BINDABLE_PROPERTY(AppSettings, ThicknessRules, thicknessRules_, &AppSettings::thicknessRulesChanged)
    QProperty<Brightness> systemBrightness_;
    Q_OBJECT_BINDABLE_PROPERTY(AppSettings, bool, isDark_, &AppSettings::isDarkChanged)

    OrganizationSettingsPersistenceService *persistenceForTesting_ = nullptr;
};

} // namespace core
