// The offer document beside its QPdfWriter anchor: a bare A4 page holding the same drawing, painted
// as plain polygons (see bench/support/polygon_recording.h). Before anything is timed the anchor's
// drawing and the picture its page embeds are compared with ours; a run that differs fails.
#include "bench/support/polygon_recording.h"
#include "features/calculator/services/tank_isometric_png_renderer.h"
#include "features/calculator/utils/tank3d_painter.h"
#include "features/offers/services/parts/pdf_document_builder.h"
#include "features/offers/services/parts/pdf_document_input.h"
#include "tests/support/differing_pixels.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSemaphore>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <ctime>
#include <functional>
#include <type_traits>

using namespace features;
using namespace features::offers;

namespace {

QByteArray readFont(const char *face)
{
    QFile file(QStringLiteral("/usr/share/fonts/opentype/inter/Inter-%1.otf").arg(QLatin1String(face)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The offer's picture as the document service asks for it.
calculator::TankIsometricPngRenderer::Options drawingOptions()
{
    calculator::TankIsometricPngRenderer::Options options;
    options.marginPercent = 0.006;
    options.renderWidth = 1200;
    options.renderHeight = 1200;
    options.labelFontSize = 36;
    return options;
}

constexpr double kTankH = 2.5;
constexpr double kTankA = 3.5;
constexpr double kTankB = 2;

QImage drawing()
{
    return calculator::TankIsometricPngRenderer::drawNow(kTankH, kTankA, kTankB, drawingOptions());
}

// Everything the worker gets for a full page: fonts, drawing, texts, two layers, a note.
PdfDocumentInput input(const QImage &drawing)
{
    PdfDocumentInput in;
    in.offer.id = QStringLiteral("18CC251F400");
    in.offer.offerNumber = QStringLiteral("#18CC251F400");
    in.offer.customerTitle = QStringLiteral("Acme Su Ltd.");
    in.offer.city = QStringLiteral("Izmir");
    in.offer.contactName = QStringLiteral("Deniz Kaya");
    in.offer.contactPhone = QStringLiteral("+905551112233");
    in.offer.currency = QStringLiteral("EUR");
    in.offer.priceExclVat = 12450;
    in.offer.priceInclVat = 14940;
    in.offer.quantity = 3;
    in.offer.material = QStringLiteral("Paslanmaz Sac (AISI 304)");
    in.offer.specialNotes = QStringLiteral("Roof hatch on side B.");
    in.languageCode = QStringLiteral("tr");
    in.regularFont = readFont("Regular");
    in.boldFont = readFont("Bold");
    in.isometricDrawing = drawing;
    in.dateText = QStringLiteral("05.03.2024");
    in.volumeText = QStringLiteral("22,05 m³");
    in.lengthText = QStringLiteral("3,78");
    in.widthText = QStringLiteral("2,16");
    in.heightText = QStringLiteral("2,70");
    in.areaLengthText = QStringLiteral("5,40");
    in.areaWidthText = QStringLiteral("3,80");
    in.areaHeightText = QStringLiteral("3,20");
    in.grandTotalText = QStringLiteral("14.940,00 €");
    in.roofMm = 0.8;
    in.baseMm = 2.0;
    in.layerMm = {2.0, 1.5, 1.2};
    in.needsClimbingLadder = true;
    in.preparedByName = QStringLiteral("Ayşe Yılmaz");
    in.exchangeRateNote = QStringLiteral("* Teklif tarihindeki EUR satış kuru: 52,25 TL.");
    return in;
}

// The anchor's drawing: the shapes our painter draws for the offer, recorded once as plain polygons.
const bench::PolygonRecording &drawingPolygons()
{
    static const bench::PolygonRecording *recording = [] {
        const auto options = drawingOptions();
        const QSize size(options.renderWidth, options.renderHeight);
        auto *polygons = new bench::PolygonRecording(size);
        QPainter painter(polygons);
        calculator::Tank3DPainter(kTankB, kTankA, kTankH, false, true, options.marginPercent, options.labelFontSize)
            .paintInOnePass(painter, QSizeF(size));
        painter.end();
        polygons->flatten();
        return polygons;
    }();
    return *recording;
}

// Runs `work` on a thread of the pool and waits for it, as the document service runs its jobs;
// `seconds`, when given, receives the processor time the work took on that thread.
template <typename Work>
auto onWorker(Work &&work, double *seconds = nullptr)
{
    std::invoke_result_t<Work &> result;
    QSemaphore done;
    QThreadPool::globalInstance()->start([&] {
        timespec start{};
        timespec end{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
        result = work();
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
        if (seconds)
            *seconds = double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) * 1e-9;
        done.release();
    });
    done.acquire();
    return result;
}

// Painted on one thread, without any split of the work.
QImage anchorDrawing()
{
    const auto options = drawingOptions();
    QImage image(options.renderWidth, options.renderHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    drawingPolygons().replay(painter);
    painter.end();
    return image;
}

// The floor of the job: a bare A4 page holding the drawing, painted by the polygon anchor.
QByteArray anchorPage()
{
    const QImage image = anchorDrawing();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        QPainter painter(&writer);
        painter.drawImage(QRectF(42.5, 300, 223, 223), image);
    }
    return bytes;
}

// The pictures a PDF embeds, decoded from their streams.
QList<QImage> embeddedImages(const QByteArray &pdf)
{
    QList<QImage> images;
    for (qsizetype at = pdf.indexOf("/Subtype /Image"); at >= 0; at = pdf.indexOf("/Subtype /Image", at + 1)) {
        qsizetype begin = pdf.indexOf("stream", at);
        const qsizetype end = pdf.indexOf("endstream", begin);
        if (begin < 0 || end < 0)
            break;
        begin += 6;
        while (begin < end && (pdf.at(begin) == '\r' || pdf.at(begin) == '\n'))
            ++begin;
        const QImage image = QImage::fromData(pdf.mid(begin, end - begin));
        if (!image.isNull())
            images.append(image.convertToFormat(QImage::Format_ARGB32));
    }
    return images;
}

int paintedPixels(const QImage &onWhite)
{
    int painted = 0;
    for (int y = 0; y < onWhite.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(onWhite.constScanLine(y));
        for (int x = 0; x < onWhite.width(); ++x)
            painted += (row[x] & 0xffffff) != 0xffffff;
    }
    return painted;
}

// Before timing: the anchor paints our picture, and its page embeds it as ours does (one picture
// of the same size, the same pixels within the compression's noise, on a page of the same size).
bool anchorMakesOurPage()
{
    const QImage ours = onWorker(drawing).convertToFormat(QImage::Format_ARGB32);
    const QImage anchor = onWorker(anchorDrawing).convertToFormat(QImage::Format_ARGB32);
    const int painted = paintedPixels(ours);
    const int differing = testsupport::differingPixels(ours, anchor, 24);
    std::printf("anchor check: %zu shapes, %d of our %d painted pixels differ by more than 24\n",
                drawingPolygons().shapes().size(), differing, painted);
    if (drawingPolygons().unsupported() != 0 || painted < ours.width() * ours.height() / 4
        || differing > painted / 1000) {
        return false;
    }

    const QByteArray ourPdf = onWorker([] { return PdfDocumentBuilder::build(input(drawing())); });
    const QByteArray anchorPdf = onWorker(anchorPage);
    const QList<QImage> ourImages = embeddedImages(ourPdf);
    const QList<QImage> anchorImages = embeddedImages(anchorPdf);
    const QByteArray a4 = "/MediaBox [0 0 595";
    if (ourImages.size() != 1 || anchorImages.size() != 1 || !ourPdf.contains(a4) || !anchorPdf.contains(a4)) {
        std::printf("page check: %lld pictures in ours, %lld in the anchor's\n", qlonglong(ourImages.size()),
                    qlonglong(anchorImages.size()));
        return false;
    }
    const int embeddedDiffering = ourImages.first().size() == anchorImages.first().size()
                                      ? testsupport::differingPixels(ourImages.first(), anchorImages.first(), 24)
                                      : painted;
    std::printf("page check: %d pixels of the embedded pictures differ by more than 24; %lld and %lld bytes\n",
                embeddedDiffering, qlonglong(ourPdf.size()), qlonglong(anchorPdf.size()));
    return ourImages.first().size() == ours.size() && embeddedDiffering <= painted / 1000;
}

} // namespace

// The document service's work on its worker (the drawing, then the page from plain data), the page
// alone with the drawing already painted, and the anchor, in turn so that a change of the
// machine's load falls on all alike. Each is timed as the processor time of the one thread of the
// pool it runs on, where the service runs it (Qt then fills large shapes on that thread instead
// of handing their rows to the pool, which costs a painter on the main thread more than the
// filling). The counters give each one's time per document and the ratios to the anchor.
static void BM_OfferPdfBesideAnchor(benchmark::State &state)
{
    PdfDocumentInput jobInput = input(QImage());
    const PdfDocumentInput pageInput = input(drawing());
    std::array<double, 3> seconds{};
    const std::array<std::function<double()>, 3> work{
        [&] {
            double s = 0;
            benchmark::DoNotOptimize(onWorker(
                [&] {
                    jobInput.isometricDrawing = drawing();
                    return PdfDocumentBuilder::build(jobInput);
                },
                &s));
            return s;
        },
        [&] {
            double s = 0;
            benchmark::DoNotOptimize(onWorker([&] { return PdfDocumentBuilder::build(pageInput); }, &s));
            return s;
        },
        [&] {
            double s = 0;
            benchmark::DoNotOptimize(onWorker(anchorPage, &s));
            return s;
        },
    };
    std::size_t first = 0;
    for (auto _ : state) {
        for (std::size_t k = 0; k < work.size(); ++k) {
            const std::size_t which = (first + k) % work.size();
            seconds[which] += work[which]();
        }
        first = (first + 1) % work.size();
    }
    const double n = double(state.iterations());
    state.counters["job_ms"] = seconds[0] * 1e3 / n;
    state.counters["page_ms"] = seconds[1] * 1e3 / n;
    state.counters["anchor_ms"] = seconds[2] * 1e3 / n;
    state.counters["job_ratio"] = seconds[2] > 0 ? seconds[0] / seconds[2] : 0;
    state.counters["page_ratio"] = seconds[2] > 0 ? seconds[1] / seconds[2] : 0;
}
BENCHMARK(BM_OfferPdfBesideAnchor)->Unit(benchmark::kMillisecond)->UseRealTime();

namespace {

// The console table as usual, then the figures beside the anchor (one run, or the median of
// repetitions).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter()
        : ConsoleReporter(OO_Tabular)
    {
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                counters_ = run.counters;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printSummary() const
    {
        const auto value = [&](const char *name) {
            const auto it = counters_.find(name);
            return it == counters_.end() ? 0.0 : double(it->second.value);
        };
        if (!(value("anchor_ms") > 0))
            return;
        std::printf("\noffer PDF job with the drawing: %.2f ms, %.2fx the QPdfWriter anchor's %.2f ms (target at most 2x)\n",
                    value("job_ms"), value("job_ratio"), value("anchor_ms"));
        std::printf("the page alone, the drawing painted: %.2f ms, %.2fx the anchor\n", value("page_ms"),
                    value("page_ratio"));
    }

private:
    benchmark::UserCounters counters_;
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!anchorMakesOurPage()) {
        std::fprintf(stderr, "the anchor does not make our page's picture; nothing timed\n");
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printSummary();
    return 0;
}
