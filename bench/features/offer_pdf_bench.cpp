// The offer document beside its QPdfWriter anchor: a bare A4 page holding the same drawing, painted
// as plain polygons (see bench/support/shape_recording.h). Before anything is timed the anchor's
// drawing and the picture its page embeds are compared with ours; a run that differs fails.
#include "bench/support/shape_recording.h"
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
#include <QtMath>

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

// The anchor's drawing: the shapes our painter draws for the offer, recorded once.
const bench::ShapeRecording &drawingShapes()
{
    static const bench::ShapeRecording *recording = [] {
        const auto options = drawingOptions();
        const QSize size(options.renderWidth, options.renderHeight);
        auto *shapes = new bench::ShapeRecording(size);
        QPainter painter(shapes);
        calculator::Tank3DPainter(kTankB, kTankA, kTankH, false, true, options.marginPercent, options.labelFontSize)
            .paintInOnePass(painter, QSizeF(size));
        painter.end();
        shapes->flatten();
        return shapes;
    }();
    return *recording;
}

// The anchor's page: every shape our page draws (its texts in our fonts, the table's rules and
// frames, the clips, the drawing's picture), recorded once in points as the PDF writer gets them.
const bench::ShapeRecording &pageShapes()
{
    static const bench::ShapeRecording *recording = [] {
        auto *shapes = new bench::ShapeRecording(QSize(qCeil(PdfDocumentBuilder::kPageWidth), qCeil(PdfDocumentBuilder::kPageHeight)));
        QPainter painter(shapes);
        PdfDocumentBuilder::paint(painter, input(drawing()));
        painter.end();
        return shapes;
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
    drawingShapes().replay(painter);
    painter.end();
    return image;
}

// The anchor's document: our page's shapes drawn again by QPdfWriter, the picture `drawing`.
QByteArray anchorPage(const QImage &drawing)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        writer.setCreator(QStringLiteral("Korvaline"));
        writer.setTitle(QStringLiteral("#18CC251F400"));
        QPainter painter(&writer);
        pageShapes().replay(painter, &drawing);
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

// A page painted at twice its size in points on white, for comparing ours with the anchor's.
QImage pageImage(const std::function<void(QPainter &)> &paint)
{
    constexpr int kScale = 2;
    const QSize points(qCeil(PdfDocumentBuilder::kPageWidth), qCeil(PdfDocumentBuilder::kPageHeight));
    QImage image(points * kScale, QImage::Format_ARGB32);
    // 72 dots an inch, so that a point of text is a unit of the page as on the PDF writer.
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setWindow(QRect(QPoint(), points));
    painter.setViewport(QRect(QPoint(), points * kScale));
    paint(painter);
    return image;
}

// How often `key` stands in `pdf`.
qsizetype occurrences(const QByteArray &pdf, const QByteArray &key)
{
    qsizetype n = 0;
    for (qsizetype at = pdf.indexOf(key); at >= 0; at = pdf.indexOf(key, at + 1))
        ++n;
    return n;
}

// Before timing: the anchor paints our picture, and its page is ours (the same texts, rules and
// picture where ours has them, within antialiasing; the same fonts embedded, one picture of the
// same pixels within the compression's noise, a page of the same size).
bool anchorMakesOurPage()
{
    const QImage ours = onWorker(drawing).convertToFormat(QImage::Format_ARGB32);
    const QImage anchor = onWorker(anchorDrawing).convertToFormat(QImage::Format_ARGB32);
    const int painted = paintedPixels(ours);
    const int differing = testsupport::differingPixels(ours, anchor, 24);
    std::printf("anchor check: %zu shapes, %d of our %d painted pixels differ by more than 24\n",
                drawingShapes().shapes().size(), differing, painted);
    if (painted < ours.width() * ours.height() / 4 || differing > painted / 1000)
        return false;

    const bench::ShapeRecording &page = pageShapes();
    const QImage ourPage = pageImage([](QPainter &p) { PdfDocumentBuilder::paint(p, input(drawing())); });
    const QImage anchorPageImage = pageImage([&](QPainter &p) { page.replay(p, &anchor); });
    const int pagePainted = paintedPixels(ourPage);
    const int pageDiffering = testsupport::differingPixels(ourPage, anchorPageImage, 24);
    std::printf("page check: %zu shapes (%lld texts, %lld pictures), %d of our %d painted pixels differ by more than 24\n",
                page.shapes().size(), qlonglong(page.count(bench::RecordedShape::Kind::text)),
                qlonglong(page.count(bench::RecordedShape::Kind::image)), pageDiffering, pagePainted);
    if (page.count(bench::RecordedShape::Kind::text) < 50 || page.count(bench::RecordedShape::Kind::image) != 1
        || pageDiffering > pagePainted / 1000) {
        return false;
    }

    const QByteArray ourPdf = onWorker([] { return PdfDocumentBuilder::build(input(drawing())); });
    const QByteArray anchorPdf = onWorker([&] { return anchorPage(anchor); });
    const QList<QImage> ourImages = embeddedImages(ourPdf);
    const QList<QImage> anchorImages = embeddedImages(anchorPdf);
    const QByteArray a4 = "/MediaBox [0 0 595";
    const qsizetype ourFonts = occurrences(ourPdf, "/FontFile");
    const qsizetype anchorFonts = occurrences(anchorPdf, "/FontFile");
    std::printf("PDF check: %lld pictures and %lld fonts in ours, %lld and %lld in the anchor's\n", qlonglong(ourImages.size()),
                qlonglong(ourFonts), qlonglong(anchorImages.size()), qlonglong(anchorFonts));
    if (ourImages.size() != 1 || anchorImages.size() != 1 || ourFonts < 2 || ourFonts != anchorFonts
        || !ourPdf.contains(a4) || !anchorPdf.contains(a4)) {
        return false;
    }
    const int embeddedDiffering = ourImages.first().size() == anchorImages.first().size()
                                      ? testsupport::differingPixels(ourImages.first(), anchorImages.first(), 24)
                                      : painted;
    std::printf("PDF check: %d pixels of the embedded pictures differ by more than 24; %lld and %lld bytes\n",
                embeddedDiffering, qlonglong(ourPdf.size()), qlonglong(anchorPdf.size()));
    return ourImages.first().size() == ours.size() && embeddedDiffering <= painted / 1000;
}

} // namespace

