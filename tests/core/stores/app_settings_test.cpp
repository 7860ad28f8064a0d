/*
 * Tests the settings store together with the preferences behind it: values are set or written to
 * the file, restartApp drops the store, and a fresh load shows what was kept, replaced or
 * defaulted. The device language and the palette belong to the whole process, so tests that depend
 * on them set them before the load and they are put back afterwards. Organisation values are saved
 * through tasks and raise a stored revision, whereas device choices use plain setters. The last
 * test follows FirmSettingsSource from a living store to the state without one.
 */
#include "core/localization/label_translation.h"
#include "tests/core/support/settings_store_fixture.h"

#include <QApplication>
#include <QPalette>

using namespace core;

namespace {

class AppSettingsTest : public SettingsStoreFixture {
protected:
    void TearDown() override
    {
        // The default locale is shared by the whole process, and a language left over from one
        // test would decide the first-start language in another.
        QLocale::setDefault(QLocale::system());
        SettingsStoreFixture::TearDown();
    }

    // Runs the load to its end, so settings can be read straight afterwards. The device locale has
    // to be set before this call, because the load may choose the language from it.
    void load()
    {
        persistence();
        resultOf(settings().load());
    }
};

TEST_F(AppSettingsTest, FirstStartTakesTheDeviceLanguageAndWritesBackTheDefaults)
{
    struct Row {
        QLocale device;
        const char *expected;
    };
    // French is the row without texts of its own, so it ends up as English.
    const Row rows[] = {
        {QLocale(QLocale::German, QLocale::Germany), "de"},
        {QLocale(QLocale::Turkish, QLocale::Turkey), "tr"},
        {QLocale(QLocale::French, QLocale::France), "en"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "en"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.expected);
        // Removes what the row before wrote. Otherwise the stored "de" of the first row would win
        // over the Turkish device of the second.
        prefs().clear();
        restartApp();
        QLocale::setDefault(row.device);
        load();
        EXPECT_EQ(settings().locale(), QString::fromLatin1(row.expected));
        EXPECT_EQ(LabelTranslation::currentLanguage(), QString::fromLatin1(row.expected));
        EXPECT_EQ(prefs().getString(QStringLiteral("app_locale")), QString::fromLatin1(row.expected));
        EXPECT_EQ(prefs().getInt(QStringLiteral("app_theme_mode")), 0);
        EXPECT_EQ(prefs().getBool(QStringLiteral("param_auto_hide_chrome_on_scroll")), true);
        // These two have defaults when read, false and "TL", but the load doesn't write them to
        // the preferences.
        EXPECT_FALSE(prefs().containsKey(QStringLiteral("param_is_manager")));
        EXPECT_FALSE(prefs().containsKey(QStringLiteral("param_display_currency")));
        EXPECT_EQ(settings().themeMode(), AppSettings::ThemeMode::System);
        EXPECT_EQ(settings().displayCurrency(), QStringLiteral("TL"));
        EXPECT_FALSE(settings().isManager());
    }
}

TEST_F(AppSettingsTest, DeviceChoicesSurviveARestart)
{
    load();
    settings().setLocale(QStringLiteral("tr"));
    // Theme, manager flag, auto-hide and currency are set to something other than their defaults,
    // so a value lost in the restart can't pass for a kept one.
    settings().setThemeMode(AppSettings::ThemeMode::Dark);
    settings().setIsManager(true);
    settings().setAutoHideChromeOnScroll(false);
    settings().setDisplayCurrency(QStringLiteral("USD"));
    EXPECT_EQ(LabelTranslation::currentLanguage(), QStringLiteral("tr"));

    restartApp();
    // A German device would give "de" on a first start, so "tr" after the load can only come from
    // the preferences.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    load();
    EXPECT_EQ(settings().locale(), QStringLiteral("tr"));
    EXPECT_EQ(settings().themeMode(), AppSettings::ThemeMode::Dark);
    EXPECT_TRUE(settings().isDark());
    EXPECT_TRUE(settings().isManager());
    EXPECT_FALSE(settings().autoHideChromeOnScroll());
    EXPECT_EQ(settings().displayCurrency(), QStringLiteral("USD"));
    EXPECT_EQ(prefs().getInt(QStringLiteral("app_theme_mode")), 2);
}

TEST_F(AppSettingsTest, StoredLanguageWithoutTextsAndOddThemeAreRead)
{
    // 7 belongs to no theme mode and is read as System.
    prefs().setValues({{QStringLiteral("app_locale"), QStringLiteral("fr")}, {QStringLiteral("app_theme_mode"), 7}});
    restartApp();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Austria));
    load();
    // "fr" would leave every text empty: the device language takes its place, stored too.
    EXPECT_EQ(settings().locale(), QStringLiteral("de"));
    EXPECT_EQ(prefs().getString(QStringLiteral("app_locale")), QStringLiteral("de"));
    EXPECT_EQ(settings().themeMode(), AppSettings::ThemeMode::System);
}

