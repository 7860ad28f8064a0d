/*
 * Measures what it costs to turn an order into a PDF, at several depths: laying out a document
 * from prepared input, producing the tank drawing alone, and the whole export down to the written
 * file. A bare page with one image serves as the yardstick. The helpers in the unnamed namespace
 * prepare fixed inputs for the layout benchmarks, while the whole-export ones start from an order
 * and let the services do the rest. Those depend on main having redirected preferences, PDF
 * folders and the user repository first.
 */
#include "common/pdf/local_pdf_file_service.h"
#include "core/startup/app_repository_registry.h"
#include "core/stores/app_settings.h"
#include "core/stores/local_preferences.h"
#include "features/auth/repositories/local_user_repository.h"
#include "features/calculator/services/tank_isometric_png_renderer.h"
#include "features/orders/documents/order_accounting_pdf_service.h"
#include "features/orders/documents/order_workshop_pdf_service.h"
#include "features/orders/documents/parts/order_accounting_pdf_document.h"
#include "features/orders/documents/parts/order_workshop_pdf_document.h"

#include <QBuffer>
#include <QApplication>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <QCoroTask>

#include <benchmark/benchmark.h>

using namespace features;
using namespace features::orders;

namespace {

// The static local is rendered on the first call and reused after that. Both input builders call
// this before their timed loops, so rendering never counts towards the layout figures.
const QImage &drawing()
{
    static const QImage image = calculator::TankIsometricPngRenderer::drawNow(2.5, 3.5, 2, {});
    return image;
}

// Builds numbered label and amount rows; only the last one gets true in its third field, and a
// count of 0 gives an empty list. With "Tank" and 12, row 3 reads "Tank 3" and "3.234,50 TL". The
// prefix is substituted first, so it must not hold a place marker such as %1, which the second arg
// call would fill.
QList<offers::OfferDetailInfoRow> rows(const QString &prefix, int count)
{
    QList<offers::OfferDetailInfoRow> list;
    for (int i = 1; i <= count; ++i)
        list.append({QStringLiteral("%1 %2").arg(prefix).arg(i), QStringLiteral("%1.234,50 TL").arg(i), i == count});
    return list;
}

OrderAccountingPdfInput accountingInput()
{
    OrderAccountingPdfInput in;
    in.record.workOrderNumber = 3012;
    in.record.customerTitle = QStringLiteral("ABC Depo");
    in.record.sourceOfferNumber = QStringLiteral("18CC251F400");
    in.record.revisionNumber = 2;
    in.languageCode = QStringLiteral("tr");
    // Fonts are loaded while the input is prepared, which keeps that work out of the timed layout.
    in.fonts = loadOrderPdfFonts();
    in.displayCurrency = QStringLiteral("USD");
    in.exchangeRateLabel = QStringLiteral("1 USD = 38,46 TL");
    in.isometricDrawing = drawing();
    // The three tables come to 12 + 6 + 4 = 22 rows, a fixed amount of layout work for every run.
    in.display.tankAndCostRows = rows(QStringLiteral("Tank"), 12);
    in.display.pricingRows = rows(QStringLiteral("Fiyat"), 6);
    in.display.termsRows = rows(QStringLiteral("Koşul"), 4);
    return in;
}

OrderWorkshopPdfInput workshopInput()
{
    OrderWorkshopPdfInput in;
    in.languageCode = QStringLiteral("tr");
    in.isStainless = true;
    in.activeRevisionNumber = 2;
    in.fonts = loadOrderPdfFonts();
    in.isometricDrawing = drawing();
    // A reference, not a copy: the assignments below must land in the input that is returned.
    OrderWorkshopPdfSheetLayout &l = in.layout;
    l.documentTitlePrimary = QStringLiteral("İŞ EMRİ");
    l.documentTitleMaterial = QStringLiteral("PASLANMAZ");
    l.steelSectionKey = QStringLiteral("order_workshop_pdf_section_stainless");
    l.workOrderNumberValue = QStringLiteral("3012");
    l.customerValue = QStringLiteral("ABC Depo");
    l.volumeValue = QStringLiteral("22,05 m³");
    l.specialNotesValue = QStringLiteral("Roof hatch on side B.");
    // Quantities are passed as text and grow with the row, here from 4 to 48. With the tension,
    // seal and accessory loops the sheet holds 12 + 3 + 3 + 10 = 28 rows.
    for (int i = 1; i <= 12; ++i)
        l.steelRows.append({QStringLiteral("Tam modül %1. kat").arg(i), QStringLiteral("2,5"), QString::number(i * 4), QStringLiteral("adet")});
    for (int i = 1; i <= 3; ++i)
        l.tensionRows.append({QStringLiteral("Gergi %1").arg(i), QString(), QString::number(i * 6), QStringLiteral("adet")});
    for (int i = 1; i <= 3; ++i)
        l.sealRows.append({QStringLiteral("EPDM %1").arg(i), QString::number(i * 12), QStringLiteral("m")});
    for (int i = 1; i <= 10; ++i)
        l.accessoryRows.append({QStringLiteral("Aksesuar %1").arg(i), QString::number(i * 3), QStringLiteral("adet")});
    return in;
}

} // namespace

