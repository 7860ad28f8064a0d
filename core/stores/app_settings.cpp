/*
 * Holds the process-wide settings in bindable properties and moves them between the local
 * preferences, the organisation settings persistence and the code that reads them. Loading fills
 * the per-device values first and then awaits the persistence for the organisation values.
 * Per-device setters change a property and write its preference; organisation setters change
 * properties and then save the whole store. Two methods convert between the store and a settings
 * object, and the incoming direction filters out unusable numbers.
 */
#include "core/stores/app_settings.h"

#include "core/localization/label_translation.h"
#include "core/localization/label_translation_table.h"
#include "core/models/organization_settings.h"
#include "core/models/organization_settings_firestore.h"
#include "core/models/volume_pricing_tier_list_helper.h"
#include "core/services/organization_settings_persistence_service.h"
#include "core/startup/app_repository_registry.h"
#include "core/stores/app_settings_initial_locale_resolver.h"
#include "core/stores/local_preferences.h"
#include "core/utils/exchange_rate_rounding.h"
#include "core/utils/property_update_group.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <memory>

namespace core {

namespace {

// clamp returns NaN unchanged, because both of its comparisons are false, so the caller has to
// refuse NaN itself. Infinity becomes 100 or 0.
double percent(double value)
{
    return std::clamp(value, 0.0, 100.0);
}

// A module size or an exchange rate is a positive number. A stored value that is not (NaN,
// infinite, zero, below zero: a damaged cache or a document written by hand) is refused, and the
// store keeps the last good value instead of pricing with it.
bool isPositive(double value)
{
    return std::isfinite(value) && value > 0;
}

// A price or tax rate may be nothing, never below nothing or not a number.
bool isAmount(double value)
{
    return std::isfinite(value) && value >= 0;
}

// One bad thickness entry makes the whole price unusable, since usablePrices replaces a price as a
// unit. With no thickness entries all_of is true and the base value decides.
bool isUsablePrice(const BomPriceParameter &price)
{
    if (!isAmount(price.value()))
        return false;
    return std::all_of(price.valuesByThicknessMm().begin(), price.valuesByThicknessMm().end(),
                       [](const auto &entry) { return isAmount(entry.second); });
}

void setIf(QBindable<double> property, double value, bool usable)
{
    if (usable)
        property.setValue(value);
}

// Each price of `incoming` that holds only usable numbers; the others stay as `current` has them.
BomUnitPriceParameters usablePrices(const BomUnitPriceParameters &incoming, const BomUnitPriceParameters &current)
{
    QList<BomPriceParameter> prices;
    // Runs once for each key in field order, so the list handed to fromList keeps every price in
    // its place, whether it came from incoming or current.
    for (const QString &key : BomUnitPriceParameters::keysInFieldOrder()) {
        const BomPriceParameter &price = incoming.parameter(key);
        prices.append(isUsablePrice(price) ? price : current.parameter(key));
    }
    return BomUnitPriceParameters::fromList(prices);
}

// Returned by reference so that instance can fill the pointer and resetInstanceForTesting can
// empty it; a plain static object could not be replaced.
std::unique_ptr<AppSettings> &processSettings()
{
    static std::unique_ptr<AppSettings> settings;
    return settings;
}

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

bool translationTableHas(const QString &languageCode)
{
    return LabelTranslationTable::instance().language(languageCode) != nullptr;
}

} // namespace

// Creates the store on first use. The calling thread becomes the one the QObject belongs to, and
// the constructor relies on that when it decides about the event filter.
AppSettings &AppSettings::instance()
{
    auto &settings = processSettings();
    if (!settings)
        settings.reset(new AppSettings());
    return *settings;
}

// Destroys the store, so references taken from instance before this call are dangling; the next
// call to instance builds a new one.
void AppSettings::resetInstanceForTesting()
{
    processSettings().reset();
}

AppSettings::AppSettings()
{
    const OrganizationSettings defaults = OrganizationSettings::defaults();
    paymentTypes_.setValue(defaults.paymentTypes());
    productionStages_.setValue(defaults.productionStages());
    volumePricingTiers_.setValue(defaults.volumePricingTiers());
    thicknessRules_.setValue(defaults.thicknessRules());

    systemBrightness_.setValue(platformBrightness());
    // The binding is evaluated again when a property it read changes. In Light or Dark mode it
    // returns before reading systemBrightness_, so palette changes then have no effect. Assigning
    // isDark_ directly would remove the binding.
    isDark_.setBinding([this] {
        switch (themeMode_.value()) {
        case ThemeMode::Light:
            return false;
        case ThemeMode::Dark:
            return true;
        case ThemeMode::System:
            break;
        }
        return systemBrightness_.value() == Brightness::Dark;
    });

    // Translations follow the language from the first lookup on.
    LabelTranslation::setCurrentLanguage(locale_.value());
    // localeChanged fires only on later changes, which is why the current language is also set
    // once directly above. The connection covers setLocale, load and writes through the bindable
    // alike.
    connect(this, &AppSettings::localeChanged, this, [this] { LabelTranslation::setCurrentLanguage(locale_.value()); });

    // Palette and theme changes of the platform reach the application object. Only a filter on
    // the application's own thread can see them: the back end's functions on a server read these
    // settings first from one of its network threads, where there is no palette to follow.
    if (QCoreApplication *application = QCoreApplication::instance(); application && application->thread() == thread())
        application->installEventFilter(this);
    FirmSettingsSource::install(this);
}

AppSettings::~AppSettings()
{
    // Runs before the properties are destroyed, so the store is withdrawn as a source while its
    // values are still readable.
    FirmSettingsSource::uninstall(this);
}

QCoro::Task<void> AppSettings::load()
{
    LocalPreferences &prefs = LocalPreferences::instance();

    // A stored code that the translation table does not hold would leave every text empty;
    // such a code is replaced like a missing one.
    const std::optional<QString> storedLocale = prefs.getString(key(kLocaleKey));
    if (storedLocale && translationTableHas(*storedLocale)) {
        locale_.setValue(*storedLocale);
    } else {
        // The resolved code is written back, so a later change of the device language does not
        // alter the application's language on the next start.
        const QString resolved = AppSettingsInitialLocaleResolver::resolveFromDeviceLocale(QLocale());
        locale_.setValue(resolved);
        prefs.setString(key(kLocaleKey), resolved);
    }

    if (!prefs.containsKey(key(kThemeModeKey))) {
        themeMode_.setValue(ThemeMode::System);
        prefs.setInt(key(kThemeModeKey), 0);
    } else {
        // Only 0, 1 and 2 are ever written; anything else reads as the system setting.
        const qint64 index = prefs.getInt(key(kThemeModeKey)).value_or(0);
        themeMode_.setValue(index == 1 ? ThemeMode::Light : index == 2 ? ThemeMode::Dark : ThemeMode::System);
    }

    isManager_.setValue(prefs.getBool(key(kIsManagerKey)).value_or(false));

    if (const std::optional<bool> autoHide = prefs.getBool(key(kAutoHideChromeOnScrollKey))) {
        autoHideChromeOnScroll_.setValue(*autoHide);
    } else {
        autoHideChromeOnScroll_.setValue(true);
        prefs.setBool(key(kAutoHideChromeOnScrollKey), true);
    }

    displayCurrency_.setValue(prefs.getString(key(kDisplayCurrencyKey)).value_or(QStringLiteral("TL")));

    // The per-device part above has no suspension point, so it is done by the time the caller gets
    // the task back; only the organisation values have to be awaited.
    co_await persistence().loadInto(*this, false);
}

void AppSettings::setLocale(const QString &languageCode)
{
    locale_.setValue(languageCode);
    LocalPreferences::instance().setString(key(kLocaleKey), languageCode);
}

void AppSettings::setThemeMode(ThemeMode mode)
{
    themeMode_.setValue(mode);
    // These numbers are the stored format and must match the mapping in load: 0 system, 1 light, 2
    // dark.
    LocalPreferences::instance().setInt(key(kThemeModeKey), mode == ThemeMode::Light ? 1 : mode == ThemeMode::Dark ? 2 : 0);
}

void AppSettings::setIsManager(bool value)
{
    isManager_.setValue(value);
    LocalPreferences::instance().setBool(key(kIsManagerKey), value);
}

void AppSettings::setAutoHideChromeOnScroll(bool value)
{
    autoHideChromeOnScroll_.setValue(value);
    LocalPreferences::instance().setBool(key(kAutoHideChromeOnScrollKey), value);
}

void AppSettings::setDisplayCurrency(const QString &currencyCode)
{
    displayCurrency_.setValue(currencyCode);
    LocalPreferences::instance().setString(key(kDisplayCurrencyKey), currencyCode);
}

QCoro::Task<OrganizationSettingsSaveResult> AppSettings::saveDimensionAndRateParameters(DimensionAndRateParameters parameters)
{
    {
        // The inner block closes the update group before the save is awaited, so observers hear of
        // all seven values together and the group does not stay open across a suspension.
        const PropertyUpdateGroup group;
        fullModuleWidth_.setValue(parameters.fullModuleWidth);
        fullModuleLength_.setValue(parameters.fullModuleLength);
        halfModuleWidth_.setValue(parameters.halfModuleWidth);
        halfModuleLength_.setValue(parameters.halfModuleLength);
        kdvRate_.setValue(parameters.kdvRate);
        usdRate_.setValue(ExchangeRateRounding::round(parameters.usdRate));
        eurRate_.setValue(ExchangeRateRounding::round(parameters.eurRate));
    }
    co_return co_await persistence().save(*this);
}

QCoro::Task<OrganizationSettingsSaveResult> AppSettings::setPaymentTypes(QList<PaymentTypeConfig> types)
{
    paymentTypes_.setValue(types);
    co_return co_await persistence().save(*this);
}

QCoro::Task<OrganizationSettingsSaveResult> AppSettings::setProductionStages(QStringList stages)
{
    productionStages_.setValue(stages);
    co_return co_await persistence().save(*this);
}

QCoro::Task<OrganizationSettingsSaveResult> AppSettings::setVolumePricingTiers(QList<VolumePricingTier> tiers)
{
    {
        const PropertyUpdateGroup group;
        // Works from the inside out: copy, make ids unique, then sort. Minimum volumes 50, 0 and
        // 10 become 0, 10 and 50, so the tier starting at 50 is last.
        volumePricingTiers_.setValue(VolumePricingTierListHelper::normalizeOrder(
            VolumePricingTierListHelper::ensureUniqueIds(VolumePricingTierListHelper::clone(tiers))));
        // Takes the tiers from the store, so it must follow the assignment above; inside the group
        // both changes are announced together.
        OrganizationSettingsPersistenceService::syncLegacyPricingRatesFromTiers(*this);
    }
    co_return co_await persistence().save(*this);
}

QCoro::Task<OrganizationSettingsSaveResult> AppSettings::setThicknessRulesAndPriceParams(BomUnitPriceParameters priceParams,
                                                                                         ThicknessRules rules)
{
    {
        const PropertyUpdateGroup group;
        thicknessRules_.setValue(rules.clone());
        priceParams_.setValue(priceParams);
    }
    co_return co_await persistence().save(*this);
}

QCoro::Task<OrganizationSettingsSaveResult> AppSettings::setPriceParams(BomUnitPriceParameters priceParams)
{
    priceParams_.setValue(priceParams);
    co_return co_await persistence().save(*this);
}

void AppSettings::setOrganizationSettingsPersistenceForTesting(OrganizationSettingsPersistenceService *persistence)
{
    // The pointer is not owned and has to stay valid while it is set; null goes back to the
    // registry's persistence.
    persistenceForTesting_ = persistence;
}

bool AppSettings::eventFilter(QObject *watched, QEvent *event)
{
    // A filter on the application object also receives events meant for other objects of its
    // thread, so the target is checked as well as the type.
    if (watched == QCoreApplication::instance()
        && (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::ThemeChange)) {
        systemBrightness_.setValue(platformBrightness());
    }
    return QObject::eventFilter(watched, event);
}

OrganizationSettingsPersistenceService &AppSettings::persistence()
{
    if (persistenceForTesting_)
        return *persistenceForTesting_;
    return AppRepositoryRegistry::organizationSettings();
}

AppSettings::Brightness AppSettings::platformBrightness()
{
    // Qt 6.4 has no colour-scheme query; the palette the platform hands the application tells
    // a dark desktop by its window being darker than its text. Without a GUI application there
    // is no palette, which counts as light.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return Brightness::Light;
    const QPalette palette = QGuiApplication::palette();
    // Window lightness 30 with text 230 gives dark; equal values count as light.
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness()
        ? Brightness::Dark
        : Brightness::Light;
}

OrganizationSettings AppSettings::organizationSettings() const
{
    // The revision is not set here, so that field keeps its initial value. A field added to the
    // settings must be copied here and in applyOrganizationSettings, or it is lost on a round trip
    // through the store.
    OrganizationSettings::Fields fields;
    fields.fullModuleWidth = fullModuleWidth();
    fields.fullModuleLength = fullModuleLength();
    fields.halfModuleWidth = halfModuleWidth();
    fields.halfModuleLength = halfModuleLength();
    fields.kdvRate = kdvRate();
    fields.usdRate = usdRate();
    fields.eurRate = eurRate();
    fields.maxDiscountRate = maxDiscountRate();
    fields.defaultProfitability = defaultProfitability();
    fields.paymentTypes = paymentTypes();
    fields.productionStages = productionStages();
    fields.volumePricingTiers = VolumePricingTierListHelper::clone(volumePricingTiers());
    fields.thicknessRules = thicknessRules().clone();
    fields.priceParams = priceParams();
    return OrganizationSettings(std::move(fields));
}

void AppSettings::applyOrganizationSettings(const OrganizationSettings &organization)
{
    const OrganizationSettings::Fields &incoming = organization.fields();
    const PropertyUpdateGroup group;
    setIf(bindableFullModuleWidth(), incoming.fullModuleWidth, isPositive(incoming.fullModuleWidth));
    setIf(bindableFullModuleLength(), incoming.fullModuleLength, isPositive(incoming.fullModuleLength));
    setIf(bindableHalfModuleWidth(), incoming.halfModuleWidth, isPositive(incoming.halfModuleWidth));
    setIf(bindableHalfModuleLength(), incoming.halfModuleLength, isPositive(incoming.halfModuleLength));
    setIf(bindableKdvRate(), incoming.kdvRate, isAmount(incoming.kdvRate));
    // Rounded before the check: a rate of 0.004 becomes 0 at two decimals and is refused, though
    // it was positive on arrival.
    const double usd = ExchangeRateRounding::round(incoming.usdRate);
    const double eur = ExchangeRateRounding::round(incoming.eurRate);
    setIf(bindableUsdRate(), usd, isPositive(usd));
    setIf(bindableEurRate(), eur, isPositive(eur));
    // Out-of-range percentages are clamped instead of refused: 130 becomes 100 and -5 becomes 0.
    // Only NaN keeps the stored value.
    setIf(bindableMaxDiscountRate(), percent(incoming.maxDiscountRate), !std::isnan(incoming.maxDiscountRate));
    setIf(bindableDefaultProfitability(), percent(incoming.defaultProfitability),
          !std::isnan(incoming.defaultProfitability));
    bindablePaymentTypes().setValue(incoming.paymentTypes);
    bindableProductionStages().setValue(incoming.productionStages);
    bindableVolumePricingTiers().setValue(VolumePricingTierListHelper::normalizeOrder(
        VolumePricingTierListHelper::ensureUniqueIds(VolumePricingTierListHelper::clone(incoming.volumePricingTiers))));
    bindableThicknessRules().setValue(incoming.thicknessRules.clone());
    bindablePriceParams().setValue(usablePrices(incoming.priceParams, priceParams()));
}

bool AppSettings::holdsOrganizationSettings(const OrganizationSettings &organization) const
{
    cloud::MapValue mine = OrganizationSettingsFirestore::toFirestore(organization);
    cloud::MapValue theirs = OrganizationSettingsFirestore::toFirestore(organizationSettings());
    // organizationSettings does not carry the document's revision, so leaving this field in would
    // make equal settings look different.
    mine.erase(QString::fromLatin1(OrganizationSettingsFirestore::kSettingsRevision));
    theirs.erase(QString::fromLatin1(OrganizationSettingsFirestore::kSettingsRevision));
    // Numbers compare by value (an integer 20 equals a real 20.0), lists in order, maps by key.
    return cloud::Value::compare(cloud::Value(std::move(mine)), cloud::Value(std::move(theirs))) == 0;
}

} // namespace core
