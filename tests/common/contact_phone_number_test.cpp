/*
 * Covers phone numbers from typed text to dialling: country order, parsing and formatting, the
 * stored E.164 form, the remembered country and the call through a launcher channel. Several tests
 * change state shared by the process, namely the language rules' module, the preferences and the
 * channel registry, and each puts it back so that the following tests are not affected.
 */
#include "common/services/contact_phone_dial_service.h"
#include "common/services/contact_phone_preferences_service.h"
#include "common/utils/contact_phone_constants.h"
#include "common/utils/contact_phone_country_order.h"
#include "common/utils/contact_phone_input_formatter.h"
#include "common/utils/contact_phone_number.h"
#include "common/utils/phone_number_library.h"
#include "core/stores/local_preferences.h"
#include "engine/channel_registry.h"
#include "plugins/api/channel_names.h"
#include "plugins/api/url_launcher_channel.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace common;

namespace {

TEST(ContactPhoneCountryOrder, PrefersTheRegionThenTheLanguage)
{
    // A region on offer wins, so "en_US" gives US. JP is not offered, so "en-JP" falls back to the
    // language and gives GB. DD and FX are former codes read as DE and FR, and the script part in
    // "sr_Latn_RS" is skipped. French without a region gives GB, as does an empty locale.
    const QList<QPair<QString, QString>> cases = {
        {"en", "GB"},    {"de", "DE"},    {"tr", "TR"},    {"fr", "GB"},
        {"en_US", "US"}, {"en-JP", "GB"}, {"de_JP", "DE"}, {"en_DD", "DE"},
        {"fr_FX", "FR"}, {"tr_TR", "TR"}, {"sr_Latn_RS", "RS"}, {"", "GB"},
    };
    for (const auto &[locale, country] : cases)
        EXPECT_EQ(ContactPhoneCountryOrder::preferredCountryForLocale(locale), country)
            << locale.toStdString();
}

TEST(ContactPhoneCountryOrder, ListsThePreferredCountryFirstThenByEnglishName)
{
    // Sorted by English names and not by codes, which is why HR (Croatia) stands between BG and
    // CZ.
    const QStringList expected = QStringLiteral(
        "TR AT AZ BE BG HR CZ DK FI FR GE DE GR HU IQ IT KZ NL NO PL PT QA RO RU SA RS SK ES SE "
        "CH UA AE GB US").split(QLatin1Char(' '));
    EXPECT_EQ(ContactPhoneCountryOrder::orderedCountriesForLocale("tr"), expected);
    const QStringList german = ContactPhoneCountryOrder::orderedCountriesForLocale("de");
    EXPECT_EQ(german.first(), "DE");
    // Another language changes only the order, so the count stays at the 34 codes listed above.
    EXPECT_EQ(german.size(), 34);
    // A country outside the list has no name here and comes back as its code.
    EXPECT_EQ(ContactPhoneCountryOrder::englishCountryName("JP"), "JP");
}

// One typed text with what is stored and shown for it. An empty e164 switches the test to the
// branch for invalid numbers.
struct NumberCase {
    QString typed;
    QString country;
    QString e164;    // empty: not a valid number for the country
    QString display; // how the stored form is shown
};

class ContactPhoneNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ContactPhoneNumberTest, StoresValidNumbersAsE164AndRoundTrips)
{
    const NumberCase &c = GetParam();
    const QString stored = ContactPhoneNumber::normalizeInputToE164(c.typed, c.country);
    const auto error = ContactPhoneNumber::validateOptional(c.typed, c.country);
    if (c.e164.isEmpty()) {
        // An invalid number is not lost: the typed text is stored trimmed, and validation reports
        // the error separately.
        EXPECT_EQ(stored, c.typed.trimmed());
        EXPECT_EQ(error, ContactPhoneNumber::kFormatErrorKey);
    } else {
        EXPECT_EQ(stored, c.e164);
        EXPECT_FALSE(error.has_value());
        // Stored, shown, put back in the box and stored again: nothing drifts.
        EXPECT_EQ(ContactPhoneNumber::resolveCountryForStored(stored), c.country);
        // The box holds the national form: "+905321234567" becomes "532 123 45 67", which has to
        // lead back to the same stored value.
        const QString inBox = ContactPhoneNumber::formatForNationalInput(stored, c.country);
        EXPECT_EQ(ContactPhoneNumber::normalizeInputToE164(inBox, c.country), stored);
        EXPECT_EQ(ContactPhoneDialService::dialUriForStored(stored)->toString(),
                  QStringLiteral("tel:") + stored);
    }
    // Checked for both branches, since invalid text is stored and has to be shown as well.
    EXPECT_EQ(ContactPhoneNumber::formatForDisplay(stored), c.display);
}

