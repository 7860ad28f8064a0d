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

#include <cstdio>
#include <map>
#include <string>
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

// Runs `work` on a thread of the pool and waits for it, as the document service runs its jobs.
template <typename Work>
auto onWorker(Work &&work)
{
    std::invoke_result_t<Work &> result;
    QSemaphore done;
    QThreadPool::globalInstance()->start([&] {
        result = work();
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

// Each figure is the process's processor time of work done on a thread of the pool, where the
// document service does it (Qt then fills large shapes on that thread instead of handing their
// rows to the pool, which would cost a painter on the main thread more than the filling).

// The document service's work on its workers: the drawing, then the page from plain data.
static void BM_OfferPdfJobWithDrawing(benchmark::State &state)
{
    PdfDocumentInput in = input(QImage());
    for (auto _ : state) {
        benchmark::DoNotOptimize(onWorker([&] {
            in.isometricDrawing = drawing();
            return PdfDocumentBuilder::build(in);
        }));
    }
}
BENCHMARK(BM_OfferPdfJobWithDrawing)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The page alone from its plain data, the drawing already painted: layout, fonts, serialisation.
static void BM_OfferPdfFromData(benchmark::State &state)
{
    const PdfDocumentInput in = input(drawing());
    for (auto _ : state)
        benchmark::DoNotOptimize(onWorker([&] { return PdfDocumentBuilder::build(in); }));
}
BENCHMARK(BM_OfferPdfFromData)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The anchor: the same drawing painted as plain polygons on one thread, on a bare A4 page.
static void BM_BarePdfPageWithTheDrawing(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(onWorker(anchorPage));
}
BENCHMARK(BM_BarePdfPageWithTheDrawing)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter()
        : ConsoleReporter(OO_Tabular)
    {
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            // One run, or the median of repetitions.
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                cpu_[run.run_name.function_name] =
                    run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printSummary() const
    {
        const double job = value("BM_OfferPdfJobWithDrawing");
        const double page = value("BM_OfferPdfFromData");
        const double anchor = value("BM_BarePdfPageWithTheDrawing");
        if (anchor <= 0)
            return;
        if (job > 0)
            std::printf("\noffer PDF job with the drawing: %.2f ms, %.2fx the QPdfWriter anchor's %.2f ms (target at most 2x)\n",
                        job * 1e3, job / anchor, anchor * 1e3);
        if (page > 0)
            std::printf("the page alone, the drawing painted: %.2f ms, %.2fx the anchor\n", page * 1e3, page / anchor);
    }

private:
    double value(const std::string &name) const
    {
        const auto it = cpu_.find(name);
        return it == cpu_.end() ? 0 : it->second;
    }

    std::map<std::string, double> cpu_;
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