TEST_F(AppSettingsTest, CorruptPreferencesFileStillLoadsTheDefaults)
{
    {
        QFile file(prefsDir_.filePath(LocalPreferences::fileName()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The object is cut off in the middle. The legible "tr" and the started rate are not
        // rescued: the language comes from the device and the rate is the default 46. The block
        // around it closes the file, so the bytes are on disk before the restart.
        file.write("{\"app_locale\": \"tr\", \"param_usd_rate\": 4");
    }
    restartApp();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    load();
    EXPECT_EQ(settings().locale(), QStringLiteral("en"));
    EXPECT_EQ(settings().usdRate(), 46);
    EXPECT_EQ(settings().productionStages(), OrganizationSettings::defaultProductionStages());
    // The damaged file is kept under another name, and one load makes one copy.
    EXPECT_EQ(QDir(prefsDir_.path()).entryList({QStringLiteral("*.corrupt-*")}, QDir::Files).size(), 1);
}

TEST_F(AppSettingsTest, SystemThemeFollowsThePlatformBrightness)
{
    const QPalette original = QGuiApplication::palette();
    QPalette dark = original;
    // Window and text colours are both set and lie far apart, 30 against 230 here and 240 against
    // 10 below, so the palette is clearly dark or light.
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    QPalette light = original;
    light.setColor(QPalette::Window, QColor(240, 240, 240));
    light.setColor(QPalette::WindowText, QColor(10, 10, 10));

    QApplication::setPalette(light);
    load();
    int changes = 0;
    // Connected after the load, so changes made while loading are not counted.
    QObject::connect(&settings(), &AppSettings::isDarkChanged, &settings(), [&] { ++changes; });
    EXPECT_FALSE(settings().isDark());

    QApplication::setPalette(dark);
    EXPECT_TRUE(settings().isDark());
    EXPECT_EQ(changes, 1);

    settings().setThemeMode(AppSettings::ThemeMode::Light);
    EXPECT_FALSE(settings().isDark());
    // The palette is already dark at this point. Going to light first makes the next line a real
    // change, which the fixed Light mode has to ignore.
    QApplication::setPalette(light);
    QApplication::setPalette(dark);
    EXPECT_FALSE(settings().isDark());

    // The palette is shared by the whole process. The checks above are EXPECTs, which don't leave
    // the test, so this line is reached even when one of them fails.
    QApplication::setPalette(original);
}

TEST_F(AppSettingsTest, TiersAreStoredSortedAndDriveTheOlderLimits)
{
    load();
    // The tiers are given in the wrong order and with the same id. The first one given keeps "ten"
    // although it is sorted to second place, so ids are settled by the order given, not by volume.
    const OrganizationSettingsSaveResult result = resultOf(settings().setVolumePricingTiers({
        VolumePricingTier(QStringLiteral("ten"), 10, 18, 9),
        VolumePricingTier(QStringLiteral("ten"), 0, 30, 50),
    }));
    EXPECT_EQ(result.remote(), OrganizationSettingsSaveResult::Remote::NotShared);
    const QList<VolumePricingTier> tiers = settings().volumePricingTiers();
    ASSERT_EQ(tiers.size(), 2);
    EXPECT_EQ(tiers[0].minVolumeM3(), 0);
    EXPECT_NE(tiers[0].id(), QStringLiteral("ten")); // the repeated id was replaced
    EXPECT_EQ(tiers[1].id(), QStringLiteral("ten"));
    // The older limits take 18 and 9 from the tier that starts at 10, not 30 and 50 from the one
    // that starts at 0.
    EXPECT_EQ(settings().defaultProfitability(), 18);
    EXPECT_EQ(settings().maxDiscountRate(), 9);
    EXPECT_EQ(prefs().getInt(QStringLiteral("organization_settings_revision")), 1);

    // The older limits are held between 0 and 100: 150 becomes 100 and -5 becomes 0.
    resultOf(settings().setVolumePricingTiers({VolumePricingTier(QStringLiteral("a"), 0, 150, -5)}));
    EXPECT_EQ(settings().defaultProfitability(), 100);
    EXPECT_EQ(settings().maxDiscountRate(), 0);
    EXPECT_EQ(prefs().getInt(QStringLiteral("organization_settings_revision")), 2);
}

TEST_F(AppSettingsTest, RatesAreKeptWithTwoDecimalsAndOrganisationValuesSurviveARestart)
{
    load();
    resultOf(settings().saveDimensionAndRateParameters(
        {.fullModuleWidth = 1000, .fullModuleLength = 1100, .halfModuleWidth = 500, .halfModuleLength = 1100,
         .kdvRate = 18, .usdRate = 41.2371, .eurRate = 2.675}));
    EXPECT_EQ(settings().usdRate(), 41.24);
    // The double nearest to 2.675 lies slightly below it, so rounding its exact value gives 2.67.
    // Multiplying by 100 first would yield 267.5 and then 2.68.
    EXPECT_EQ(settings().eurRate(), 2.67);
    EXPECT_EQ(prefs().getDouble(QStringLiteral("param_usd_rate")), 41.24);

    BomUnitPriceParameters prices = BomUnitPriceParameters::fromList(
        {defaultBomPriceParameter(QStringLiteral("labor")).copyWith(650.0)});
    ThicknessRules rules = ThicknessRules::defaults().copyWith(std::nullopt, ThicknessRules::defaultChromeProfile());
    resultOf(settings().setThicknessRulesAndPriceParams(prices, rules));
    resultOf(settings().setPaymentTypes({PaymentTypeConfig(QStringLiteral("Havale"), -2.5)}));
    resultOf(settings().setProductionStages({QStringLiteral("Kesim"), QStringLiteral("Sevkiyat")}));

    restartApp();
    load();
    EXPECT_EQ(settings().fullModuleWidth(), 1000);
    EXPECT_EQ(settings().halfModuleLength(), 1100);
    EXPECT_EQ(settings().kdvRate(), 18);
    EXPECT_EQ(settings().usdRate(), 41.24);
    EXPECT_EQ(settings().priceParams(), prices);
    EXPECT_EQ(settings().thicknessRules(), rules);
    EXPECT_EQ(settings().paymentTypes(), QList<PaymentTypeConfig>{PaymentTypeConfig(QStringLiteral("Havale"), -2.5)});
    EXPECT_EQ(settings().productionStages(), (QStringList{QStringLiteral("Kesim"), QStringLiteral("Sevkiyat")}));
    // Four saves were made before the restart, for dimensions and rates, prices and rules, payment
    // types and stages, and each raised the revision by one.
    EXPECT_EQ(persistence().knownRevision(), 4);
}

} // namespace

// The rules that the screens and the back end share read the firm's settings through
// FirmSettingsSource: the store while it lives, and the values a new store starts with where
// there is none (the back end), never a destroyed store.
TEST_F(AppSettingsTest, SharedRulesReadTheStoreWhileItLivesAndTheInitialValuesWithoutIt)
{
    // Taken from the code rather than written as numbers, so the test holds when a default
    // changes.
    const OrganizationSettings::Fields initial;
    load();
    resultOf(settings().saveDimensionAndRateParameters(
        {.fullModuleWidth = 1000, .fullModuleLength = 1100, .halfModuleWidth = 500, .halfModuleLength = 1100,
         .kdvRate = 18, .usdRate = 41, .eurRate = 44}));
    const FirmSettingsSource &store = FirmSettingsSource::current();
    // The cast gives the address of the base part, which need not equal that of the whole object.
    EXPECT_EQ(&store, static_cast<const FirmSettingsSource *>(&settings()));
    EXPECT_EQ(store.fullModuleWidth(), 1000);
    EXPECT_EQ(store.halfModuleWidth(), 500);
    EXPECT_EQ(store.kdvRate(), 18);
    EXPECT_EQ(store.eurRate(), 44);

    // From here on the reference called store must not be used, as its object is gone; current()
    // has to be asked again.
    AppSettings::resetInstanceForTesting();
    const FirmSettingsSource &none = FirmSettingsSource::current();
    EXPECT_EQ(none.fullModuleWidth(), initial.fullModuleWidth);
    EXPECT_EQ(none.halfModuleWidth(), initial.halfModuleWidth);
    EXPECT_EQ(none.kdvRate(), initial.kdvRate);
    EXPECT_EQ(none.usdRate(), initial.usdRate);
    EXPECT_EQ(none.thicknessRules(), ThicknessRules::defaults());
    // A new store starts from the same values.
    EXPECT_EQ(AppSettings::instance().fullModuleWidth(), none.fullModuleWidth());
    // Nothing has loaded this new store, so it shows the starting rate and not the 44 saved above.
    EXPECT_EQ(AppSettings::instance().eurRate(), none.eurRate());
}