INSTANTIATE_TEST_SUITE_P(
    PreferredCountries, ContactPhoneNumberTest,
    ::testing::Values(
        NumberCase{" 0532 123 45 67 ", "TR", "+905321234567", "+90 532 123 45 67"},
        NumberCase{"5321234567", "TR", "+905321234567", "+90 532 123 45 67"},
        NumberCase{"030 12345678", "DE", "+493012345678", "+49 30 12345678"},
        NumberCase{"(201) 555-0123", "US", "+12015550123", "+1 201-555-0123"},
        NumberCase{"07400 123456", "GB", "+447400123456", "+44 7400 123456"},
        NumberCase{"06 12 34 56 78", "FR", "+33612345678", "+33 6 12 34 56 78"},
        NumberCase{"050 123 45 67", "AZ", "+994501234567", "+994 50 123 45 67"},
        // Too short: kept as typed; read back as the first country where it is valid.
        NumberCase{" 999 ", "TR", "", "+90 999"},
        // Nothing the parser can read: kept and shown trimmed.
        NumberCase{"  hello ", "TR", "", "hello"}));

TEST(ContactPhoneNumber, ReadsLegacyNumbersWithoutPlusByTheFirstMatchingCountry)
{
    // Not a Turkish number, but a German mobile one: Germany is the next country tried.
    const auto german = ContactPhoneNumber::tryParseStored("015112345678");
    // Stops the test here if there is no value, because the next lines read through the optional.
    ASSERT_TRUE(german);
    EXPECT_EQ(german->country, "DE");
    EXPECT_EQ(ContactPhoneNumber::formatForDisplay("015112345678"), "+49 1511 2345678");

    const auto turkish = ContactPhoneNumber::tryParseStored("05321234567");
    ASSERT_TRUE(turkish);
    EXPECT_EQ(turkish->e164(), "+905321234567");

    // Valid nowhere: read as a Turkish national number all the same.
    const auto fallback = ContactPhoneNumber::tryParseStored("123");
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->country, "TR");
    // A number can be read without being valid. Dialling asks for validity, so "123" is shown but
    // cannot be called.
    EXPECT_FALSE(ContactPhoneNumber::isValid(*fallback));
    EXPECT_FALSE(ContactPhoneDialService::canDial("123"));
    // Text that cannot be read still needs a country for the input box, and that is TR.
    EXPECT_EQ(ContactPhoneNumber::resolveCountryForStored("hello"), "TR");
    EXPECT_FALSE(ContactPhoneDialService::dialUriForStored("hello"));
}

TEST(ContactPhoneNumber, FormatsPartialInputWhileTyping)
{
    // The grouping grows with the digits: "532" stays whole, and "0532123" loses its 0 and becomes
    // "532 123". A number with a plus follows its own country, although TR is passed in.
    const QList<QPair<QString, QString>> cases = {
        {"", ""},
        {"5", "5"},
        {"532", "532"},
        {"05", "5"},
        {"0532123", "532 123"},
        {"05321234567", "532 123 45 67"},
        // The parser gives up: digits only, one leading zero dropped when more follow.
        {"x0y", "0"},
        {"hello", ""},
        {"+49 30 12345678", "30 12345678"},
    };
    for (const auto &[typed, expected] : cases)
        EXPECT_EQ(ContactPhoneNumber::formatPartialNationalInput(typed, "TR"), expected)
            << typed.toStdString();
}

