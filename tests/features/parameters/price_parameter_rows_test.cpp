/*
 * Checks the text and label helpers behind the price rows: how a row state turns typed text into a
 * value, a validity flag and a currency, how it rewrites its number when the language changes, and
 * which unit and name a price key shows. The row state carries its own language code and is driven
 * directly, with no widget. The label helpers instead follow the process-wide language of
 * LabelTranslation, so the label test sets that first.
 */
#include "core/localization/label_translation.h"
#include "features/parameters/models/price_parameter_row_state.h"
#include "features/parameters/utils/price_parameter_row_labels.h"

#include <gtest/gtest.h>

using namespace core;
using namespace features;
using namespace features::parameters;

namespace {

class PriceParameterRowsTest : public ::testing::Test {
protected:
    // The language is shared by the whole process, so it goes back to Turkish after a test;
    // otherwise an "en" set in one test would leak into the next.
    void TearDown() override { LabelTranslation::setCurrentLanguage(QStringLiteral("tr")); }
};

TEST_F(PriceParameterRowsTest, TypedTextIsJudgedInTheRowsLanguage)
{
    struct Row {
        const char *language;
        const char *text;
        double value;
        bool valid;
    };
    // The separators depend on the row's language: in Turkish "1.250,75" groups with the dot and
    // reads as 1250.75. Zero is valid, while "-2" is still reported as -2 but marked invalid.
    const Row rows[] = {
        {"tr", "1,5", 1.5, true},   {"en", "1.5", 1.5, true},     {"tr", "1.250,75", 1250.75, true},
        {"en", "0", 0, true},       {"en", "-2", -2, false},       {"en", "abc", 0, false},
        {"en", "", 0, false},       {"de", "3,25", 3.25, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        PriceParameterRowState state(0, PriceCurrency::usd, QString::fromLatin1(row.language));
        state.setText(QString::fromUtf8(row.text));
        const PriceParameterRowState::Update update = state.update();
        EXPECT_EQ(update.value, row.value) << "an unreadable text reports 0";
        EXPECT_EQ(update.isValid, row.valid);
        EXPECT_EQ(update.currency, PriceCurrency::usd);
    }
}

TEST_F(PriceParameterRowsTest, LanguageChangeRewritesNumbersAndKeepsOtherText)
{
    PriceParameterRowState state(1.5, PriceCurrency::tl, QStringLiteral("tr"));
    EXPECT_EQ(state.text(), QStringLiteral("1,5"));
    EXPECT_TRUE(state.reformatForLanguage(QStringLiteral("en")));
    EXPECT_EQ(state.text(), QStringLiteral("1.5"));
    EXPECT_FALSE(state.reformatForLanguage(QStringLiteral("en")));

    // Text that is no number stays as typed and the call returns false, yet the row still takes on
    // the new language.
    state.setText(QStringLiteral("12x"));
    EXPECT_FALSE(state.reformatForLanguage(QStringLiteral("de")));
    EXPECT_EQ(state.text(), QStringLiteral("12x"));
    EXPECT_EQ(state.languageCode(), QStringLiteral("de"));
    // The row is German by now, so "2.500" means 2500 and becomes "2,500" in English, not 2.5.
    state.setText(QStringLiteral("2.500"));
    EXPECT_TRUE(state.reformatForLanguage(QStringLiteral("en")));
    EXPECT_EQ(state.text(), QStringLiteral("2,500"));
}

TEST_F(PriceParameterRowsTest, UnitAndNameLabels)
{
    LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
    struct Row {
        const char *key;
        const char *unit;
    };
    const Row rows[] = {
        {"steel_stainless", "kg"}, {"epdm", "m"}, {"kaide", "pcs"}, {"bolt_galvanized", "set"},
        {"welding_wire", "per tank"}, {"labor", "per module"}, {"transport", "per part"}, {"no_such_key", ""},
    };
    for (const Row &row : rows)
        EXPECT_EQ(PriceParameterRowLabels::unitLabel(QString::fromLatin1(row.key)), QString::fromUtf8(row.unit)) << row.key;

    LabelTranslation::setCurrentLanguage(QStringLiteral("tr"));
    EXPECT_EQ(PriceParameterRowLabels::unitLabel(QStringLiteral("labor")), QStringLiteral("modül adedi için"));

    // A key with a translated label wins over the stored name, so "x" is not shown; the custom key
    // below falls back to its stored name.
    EXPECT_EQ(PriceParameterRowLabels::displayName(BomPriceParameter(QStringLiteral("labor"), QStringLiteral("x"), 1,
                                                                     PriceCurrency::tl)),
              LabelTranslation::translate(QStringLiteral("bom_item_labor")));
    EXPECT_EQ(PriceParameterRowLabels::displayName(BomPriceParameter(QStringLiteral("custom"), QStringLiteral("Stored"),
                                                                     1, PriceCurrency::tl)),
              QStringLiteral("Stored"));
}

} // namespace
