#include "features/calculator/services/tank_isometric_png_renderer.h"
#include "features/offers/services/parts/pdf_document_builder.h"
#include "features/offers/services/parts/pdf_document_input.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <benchmark/benchmark.h>

using namespace features;
using namespace features::offers;

namespace {

QByteArray readFont(const char *face)
{
    QFile file(QStringLiteral("/usr/share/fonts/opentype/inter/Inter-%1.otf").arg(QLatin1String(face)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QByteArray &drawingPng()
{
    static const QByteArray png = [] {
        calculator::TankIsometricPngRenderer::Options options;
        options.marginPercent = 0.006;
        options.renderWidth = 1200;
        options.renderHeight = 1200;
        options.labelFontSize = 36;
        return calculator::TankIsometricPngRenderer::renderNow(2.5, 3.5, 2, options);
    }();
    return png;
}

// Everything the worker gets for a full page: fonts, drawing, texts, two layers, a note.
PdfDocumentInput input()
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
    in.isometricPng = drawingPng();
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

} // namespace

// The offer document from its plain data to PDF bytes: layout, fonts, drawing, serialisation.
static void BM_OfferPdfFromData(benchmark::State &state)
{
    const PdfDocumentInput in = input();
    for (auto _ : state)
        benchmark::DoNotOptimize(PdfDocumentBuilder::build(in));
}
BENCHMARK(BM_OfferPdfFromData)->Unit(benchmark::kMillisecond);

// The floor: a bare A4 page holding the same 1200 × 1200 drawing, decoded from the same PNG.
// The offer document is meant to cost at most 1.5 times this.
static void BM_BarePdfPageWithOneImage(benchmark::State &state)
{
    const QByteArray png = drawingPng();
    for (auto _ : state) {
        const QImage image = QImage::fromData(png);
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
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_BarePdfPageWithOneImage)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
