/*
 * Checks the translation table itself and the lookup and case functions built on it. The table
 * tests walk the raw rows and compare them with a list of keys read from a fixture file, so a key
 * added or removed must change both. The lookup tests go through the current language, which is
 * shared by the whole process, so their fixture saves and restores it around each test. Log output
 * is checked by swapping Qt's message handler for a short scope. The last test passes the language
 * explicitly and needs none of that state.
 */
#include "core/localization/label_translation.h"
#include "core/localization/label_translation_table.h"
#include "tests/support/test_support.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

using namespace core;

namespace {

// Collects every debug line written while it is alive.
class LogCapture {
public:
    // Clears before installing, so lines left by an earlier capture are gone when the first new
    // message arrives. Two captures must not overlap, because they share one list and the inner
    // one would empty it.
    LogCapture()
    {
        lines().clear();
        previous_ = qInstallMessageHandler(&LogCapture::handle);
    }
    // Puts back the handler that was active before, so messages logged after the scope go where
    // they went earlier.
    ~LogCapture() { qInstallMessageHandler(previous_); }

    QStringList captured() const { return lines(); }

private:
    // Static because Qt takes a plain function pointer as handler, which has no object to store
    // into.
    static QStringList &lines()
    {
        static QStringList captured;
        return captured;
    }
    // Ignores the message type, so warnings are captured as well as debug lines, and does not
    // forward to the previous handler.
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        lines().append(message);
    }

    QtMessageHandler previous_ = nullptr;
};

// Returns the trimmed, non-blank lines of the fixture. An unreadable file gives an empty list,
// which the size assertion in the table test turns into a failure.
QStringList fixtureKeys()
{
    QFile file(QStringLiteral(KORVALINE_CORE_FIXTURES_DIR "/translation_keys.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList keys;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (!line.trimmed().isEmpty())
            keys << line.trimmed();
    }
    return keys;
}

// Collects the names in braces, without the braces: "{minPrice} {currency}" gives minPrice and
// currency. A name must start with a lower-case ASCII letter, so "{}" or "{Max}" is not counted.
// Being a set, the result ignores word order and repeats, which may differ between languages.
QSet<QString> placeholders(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("\\{([a-z][A-Za-z0-9]*)\\}"));
    QSet<QString> names;
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        names.insert(it.next().captured(1));
    return names;
}

// Takes the list by value, so sorting leaves the caller's list as it was. Sorting keeps failure
// messages stable, since a QSet hands out its values in no fixed order.
QString joined(QStringList keys)
{
    keys.sort();
    return keys.join(QStringLiteral(", "));
}

// Restores the language after each test, even when an assertion ended it early, so the tests do
// not depend on the order they run in.
class LabelTranslationTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = LabelTranslation::currentLanguage(); }
    void TearDown() override { LabelTranslation::setCurrentLanguage(saved_); }

private:
    QString saved_;
};

TEST_F(LabelTranslationTest, TableHoldsExactlyTheKnownKeysInThreeLanguages)
{
    const QStringList expected = fixtureKeys();
    // Stops here if the fixture could not be read; the comparisons below would only report every
    // table key as unknown.
    ASSERT_EQ(expected.size(), 1525);

    QStringList tableKeys;
    for (const auto &row : LabelTranslationTable::rows())
        tableKeys << QString::fromUtf8(row.key);
    QStringList duplicates;
    // One pass finds both faults because each key must be strictly greater than the one before: a,
    // b, b reports the second b, and a, c, b reports b as out of order.
    for (qsizetype i = 1; i < tableKeys.size(); ++i) {
        if (tableKeys.at(i) <= tableKeys.at(i - 1))
            duplicates << tableKeys.at(i);
    }
    EXPECT_TRUE(duplicates.isEmpty()) << "duplicate or unsorted rows: " << joined(duplicates).toStdString();

    // The sets are subtracted both ways, so a renamed key shows up twice: its old name as missing
    // and its new name as unknown.
    const QSet<QString> expectedSet(expected.begin(), expected.end());
    const QSet<QString> tableSet(tableKeys.begin(), tableKeys.end());
    EXPECT_TRUE((expectedSet - tableSet).isEmpty())
        << "missing: " << joined((expectedSet - tableSet).values()).toStdString();
    EXPECT_TRUE((tableSet - expectedSet).isEmpty())
        << "unknown: " << joined((tableSet - expectedSet).values()).toStdString();

    QStringList languages = LabelTranslationTable::instance().languageCodes();
    // Sorted so that the check does not depend on the order in which the table lists its
    // languages.
    languages.sort();
    EXPECT_EQ(languages, QStringList({"de", "en", "tr"}));
    for (const QString &language : languages)
        EXPECT_EQ(LabelTranslationTable::instance().language(language)->size(), expected.size());
}

