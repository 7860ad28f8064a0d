/*
 * Times turning numbers into text and text back into a number, with the inputs prepared before the
 * timed loops.
 */
#include "core/utils/currency_formatter.h"
#include "core/utils/locale_number_helper.h"

#include <benchmark/benchmark.h>

using namespace core;

// Every price, rate and percentage on screen is formatted on every rebuild.
static void BM_FormatPrice(benchmark::State &state)
{
    const QString language = QStringLiteral("tr");
    double value = 1234567.891;
    for (auto _ : state) {
        benchmark::DoNotOptimize(LocaleNumberHelper::format(language, value));
        // Each pass formats a new value, 1234567.891 and then about 1234567.901, so a result kept
        // for the previous value cannot serve. The addition is timed too.
        value += 0.01;
    }
}
BENCHMARK(BM_FormatPrice);

static void BM_FormatSmallValueWithDigits(benchmark::State &state)
{
    const QString language = QStringLiteral("en");
    for (auto _ : state)
        benchmark::DoNotOptimize(LocaleNumberHelper::format(language, 0.000123, 2));
}
BENCHMARK(BM_FormatSmallValueWithDigits);

static void BM_CurrencyFormat(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(CurrencyFormatter::format(98765.4321));
}
BENCHMARK(BM_CurrencyFormat);

static void BM_TryParse(benchmark::State &state)
{
    // Dots group the thousands and a comma marks the decimals, as German writes numbers, so text
    // and language must change together.
    const QString text = QStringLiteral("1.234.567,89");
    const QString language = QStringLiteral("de");
    for (auto _ : state)
        benchmark::DoNotOptimize(LocaleNumberHelper::tryParse(text, language));
}
BENCHMARK(BM_TryParse);

BENCHMARK_MAIN();
