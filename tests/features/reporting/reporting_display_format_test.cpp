/*
 * Checks how reporting amounts turn into text: lira amounts divided by a rate, then amounts,
 * volumes and percentages written per language, then the short period labels of a chart. Expected
 * results are literals, so a change in grouping, decimals or sign position shows as a failed
 * comparison. The display formatter gets its language as an argument. The chart formatter reads it
 * from LabelTranslation's current language, which is shared state, so that test sets the language
 * through a guard before each label.
 */
#include "core/localization/label_translation.h"
#include "features/reporting/utils/reporting_chart_formatter.h"
#include "features/reporting/utils/reporting_currency_converter.h"
#include "features/reporting/utils/reporting_display_formatter.h"
#include "features/reporting/domain/reporting_period_resolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace features::reporting;
using core::LabelTranslation;
using core::PriceCurrency;

namespace {

const QString tr = QStringLiteral("tr");
const QString en = QStringLiteral("en");
const QString de = QStringLiteral("de");

// Sets the shared language for one scope. The destructor puts back "tr" whatever language was set
// before, so when a nested guard ends, "tr" is in force even though an outer guard is still alive.
class LanguageGuard {
public:
    explicit LanguageGuard(const QString &language) { LabelTranslation::setCurrentLanguage(language); }
    ~LanguageGuard() { LabelTranslation::setCurrentLanguage(QStringLiteral("tr")); }
};

} // namespace

// A foreign amount is the lira amount divided by that currency's rate: 1000 at a usd rate of 40
// gives 25. Lira passes through untouched, even with both rates at 0. A zero, negative, infinite
// or NaN rate gives no value instead of a number that looks real; dividing by infinity, for one,
// would give 0.
TEST(ReportingCurrencyConverter, DividesByAUsableRateAndOtherwiseGivesNothing)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        std::optional<double> amount;
        PriceCurrency currency;
        // Same order as the arguments of convertTryAmount, eur before usd. The rows use different
        // values for the two, so a swap would be noticed: usd 40 gives 25, where 53 would not.
        double eur, usd;
        std::optional<double> expected;
    } cases[] = {
        {1000, PriceCurrency::usd, 53, 40, 25},
        {1000, PriceCurrency::eur, 50, 40, 20},
        {1000, PriceCurrency::tl, 0, 0, 1000},
        {1000, PriceCurrency::usd, 53, 0, std::nullopt},
        {1000, PriceCurrency::usd, 53, -40, std::nullopt},
        {1000, PriceCurrency::usd, 53, inf, std::nullopt},
        {1000, PriceCurrency::usd, 53, nan, std::nullopt},
        {1000, PriceCurrency::eur, 0, 40, std::nullopt},
        {std::nullopt, PriceCurrency::tl, 53, 40, std::nullopt},
        {std::nullopt, PriceCurrency::usd, 53, 40, std::nullopt},
        // The quotient is not shortened before formatting.
        {100, PriceCurrency::usd, 53, 3, 100.0 / 3},
    };
    for (const auto &c : cases) {
        // The comparison is exact, without a tolerance, so 100 / 3 has to come back as the same
        // double. A missing amount is printed as -1 in the failure message.
        EXPECT_EQ(ReportingCurrencyConverter::convertTryAmount(c.amount, c.currency, c.eur, c.usd), c.expected)
            << c.amount.value_or(-1) << " " << int(c.currency) << " " << c.usd << " " << c.eur;
    }
    // Lira has no rate, so its result looks the same as that of an unusable rate. A caller has to
    // test for lira itself before it takes nullopt as a failure.
    EXPECT_EQ(ReportingCurrencyConverter::rateForCurrency(PriceCurrency::tl, 53, 46), std::nullopt);
    EXPECT_EQ(ReportingCurrencyConverter::rateForCurrency(PriceCurrency::eur, 53, 46), 53);
    EXPECT_EQ(ReportingCurrencyConverter::rateForCurrency(PriceCurrency::usd, 53, 46), 46);
    EXPECT_EQ(ReportingCurrencyConverter::rateForCurrency(PriceCurrency::eur, 0, 46), std::nullopt);
    EXPECT_EQ(ReportingCurrencyConverter::rateForCurrency(PriceCurrency::usd, 53, inf), std::nullopt);
}