TEST_F(LabelTranslationTest, EveryTextIsPresentWithTheSamePlaceholdersInEachLanguage)
{
    // The names callers substitute; a misspelt one would stay on screen in braces.
    static const QSet<QString> known{
        "count", "number", "currency", "percent", "max", "v", "material", "limit", "year",
        "amount", "date", "revision", "mm", "month", "stage", "length", "time", "rate",
        "minPrice", "volume", "min", "k", "v1", "v2", "email", "grandTotal", "current", "new",
        "startDay", "endDay", "week", "requester", "manager", "name", "notes", "datetime", "user",
        "weekday", "priority", "layer", "total", "remaining", "bearer", "selected", "permissions",
        "thickness", "eurSource", "usdSource", "n", "customer", "userCount", "city", "tier", "file",
        "offerPrice", "todayPrice", "server", "width", "height", "megapixels", "reason"};

    QStringList empty;
    QStringList mismatched;
    QStringList unknown;
    for (const auto &row : LabelTranslationTable::rows()) {
        const QString key = QString::fromUtf8(row.key);
        const QString texts[] = {QString::fromUtf8(row.tr), QString::fromUtf8(row.en),
                                 QString::fromUtf8(row.de)};
        // Text made only of spaces counts as empty too.
        if (std::any_of(std::begin(texts), std::end(texts),
                        [](const QString &text) { return text.trimmed().isEmpty(); }))
            empty << key;
        // Turkish serves as the reference. Checking its names against the known ones is enough,
        // because a name found only in English or German is already reported as a mismatch.
        const QSet<QString> names = placeholders(texts[0]);
        if (placeholders(texts[1]) != names || placeholders(texts[2]) != names)
            mismatched << key;
        if (!(names - known).isEmpty())
            unknown << key;
    }
    EXPECT_TRUE(empty.isEmpty()) << "empty text: " << joined(empty).toStdString();
    EXPECT_TRUE(mismatched.isEmpty()) << "placeholders differ: " << joined(mismatched).toStdString();
    EXPECT_TRUE(unknown.isEmpty()) << "unknown placeholder: " << joined(unknown).toStdString();
}