// A broken installation without the rules' library: every text is treated as no number, the way
// an unreadable one is, and nothing crashes.
TEST(ContactPhoneNumber, WithoutTheRulesLibraryNoTextIsANumber)
{
    // Replaces the module for the whole process. A file that cannot be loaded leaves instance()
    // null, which the calls below have to cope with.
    PhoneNumberLibrary::useModuleFile("libkorvaline_phone_numbers_missing.so");
    // Restores the module however the test ends, so that later tests have the rules again.
    struct Restore {
        ~Restore() { PhoneNumberLibrary::useModuleFile("libkorvaline_phone_numbers.so"); }
    } restore;

    EXPECT_EQ(PhoneNumberLibrary::instance(), nullptr);
    EXPECT_FALSE(ContactPhoneNumber::tryParse("+905321234567"));
    EXPECT_FALSE(ContactPhoneNumber::tryParseStored("05321234567"));
    EXPECT_EQ(ContactPhoneNumber::validateOptional(QString("0532 123 45 67"), "TR"),
              ContactPhoneNumber::kFormatErrorKey);
    EXPECT_EQ(ContactPhoneNumber::normalizeInputToE164(" 0532 123 45 67 ", "TR"), "0532 123 45 67");
    EXPECT_EQ(ContactPhoneNumber::formatForDisplay("+905321234567"), "+905321234567");
    EXPECT_EQ(ContactPhoneNumber::formatForNationalInput("+905321234567", "TR"), "+905321234567");
    // Without the rules there is no grouping: the digits are kept, the leading 0 is dropped, and
    // "0532 123" becomes "532123".
    EXPECT_EQ(ContactPhoneNumber::formatPartialNationalInput("0532 123", "TR"), "532123");
    EXPECT_EQ(ContactPhoneNumber::resolveCountryForStored("+4930123456"), "TR");
    EXPECT_EQ(ContactPhoneConstants::dialCode("TR"), "");
    EXPECT_FALSE(ContactPhoneDialService::canDial("+905321234567"));

    // Restored here as well, to show that the module can be loaded again after a failed attempt.
    PhoneNumberLibrary::useModuleFile("libkorvaline_phone_numbers.so");
    EXPECT_EQ(ContactPhoneNumber::normalizeInputToE164("0532 123 45 67", "TR"), "+905321234567");
}

TEST(ContactPhoneInputFormatter, PastingAnInternationalNumberReportsItsCountry)
{
    // Holds the last reported number, so being empty means that the callback has not run since the
    // last reset.
    std::optional<ContactPhoneParsedNumber> reported;
    ContactPhoneInputFormatter formatter(
        "TR", [&](const ContactPhoneParsedNumber &number) { reported = number; });

    // The cursor goes in at position 3 but comes out at the end, because the text around it was
    // rewritten.
    const TextEditingValue pasted =
        formatter.formatEditUpdate({}, TextEditingValue::collapsedAt("+49 30 12345678", 3));
    ASSERT_TRUE(reported);
    EXPECT_EQ(reported->country, "DE");
    EXPECT_EQ(pasted, TextEditingValue::collapsedAtEnd("30 12345678"));

    // National typing never reports a country and follows the formatter's country.
    reported.reset();
    // Under DE the same formatter drops the 0 of "030123" and groups it as "30 123".
    formatter.setCountry("DE");
    EXPECT_EQ(formatter.formatEditUpdate({}, TextEditingValue::collapsedAt("030123", 2)).text,
              "30 123");
    EXPECT_FALSE(reported);
}