// Each document from its prepared input to PDF bytes: layout over pages, fonts, drawing, serialisation.
static void BM_OrderAccountingPdfFromInput(benchmark::State &state)
{
    // Prepared once, outside the loop, and const, so each iteration builds from identical data.
    const OrderAccountingPdfInput in = accountingInput();
    for (auto _ : state)
        benchmark::DoNotOptimize(OrderAccountingPdfDocument::build(in));
}
BENCHMARK(BM_OrderAccountingPdfFromInput)->Unit(benchmark::kMillisecond);

static void BM_OrderWorkshopPdfFromInput(benchmark::State &state)
{
    const OrderWorkshopPdfInput in = workshopInput();
    for (auto _ : state)
        benchmark::DoNotOptimize(OrderWorkshopPdfDocument::build(in));
}
BENCHMARK(BM_OrderWorkshopPdfFromInput)->Unit(benchmark::kMillisecond);

// The drawing as a document gets it: painted, and with `png_round_trip:1` encoded to PNG and
// decoded again, as the order documents took it before they embedded the picture itself. The
// difference is what each export no longer spends.
static void BM_OrderDrawingForDocument(benchmark::State &state)
{
    const bool roundTrip = state.range(0) != 0;
    // Keeps the size from the latest iteration so that the check can wait until timing is over.
    qint64 pixels = 0;
    for (auto _ : state) {
        QImage image;
        if (roundTrip)
            image = QImage::fromData(calculator::TankIsometricPngRenderer::renderNow(2.5, 3.5, 2, {}));
        else
            image = calculator::TankIsometricPngRenderer::drawNow(2.5, 3.5, 2, {});
        // The cast comes first so the product is computed in 64 bits. An image that failed to
        // decode is null and gives 0, which the check after the loop reports.
        pixels = qint64(image.width()) * image.height();
        benchmark::DoNotOptimize(image);
    }
    if (pixels != 1200 * 900)
        state.SkipWithError("the drawing is not 1200 x 900");
}
BENCHMARK(BM_OrderDrawingForDocument)->ArgName("png_round_trip")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The floor: a bare A4 page holding one 1200 × 1200 image decoded from a PNG. Each document is
// meant to cost at most 1.5 times this.
static void BM_BarePdfPageWithOneImage(benchmark::State &state)
{
    // A QImage made from a size starts with undefined pixels, so it is filled before anything is
    // drawn.
    QImage source(1200, 1200, QImage::Format_ARGB32);
    source.fill(Qt::white);
    {
        // The block ends the painter before the image is saved.
        QPainter painter(&source);
        painter.setPen(QPen(Qt::darkBlue, 6));
        // Draws 20 parallel diagonals across the lower left half: i = 0 runs corner to corner, i =
        // 600 from (0, 600) to (600, 1200).
        for (int i = 0; i < 1200; i += 60)
            painter.drawLine(0, i, 1200 - i, 1200);
    }
    // Encoding happens once and is not timed; decoding happens in each iteration and is.
    QByteArray png;
    QBuffer pngBuffer(&png);
    pngBuffer.open(QIODevice::WriteOnly);
    source.save(&pngBuffer, "PNG");
    for (auto _ : state) {
        const QImage image = QImage::fromData(png);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        {
            // Painter and writer are destroyed at the end of this block, painter first, which
            // completes the PDF before its bytes are used.
            QPdfWriter writer(&buffer);
            // At 72 dpi one unit is one point, so with zero margins the image covers 28 to 278
            // across and 300 to 550 down on a page of about 595 by 842. Resolution and layout are
            // set before the painter starts the first page.
            writer.setResolution(72);
            writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
            QPainter painter(&writer);
            painter.drawImage(QRectF(28, 300, 250, 250), image);
        }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_BarePdfPageWithOneImage)->Unit(benchmark::kMillisecond);

// The whole export after the rights check: fonts read, workshop sheet computed from the order's
// bill of materials, drawing rendered, document built on the worker, file written. Meant to stay
// under 250 ms.
static void BM_OrderWorkshopWholeExport(benchmark::State &state)
{
    Order order;
    order.id = QStringLiteral("order-1");
    order.workOrderNumber = 3012;
    order.status = OrderStatus::approved;
    order.customerTitle = QStringLiteral("ABC Depo");
    order.aFull = 3;
    order.aHalf = 1;
    order.bFull = 2;
    order.hFull = 2;
    order.hHalf = 1;
    order.isStainless = true;
    order.volume = 22.05;
    order.createdByUserId = QStringLiteral("creator-1");
    const QString languageCode = core::AppSettings::instance().locale();
    for (auto _ : state) {
        // Blocks until the coroutine finishes, so the bytes are complete before they are written.
        const QByteArray bytes = QCoro::waitFor(OrderWorkshopPdfService::generatePdfBytes(order));
        benchmark::DoNotOptimize(
            common::LocalPdfFileService::writeDocument(buildOrderWorkshopPdfFileName(order, languageCode), bytes));
    }
}
// Wall-clock time is used because the default, the main thread's CPU time, would miss work done on
// another thread.
BENCHMARK(BM_OrderWorkshopWholeExport)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_OrderAccountingWholeExport(benchmark::State &state)
{
    Order order;
    order.id = QStringLiteral("order-1");
    order.workOrderNumber = 3012;
    order.status = OrderStatus::approved;
    order.aFull = 3;
    order.bFull = 2;
    order.hFull = 2;
    order.volume = 12.5;
    FinancialRecord record;
    record.workOrderNumber = 3012;
    // The customer is set on the record rather than the order; the file name below is built from
    // the record too.
    record.customerTitle = QStringLiteral("ABC Depo");
    record.currency = QStringLiteral("USD");
    record.priceExclVat = 1000;
    record.priceInclVat = 1200;
    record.exchangeRate = 38.4567;
    for (auto _ : state) {
        const QByteArray bytes = QCoro::waitFor(
            OrderAccountingPdfService::generatePdfBytes(QStringLiteral("USD"), std::nullopt, order, record));
        benchmark::DoNotOptimize(
            common::LocalPdfFileService::writeDocument(buildOrderAccountingPdfFileName(record), bytes));
    }
}
BENCHMARK(BM_OrderAccountingWholeExport)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    // Must precede QApplication, which picks its platform plugin on construction. Offscreen lets
    // the run work without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Lives until main returns, then deletes the folder with the preferences and PDFs written
    // there.
    QTemporaryDir dir;
    core::LocalPreferences::resetInstanceForTesting(dir.path());
    core::AppSettings::resetInstanceForTesting();
    common::LocalPdfFileService::setDirectoriesForTesting(dir.filePath(QStringLiteral("pdf")),
                                                          dir.filePath(QStringLiteral("downloads")));
    // Starts from the current builders and replaces just the user repository with a local one,
    // leaving the others as they were.
    core::AppRepositoryRegistry::FeatureBuilders builders = core::AppRepositoryRegistry::featureBuilders();
    builders.userRepository = [](bool) -> std::shared_ptr<auth::UserRepository> {
        return std::make_shared<auth::LocalUserRepository>();
    };
    core::AppRepositoryRegistry::setFeatureBuilders(std::move(builders));
    // Reads the benchmark flags, such as a name filter, so it has to come before the run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