TEST_F(LabelTranslationTest, KeepsTheTextsOtherPartsRelyOn)
{
    struct Case {
        const char *key;
        const char *language;
        const char *text;
    };
    // Texts are expected with their placeholders still in braces: translate() looks the text up
    // and leaves the filling in to its caller. Under "id" each language gives its own name.
    const Case cases[] = {
        {"loading", "en", "Loading..."},
        {"loading", "de", "Laden..."},
        {"id", "tr", "Türkçe"},
        {"id", "en", "English"},
        {"id", "de", "Deutsch"},
        {"app_name", "tr", "Korvaline"},
        {"app_name", "en", "Korvaline"},
        {"app_name", "de", "Korvaline"},
        {"offer_archive_email_subject", "en", "Korvaline Offer Archive: {number}"},
        {"min_allowed_format", "en", "Minimum allowed (maximum 20% discount): {minPrice} {currency}"},
        {"min_allowed_dynamic_format", "en",
         "Minimum allowed (maximum {max} discount): {minPrice} {currency}"},
        {"order_revision_operational_cost_detail", "en",
         "Operational cost: {amount} {currency} ({bearer})"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(LabelTranslation::translate(c.key, c.language), QString::fromUtf8(c.text))
            << c.key << " in " << c.language;
    }
}

TEST_F(LabelTranslationTest, FollowsTheCurrentLanguageWithoutFallback)
{
    LabelTranslation::setCurrentLanguage("de");
    EXPECT_EQ(LabelTranslation::translate("loading"), "Laden...");
    LabelTranslation::setCurrentLanguage("en");
    EXPECT_EQ(LabelTranslation::translate("loading"), "Loading...");

    // A language the table lacks is not an error: empty text and nothing logged.
    const LogCapture log;
    // The capture is already running here, so switching to the unknown language must be silent as
    // well as looking a text up in it.
    LabelTranslation::setCurrentLanguage("fr");
    EXPECT_EQ(LabelTranslation::translate("loading"), QString());
    EXPECT_EQ(LabelTranslation::translate("loading", "fr"), QString());
    EXPECT_TRUE(log.captured().isEmpty()) << log.captured().join(u'\n').toStdString();
}

TEST_F(LabelTranslationTest, MissingKeyGivesEmptyTextAndOneLogLine)
{
    LabelTranslation::setCurrentLanguage("en");
    {
        const LogCapture log;
        EXPECT_EQ(LabelTranslation::translate("no_such_key"), QString());
        EXPECT_EQ(log.captured(), QStringList{"Translation not found: 'no_such_key'"});
    }
    {
        // A fresh capture starts from an empty list, so the one line expected here proves that a
        // key already reported is logged again. The successful lookup of "loading" adds nothing,
        // and the line does not name the language.
        const LogCapture log;
        EXPECT_EQ(LabelTranslation::translate("no_such_key", "de"), QString());
        EXPECT_EQ(LabelTranslation::translate("loading"), "Loading...");
        EXPECT_EQ(log.captured(), QStringList{"Translation not found: 'no_such_key'"});
    }
}

TEST_F(LabelTranslationTest, CanonicalisesTheLanguageItIsGiven)
{
    // Regions are dropped after either separator, and the old codes iw and in become he and id.
    // The canonical code is kept even when the table has no texts for it, as with he.
    const std::pair<const char *, const char *> cases[] = {
        {"tr", "tr"}, {"de", "de"}, {"en_US", "en"}, {"de-AT", "de"}, {"iw", "he"}, {"in", "id"},
    };
    for (const auto &[given, canonical] : cases) {
        LabelTranslation::setCurrentLanguage(given);
        EXPECT_EQ(LabelTranslation::currentLanguage(), canonical) << given;
    }
    // The shortened code must also reach the lookup: de_DE finds the texts stored under de.
    LabelTranslation::setCurrentLanguage("de_DE");
    EXPECT_EQ(LabelTranslation::translate("loading"), "Laden...");
}

TEST_F(LabelTranslationTest, CaseVariantsUseTheCurrentLanguageRules)
{
    LabelTranslation::setCurrentLanguage("tr");
    // Turkish upper-cases "i" to the dotted "İ"; the English rules would give a plain "I".
    EXPECT_EQ(LabelTranslation::translateUpper("loading"), "YÜKLENİYOR...");
    EXPECT_EQ(LabelTranslation::translateTitleCase("assembly_plan_add_reservation_action"),
              "Rezervasyon Ekle");
    EXPECT_EQ(LabelTranslation::translateSentenceCase("assembly_included"), "Montaj dahil");

    LabelTranslation::setCurrentLanguage("en");
    EXPECT_EQ(LabelTranslation::translateUpper("loading"), "LOADING...");
    EXPECT_EQ(LabelTranslation::translateTitleCase("assembly_plan_link_order_action"),
              "Link To Order");
    EXPECT_EQ(LabelTranslation::translateSentenceCase("connectivity_retry_button"), "Try again");
}

// Uses plain TEST because the language is an argument here and the current one is never touched.
TEST(LabelTranslationCaseTest, ChangesCaseByTheRulesOfTheLanguage)
{
    struct Case {
        QString (*operation)(const QString &, const QString &);
        const char *text;
        const char *language;
        const char *expected;
    };
    // Title case treats any run of whitespace as one separator and writes a single space, also at
    // the ends: "  ilk   adım " becomes " İlk Adım ". The rest of each word is lower-cased, so
    // "ÖDEME" becomes "Ödeme". Upper-casing may lengthen the text, as "ß" becomes "SS", and
    // accepts the language code in capitals.
    const Case cases[] = {
        {&LabelTranslation::toUpperLocale, "fiyat", "tr", "FİYAT"},
        {&LabelTranslation::toUpperLocale, "fiyat", "TR", "FİYAT"},
        {&LabelTranslation::toUpperLocale, "fiyat", "en", "FIYAT"},
        {&LabelTranslation::toUpperLocale, "straße", "de", "STRASSE"},
        {&LabelTranslation::toTitleCaseLocale, "  ilk   adım ", "tr", " İlk Adım "},
        {&LabelTranslation::toTitleCaseLocale, "ilk\tadım", "en", "Ilk Adım"},
        {&LabelTranslation::toTitleCaseLocale, "ÖDEME TÜRÜ", "de", "Ödeme Türü"},
        {&LabelTranslation::toTitleCaseLocale, "", "tr", ""},
        {&LabelTranslation::toSentenceCaseLocale, "ÖDEME TÜRÜ", "en", "Ödeme türü"},
        // Lower-casing ignores the language: "I" becomes "i", never the dotless "ı".
        {&LabelTranslation::toSentenceCaseLocale, "IŞIK", "tr", "İşik"},
        {&LabelTranslation::toSentenceCaseLocale, "", "en", ""},
        // Lower-casing "İ" must not leave a combining dot behind for the upper-casing to double.
        {&LabelTranslation::toTitleCaseLocale, "İPTAL İSTEĞİ", "tr", "İptal İsteği"},
        {&LabelTranslation::toSentenceCaseLocale, "İPTAL", "en", "Iptal"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.operation(QString::fromUtf8(c.text), c.language), QString::fromUtf8(c.expected))
            << c.text << " in " << c.language;
    }
}

} // namespace