// A missing value, or one that can't be computed, becomes a dash, never a zero: convertedAmount
// with a eur rate of 0 gives "—", and so does a conversion of 0 out of 0. Amounts keep two
// decimals, volumes and percentages one, so 1234.56 m³ reads 1,234.6 in English. A share above 100
// is not capped. Without a share, labelWithShare returns the bare label with no empty brackets.
TEST(ReportingDisplayFormatter, AmountsVolumesAndPercentagesInEachLanguage)
{
    using F = ReportingDisplayFormatter;
    const struct {
        // Filled while the table is built, so all formatter calls have run before the first
        // comparison.
        QString actual;
        QString expected;
    } cases[] = {
        {F::currencyAmount(1234567.891, tr, PriceCurrency::tl), QStringLiteral("1.234.567,89 TL")},
        {F::currencyAmount(1234567.891, en, PriceCurrency::usd), QStringLiteral("1,234,567.89 USD")},
        {F::currencyAmount(1234567.891, de, PriceCurrency::eur), QStringLiteral("1.234.567,89 EUR")},
        {F::currencyAmount(-20000, tr, PriceCurrency::tl), QStringLiteral("-20.000,00 TL")},
        {F::currencyAmount(std::nullopt, en, PriceCurrency::usd), QStringLiteral("—")},
        {F::convertedAmount(PriceCurrency::usd, en, 1000, 53, 40), QStringLiteral("25.00 USD")},
        {F::convertedAmount(PriceCurrency::eur, en, 1000, 0, 40), QStringLiteral("—")},
        {F::convertedAmount(PriceCurrency::usd, tr, 1000, 53, -1), QStringLiteral("—")},
        {F::convertedAmount(PriceCurrency::tl, tr, 1000, 0, 0), QStringLiteral("1.000,00 TL")},
        {F::volume(2.5, tr), QStringLiteral("2,5 m³")},
        {F::volume(1234.56, en), QStringLiteral("1,234.6 m³")},
        {F::volume(std::nullopt, de), QStringLiteral("—")},
        {F::marginPercent(33.333, tr), QStringLiteral("%33,3")},
        {F::marginPercent(33.333, de), QStringLiteral("33,3 %")},
        {F::marginPercent(33.333, en), QStringLiteral("33.3%")},
        {F::marginPercent(std::nullopt, en), QStringLiteral("—")},
        {F::labelWithShare(QStringLiteral("Edelstahl"), de, 62.5), QStringLiteral("Edelstahl (62,5 %)")},
        {F::labelWithShare(QStringLiteral("Material"), en, std::nullopt), QStringLiteral("Material")},
        // The conversion of 2 offers out of 3 in each language, and more conversions than offers.
        {F::conversionRate(2, 3, en), QStringLiteral("66.7%")},
        {F::conversionRate(2, 3, de), QStringLiteral("66,7 %")},
        {F::conversionRate(2, 3, tr), QStringLiteral("%66,7")},
        {F::conversionRate(4, 3, en), QStringLiteral("133.3%")},
        {F::conversionRate(0, 0, en), QStringLiteral("—")},
        {F::conversionSummary(0, 0, en), QStringLiteral("0 / 0 (—)")},
        {F::conversionSummary(2, 3, de), QStringLiteral("2 / 3 (66,7 %)")},
        {F::conversionSummary(1200, 2400, tr), QStringLiteral("1.200 / 2.400 (%50,0)")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

TEST(ReportingChartFormatter, WeeksShowTheirNumberAndMonthsTheirFirstThreeLetters)
{
    const LanguageGuard english(en);
    // Noon UTC is 15:00 in the firm's day, three hours ahead, so the date given here is also the
    // date that gets resolved.
    const auto utc = [](int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(12, 0), Qt::UTC); };
    const ReportingPeriod week7 = ReportingPeriodResolver::resolve(utc(2025, 2, 12), ReportingPeriodType::week);
    // Fatal on a mismatch, since the labels in all three languages below are derived from this one
    // period.
    ASSERT_EQ(week7.key, QStringLiteral("2025-W07"));
    EXPECT_EQ(ReportingChartFormatter::periodLabel(week7), QStringLiteral("W07"));
    EXPECT_EQ(ReportingChartFormatter::periodLabel(ReportingPeriodResolver::resolve(utc(2025, 9, 10), ReportingPeriodType::month)),
              QStringLiteral("Sep"));
    EXPECT_EQ(ReportingChartFormatter::periodLabel(ReportingPeriodResolver::resolve(utc(2025, 5, 10), ReportingPeriodType::month)),
              QStringLiteral("May"));
    {
        // The same period object now gives H07 in place of W07: the label is translated when
        // periodLabel runs, not when the period is resolved.
        const LanguageGuard turkish(tr);
        EXPECT_EQ(ReportingChartFormatter::periodLabel(week7), QStringLiteral("H07"));
        EXPECT_EQ(ReportingChartFormatter::periodLabel(ReportingPeriodResolver::resolve(utc(2025, 3, 10), ReportingPeriodType::month)),
                  QStringLiteral("Mar"));
        // The ğ takes two bytes in UTF-8, so this month shows that the name is cut by characters
        // and not by bytes.
        EXPECT_EQ(ReportingChartFormatter::periodLabel(ReportingPeriodResolver::resolve(utc(2025, 8, 10), ReportingPeriodType::month)),
                  QStringLiteral("Ağu"));
    }
    {
        const LanguageGuard german(de);
        EXPECT_EQ(ReportingChartFormatter::periodLabel(week7), QStringLiteral("KW07"));
    }
    // A month without its name argument falls back on its key.
    ReportingPeriod bare = ReportingPeriodResolver::resolve(utc(2025, 2, 10), ReportingPeriodType::month);
    bare.labelArgs.clear();
    // The key is 2025-02; the fallback shows it with a space in place of the hyphen.
    EXPECT_EQ(ReportingChartFormatter::periodLabel(bare), QStringLiteral("2025 02"));
}
