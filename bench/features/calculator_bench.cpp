#include "features/calculator/controllers/tank_configurator_controller.h"
#include "features/calculator/domain/bom_calculator_service.h"
#include "features/calculator/domain/configurator_pricing.h"

#include <QApplication>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

using namespace features;
using namespace features::calculator;

// What one click on a counter costs: the controller recomputes dimensions, validation,
// thicknesses, the 34-line bill of materials, the volume tier and the whole price chain.
static void BM_ConfiguratorRecomputeAfterSizeChange(benchmark::State &state)
{
    TankConfiguratorController &controller = tankConfigController();
    controller.setBFull(3);
    controller.setHFull(3);
    controller.setHHalf(true);
    int aFull = 4;
    for (auto _ : state) {
        aFull = aFull == 4 ? 5 : 4;
        controller.setAFull(aFull);
        benchmark::DoNotOptimize(controller.displayPriceInclVat());
        benchmark::DoNotOptimize(controller.layerThicknesses());
        benchmark::DoNotOptimize(controller.validationErrors());
    }
}
BENCHMARK(BM_ConfiguratorRecomputeAfterSizeChange)->Unit(benchmark::kMicrosecond);

// A change of an adjustment: only the price chain moves.
static void BM_ConfiguratorRecomputeAfterDiscountChange(benchmark::State &state)
{
    TankConfiguratorController &controller = tankConfigController();
    double discount = 0;
    for (auto _ : state) {
        discount = discount == 0 ? 5 : 0;
        controller.setDiscountPercent(discount);
        benchmark::DoNotOptimize(controller.displayPriceInclVat());
    }
}
BENCHMARK(BM_ConfiguratorRecomputeAfterDiscountChange)->Unit(benchmark::kMicrosecond);

// The engine on its own, as order documents rebuild it.
static void BM_BillOfMaterials(benchmark::State &state)
{
    const TankParametersModel tank{4, 3, 3, 0, 0, 1, false, true};
    const ThicknessRules rules = ThicknessRules::defaults();
    const BomUnitPriceParameters prices;
    for (auto _ : state) {
        const BomCalculatorService service(tank, rules, prices);
        benchmark::DoNotOptimize(service.getBomItems(46));
    }
}
BENCHMARK(BM_BillOfMaterials)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never touch the user's own preferences.
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
