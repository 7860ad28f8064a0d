/*
 * Times the lookup of one fixed key in LabelTranslation three ways: through the current language,
 * with a language passed in, and through translateUpper. The current language is static state, so
 * the benchmarks that rely on it set it themselves and can run alone or in any order.
 */
#include "core/localization/label_translation.h"

#include <benchmark/benchmark.h>

using namespace core;

// Every visible text goes through translate on every rebuild of its screen.
static void BM_TranslateCurrentLanguage(benchmark::State &state)
{
    LabelTranslation::setCurrentLanguage(QStringLiteral("tr"));
    // Built before the loop, so only the lookup is timed.
    const QString key = QStringLiteral("assembly_plan_add_reservation_action");
    for (auto _ : state)
        benchmark::DoNotOptimize(LabelTranslation::translate(key));
}
BENCHMARK(BM_TranslateCurrentLanguage);

static void BM_TranslateGivenLanguage(benchmark::State &state)
{
    const QString key = QStringLiteral("assembly_plan_add_reservation_action");
    const QString language = QStringLiteral("de");
    for (auto _ : state)
        benchmark::DoNotOptimize(LabelTranslation::translate(key, language));
}
BENCHMARK(BM_TranslateGivenLanguage);

static void BM_TranslateUpper(benchmark::State &state)
{
    LabelTranslation::setCurrentLanguage(QStringLiteral("tr"));
    const QString key = QStringLiteral("assembly_plan_add_reservation_action");
    for (auto _ : state)
        benchmark::DoNotOptimize(LabelTranslation::translateUpper(key));
}
BENCHMARK(BM_TranslateUpper);

BENCHMARK_MAIN();
