#include "features/calculator/services/tank_isometric_png_renderer.h"
#include "features/calculator/utils/tank3d_painter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace features;

using namespace features::calculator;

// One full repaint of the on-screen drawing of a large tank; it must fit a 16 ms frame.
static void BM_RepaintLargeTank1280x720(benchmark::State &state)
{
    QImage canvas(1280, 720, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        Tank3DPainter(12, 8, 4, false, false, 0.05, 12).paint(painter, QSizeF(1280, 720));
    }
}
// Painted in bands on the thread pool: the wall time is the frame, the process's CPU time the cost.
BENCHMARK(BM_RepaintLargeTank1280x720)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The offer's picture, drawn and encoded; the target is under 100 ms.
static void BM_OfferPng1200x1200(benchmark::State &state)
{
    TankIsometricPngRenderer::Options offer;
    offer.marginPercent = 0.006;
    offer.renderHeight = 1200;
    for (auto _ : state)
        benchmark::DoNotOptimize(TankIsometricPngRenderer::renderNow(4, 8, 12, offer));
}
BENCHMARK(BM_OfferPng1200x1200)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