// Gives each test empty preferences in a folder of its own. TearDown runs before dir_ is
// destroyed, so the preferences have left the folder by the time it is deleted.
class ContactPhonePreferencesTest : public ::testing::Test {
protected:
    void SetUp() override { LocalPreferences::resetInstanceForTesting(dir_.path()); }
    void TearDown() override { LocalPreferences::resetInstanceForTesting(); }
    QTemporaryDir dir_;
};

TEST_F(ContactPhonePreferencesTest, RemembersOnlyOneOfThePreferredCountries)
{
    auto &service = ContactPhonePreferencesService::instance();
    EXPECT_FALSE(service.loadLastCountry());
    // With nothing saved the locale decides; once AT is saved, it wins over "de".
    EXPECT_EQ(service.resolveInitialCountry("de"), "DE");

    service.saveLastCountry("AT");
    EXPECT_EQ(service.loadLastCountry(), "AT");
    EXPECT_EQ(service.resolveInitialCountry("de"), "AT");
    // An existing number decides by itself.
    EXPECT_EQ(service.resolveInitialCountryForPhone("de", "+33612345678"), "FR");
    // A blank number counts as no number, so the saved country applies again.
    EXPECT_EQ(service.resolveInitialCountryForPhone("de", "  "), "AT");

    // A stored value is trimmed and put in upper case before it is checked: " gb " is accepted as
    // GB. "jp" is a real country code but not one on offer, so it counts as nothing saved.
    const QList<QPair<QString, std::optional<QString>>> stored = {
        {" gb ", "GB"}, {"jp", std::nullopt}, {"", std::nullopt}, {"TUR", std::nullopt}};
    for (const auto &[text, expected] : stored) {
        LocalPreferences::instance().setString(ContactPhonePreferencesService::kLastCountryKey, text);
        EXPECT_EQ(service.loadLastCountry(), expected) << text.toStdString();
    }
    // A value of another type under the same key is treated as nothing saved.
    LocalPreferences::instance().setInt(ContactPhonePreferencesService::kLastCountryKey, 7);
    EXPECT_FALSE(service.loadLastCountry());
}

// Takes the place of the platform's launcher: it keeps each URL in launched instead of opening it.
// Clearing handlesTel imitates a device without a phone app.
class RecordingLauncher : public plugins::UrlLauncherChannel {
public:
    bool canLaunch(const QUrl &url) const override { return handlesTel && url.scheme() == "tel"; }
    bool launch(const QUrl &url) override
    {
        launched << url;
        return true;
    }
    bool handlesTel = true;
    QList<QUrl> launched;
};

TEST(ContactPhoneDialService, DialsOnlyValidNumbersThroughATelHandler)
{
    // The test keeps its own pointer, so it can change the launcher and read its record after
    // registering it.
    auto launcher = std::make_shared<RecordingLauncher>();
    engine::ChannelRegistry::instance().serve<plugins::UrlLauncherChannel>(
        plugins::channels::kUrlLauncher, launcher);

    EXPECT_TRUE(ContactPhoneDialService::launchDialer("0532 123 45 67"));
    EXPECT_FALSE(ContactPhoneDialService::launchDialer("123"));
    launcher->handlesTel = false;
    // The number is valid, but canLaunch now says no and launch is not called, so the record still
    // holds one entry.
    EXPECT_FALSE(ContactPhoneDialService::launchDialer("+905321234567"));
    ASSERT_EQ(launcher->launched.size(), 1);
    EXPECT_EQ(launcher->launched.first().toString(), "tel:+905321234567");

    // Taking the channel away leaves the shared registry as it was and shows that dialling without
    // any launcher returns false.
    engine::ChannelRegistry::instance().withdraw(plugins::channels::kUrlLauncher);
    EXPECT_FALSE(ContactPhoneDialService::launchDialer("+905321234567"));
}

} // namespace