// The document service's work on its worker (the drawing, then the page from plain data) beside
// the anchor's (its drawing, then its page), and the page alone with the drawing already painted
// beside the anchor's page alone, all four in turn so that a change of the machine's load falls on
// all alike. Each is timed as the processor time of the one thread of the pool it runs on, where
// the service runs it (Qt then fills large shapes on that thread instead of handing their rows to
// the pool, which costs a painter on the main thread more than the filling). The counters give
// each one's time per document and ours over the anchor's.
static void BM_OfferPdfBesideAnchor(benchmark::State &state)
{
    PdfDocumentInput jobInput = input(QImage());
    const PdfDocumentInput pageInput = input(drawing());
    const QImage paintedDrawing = anchorDrawing();
    const auto timed = [](auto &&work) {
        double s = 0;
        benchmark::DoNotOptimize(onWorker(work, &s));
        return s;
    };
    std::array<double, 4> seconds{};
    const std::array<std::function<double()>, 4> work{
        [&] {
            return timed([&] {
                jobInput.isometricDrawing = drawing();
                return PdfDocumentBuilder::build(jobInput);
            });
        },
        [&] { return timed([] { return anchorPage(anchorDrawing()); }); },
        [&] { return timed([&] { return PdfDocumentBuilder::build(pageInput); }); },
        [&] { return timed([&] { return anchorPage(paintedDrawing); }); },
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
    state.counters["anchor_job_ms"] = seconds[1] * 1e3 / n;
    state.counters["page_ms"] = seconds[2] * 1e3 / n;
    state.counters["anchor_page_ms"] = seconds[3] * 1e3 / n;
    state.counters["job_ratio"] = seconds[1] > 0 ? seconds[0] / seconds[1] : 0;
    state.counters["page_ratio"] = seconds[3] > 0 ? seconds[2] / seconds[3] : 0;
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
        if (!(value("anchor_job_ms") > 0))
            return;
        std::printf("\noffer PDF job with the drawing: %.2f ms, %.2fx the shape anchor's %.2f ms (target at most 2x)\n",
                    value("job_ms"), value("job_ratio"), value("anchor_job_ms"));
        std::printf("the page alone, the drawing painted: %.2f ms, %.2fx the anchor's page %.2f ms\n", value("page_ms"),
                    value("page_ratio"), value("anchor_page_ms"));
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
