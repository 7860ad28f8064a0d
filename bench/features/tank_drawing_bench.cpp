// The tank drawing on screen and for the documents, beside its shape anchor: the same shapes,
// recorded once from our painter as its paint engine receives them (see
// bench/support/shape_recording.h) and drawn again on one thread with nothing computed. Before anything is timed the anchor's picture is compared
// with ours pixel by pixel; a run whose anchor draws another picture fails.
#include "bench/support/await_task.h"
#include "bench/support/shape_recording.h"
#include "features/calculator/services/tank_isometric_png_renderer.h"
#include "features/calculator/utils/tank3d_painter.h"
#include "tests/support/differing_pixels.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>

using namespace features;

using namespace features::calculator;

namespace {

const QSize kScreen(1280, 720);

Tank3DPainter largeTank()
{
    return Tank3DPainter(12, 8, 4, false, false, 0.05, 12);
}

QImage blankScreen()
{
    QImage canvas(kScreen, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    return canvas;
}

const bench::ShapeRecording &largeTankShapes()
{
    static const bench::ShapeRecording *recording = [] {
        auto *shapes = new bench::ShapeRecording(kScreen);
        QPainter painter(shapes);
        largeTank().paintInOnePass(painter, QSizeF(kScreen));
        painter.end();
        shapes->flatten();
        return shapes;
    }();
    return *recording;
}

// The anchor must paint the picture our painter paints: the same shapes where they are.
bool anchorPaintsOurPicture()
{
    const bench::ShapeRecording &shapes = largeTankShapes();
    QImage ours = blankScreen();
    {
        QPainter painter(&ours);
        largeTank().paintInOnePass(painter, QSizeF(kScreen));
    }
    QImage anchor = blankScreen();
    {
        QPainter painter(&anchor);
        shapes.replay(painter);
    }
    int painted = 0;
    for (int y = 0; y < ours.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(ours.constScanLine(y));
        for (int x = 0; x < ours.width(); ++x)
            painted += qAlpha(row[x]) != 0;
    }
    const int differing = testsupport::differingPixels(ours.convertToFormat(QImage::Format_ARGB32),
                                                       anchor.convertToFormat(QImage::Format_ARGB32), 24);
    std::printf("anchor check: %zu shapes, %d of our %d painted pixels differ by more than 24\n",
                shapes.shapes().size(), differing, painted);
    // A missing panel alone is a few thousand pixels.
    return painted > kScreen.width() * kScreen.height() / 4
           && differing <= painted / 1000;
}

} // namespace

// One full repaint of the on-screen drawing of a large tank; it must fit a 16 ms frame.
static void BM_RepaintLargeTank1280x720(benchmark::State &state)
{
    QImage canvas(kScreen, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        largeTank().paint(painter, QSizeF(kScreen));
    }
}
// Painted in bands on the thread pool: the wall time is the frame, the process's CPU time the cost.
BENCHMARK(BM_RepaintLargeTank1280x720)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Processor time of `paint` run on a thread of Qt's pool: there Qt fills large shapes itself
// instead of handing their rows to the pool, so the time is that of one thread doing all the work.
template <typename Paint>
double oneThreadSeconds(Paint &&paint)
{
    double seconds = 0;
    QSemaphore done;
    QThreadPool::globalInstance()->start([&] {
        timespec start{};
        timespec end{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
        paint();
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
        seconds = double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) * 1e-9;
        done.release();
    });
    done.acquire();
    return seconds;
}

// The same repaint on one thread alone beside the anchor's, the two in turn so that a change of
// the machine's load falls on both alike: the work per shape. The counters give each one's
// processor time per repaint and their ratio.
static void BM_OneThreadRepaintBesideAnchor1280x720(benchmark::State &state)
{
    const bench::ShapeRecording &shapes = largeTankShapes();
    QImage canvas(kScreen, QImage::Format_ARGB32_Premultiplied);
    const auto ours = [&] {
        return oneThreadSeconds([&] {
            canvas.fill(Qt::transparent);
            QPainter painter(&canvas);
            largeTank().paintInOnePass(painter, QSizeF(kScreen));
        });
    };
    const auto anchor = [&] {
        return oneThreadSeconds([&] {
            canvas.fill(Qt::transparent);
            QPainter painter(&canvas);
            shapes.replay(painter);
        });
    };
    double oursSeconds = 0;
    double anchorSeconds = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        if (oursFirst) {
            oursSeconds += ours();
            anchorSeconds += anchor();
        } else {
            anchorSeconds += anchor();
            oursSeconds += ours();
        }
        oursFirst = !oursFirst;
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = oursSeconds * 1e3 / n;
    state.counters["anchor_ms"] = anchorSeconds * 1e3 / n;
    state.counters["ratio"] = anchorSeconds > 0 ? oursSeconds / anchorSeconds : 0;
}
BENCHMARK(BM_OneThreadRepaintBesideAnchor1280x720)->Unit(benchmark::kMillisecond)->UseRealTime();

// The offer's picture, drawn and encoded on a worker as the documents ask for it; the target is
// under 100 ms.
static void BM_OfferPng1200x1200(benchmark::State &state)
{
    TankIsometricPngRenderer::Options offer;
    offer.marginPercent = 0.006;
    offer.renderHeight = 1200;
    for (auto _ : state)
        benchmark::DoNotOptimize(bench::await(TankIsometricPngRenderer::render(4, 8, 12, offer)));
}
BENCHMARK(BM_OfferPng1200x1200)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

namespace {

// The console table as usual, then the one-thread repaint beside its anchor (one run, or the
// median of repetitions).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter()
        : ConsoleReporter(OO_Tabular)
    {
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_name.function_name != "BM_OneThreadRepaintBesideAnchor1280x720")
                continue;
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                pair_ = run.counters;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printSummary() const
    {
        const auto value = [&](const char *name) {
            const auto it = pair_.find(name);
            return it == pair_.end() ? 0.0 : double(it->second.value);
        };
        if (value("ratio") > 0)
            std::printf("\nlarge tank on one thread: %.2f ms, %.2fx the shape anchor's %.2f ms (target at most 1.5x)\n",
                        value("ours_ms"), value("ratio"), value("anchor_ms"));
    }

private:
    benchmark::UserCounters pair_;
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!anchorPaintsOurPicture()) {
        std::fprintf(stderr, "the shape anchor does not paint our picture; nothing timed\n");
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printSummary();
    return 0;
}
