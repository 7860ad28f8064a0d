/*
 * Compares the first page of the accounting and workshop PDFs, pixel by pixel, with stored PNG
 * files. The fixture sets Turkish and a branding with two drawn logos, and each test generates
 * bytes from the same filled order and hands them to expectMatches. That renders the page,
 * rewrites the stored pictures first when an environment variable asks for it, and then allows a
 * small share of differing pixels. The size check has to come before the pixel comparison, which
 * trusts both images to have equal dimensions.
 */
#include "tests/features/orders/order_pdf_fixture.h"

#include "features/orders/documents/order_accounting_pdf_service.h"
#include "features/orders/documents/order_workshop_pdf_service.h"

#include <QDir>

namespace orderpdf {
namespace {

QString referencePath(const QString &name)
{
    return QStringLiteral(KORVALINE_TEST_SOURCE_DIR "/reference/") + name;
}

// Three levels up from tests/features/orders is the root of the source tree, where docs lies.
QString screenshotsDir()
{
    return QStringLiteral(KORVALINE_TEST_SOURCE_DIR "/../../../docs/screenshots");
}

QByteArray logo(const QColor &color, const QString &text)
{
    QImage image(480, 216, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(color);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(40, 38, 140, 140), 28, 28);
    painter.setPen(color);
    QFont font = painter.font();
    font.setPixelSize(64);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRectF(200, 38, 260, 140), Qt::AlignVCenter | Qt::AlignLeft, text);
    // Ends painting on the image before it is encoded below.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Reads raw scan lines, so both images must have the same size and a 32-bit format; the caller
// sees to both. A pixel counts once however many channels differ, a difference equal to the
// tolerance passes, and alpha is ignored.
int differingPixels(const QImage &a, const QImage &b, int tolerance)
{
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (std::abs(qRed(pa[x]) - qRed(pb[x])) > tolerance || std::abs(qGreen(pa[x]) - qGreen(pb[x])) > tolerance
                || std::abs(qBlue(pa[x]) - qBlue(pb[x])) > tolerance)
                ++differing;
        }
    }
    return differing;
}

class OrderPdfReferenceTest : public OrderPdfFixture {
protected:
    void SetUp() override
    {
        // The base sets English and clears the branding loader, so it has to run before the two
        // are set here.
        OrderPdfFixture::SetUp();
        setLanguage(QStringLiteral("tr"));
        offers::OfferPdfBrandingData branding;
        branding.companyName = QStringLiteral("Delta Tank Sanayi A.Ş.");
        branding.leftLogo = logo(QColor(0x1e3a8a), QStringLiteral("DELTA"));
        branding.rightLogo = logo(QColor(0x0f766e), QStringLiteral("ISO"));
        setBranding(branding);
    }

    // A stainless, revised work order with notes: every block of both documents filled.
    static Order referenceOrder()
    {
        Order order = approvedOrder();
        // Replaces 3001 so that the order carries the same number as record(), which the
        // accounting test passes beside it.
        order.workOrderNumber = 3012;
        order.customerTitle = QStringLiteral("ABC Depo");
        order.aHalf = 1;
        order.hHalf = 1;
        order.isStainless = true;
        order.volume = 22.05;
        order.activeRevisionNumber = 2;
        order.specialNotes = QStringLiteral("Roof hatch on side B; the overflow pipe leaves through the rear wall.");
        return order;
    }

    // Compares with the reviewed reference, or (when asked to) replaces it and the picture in
    // docs/screenshots/.
    void expectMatches(const QByteArray &bytes, const QString &reference, const QString &screenshot)
    {
        const QImage page = firstPage(bytes);
        ASSERT_FALSE(page.isNull());
        // Only the value 1 turns updating on. The run then goes on to compare with the file just
        // written, which also proves it can be read back. Only the screenshots folder is created
        // here; the reference folder must already exist.
        if (qEnvironmentVariableIntValue("KORVALINE_UPDATE_REFERENCE_IMAGES") == 1) {
            ASSERT_TRUE(page.save(referencePath(reference)));
            QDir().mkpath(screenshotsDir());
            ASSERT_TRUE(page.save(screenshotsDir() + QLatin1Char('/') + screenshot));
        }
        QImage expected(referencePath(reference));
        ASSERT_FALSE(expected.isNull()) << "missing reference " << reference.toStdString();
        // A PNG may load in another pixel format, while differingPixels reads 32-bit pixels.
        expected = expected.convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(expected.size(), page.size());
        // Anti-aliasing may differ a little between machines; the layout may not.
        const int differing = differingPixels(page, expected, 24);
        // At 893 × 1263 pixels the integer division gives 2255, so at most 2254 pixels, about 0.2
        // percent of the page, may differ.
        EXPECT_LT(differing, page.width() * page.height() / 500) << differing << " pixels differ";
    }
};

// The pages are the product: their first pages are compared with reviewed renderings. After an
// intended change of a layout, regenerate the references (and the pictures order-accounting-pdf.png
// and order-workshop-pdf.png under docs/screenshots/) with
//   KORVALINE_UPDATE_REFERENCE_IMAGES=1 build/tests/order_pdf_tests --gtest_filter='OrderPdfReference*'
// and review tests/features/orders/reference/*.png before committing them.
TEST_F(OrderPdfReferenceTest, TheAccountingFirstPageMatchesTheReviewedReference)
{
    FinancialRecord r = record();
    // The accounting page takes its revision from the record, so it is set here to match the
    // order's revision 2.
    r.revisionNumber = 2;
    const QByteArray bytes = QCoro::waitFor(
        OrderAccountingPdfService::generatePdfBytes(QStringLiteral("USD"), std::nullopt, referenceOrder(), r));
    expectMatches(bytes, QStringLiteral("order_accounting_pdf_first_page.png"), QStringLiteral("order-accounting-pdf.png"));
}

// This service is given the order alone, so number, customer and revision all come from
// referenceOrder().
TEST_F(OrderPdfReferenceTest, TheWorkshopFirstPageMatchesTheReviewedReference)
{
    const QByteArray bytes = QCoro::waitFor(OrderWorkshopPdfService::generatePdfBytes(referenceOrder()));
    expectMatches(bytes, QStringLiteral("order_workshop_pdf_first_page.png"), QStringLiteral("order-workshop-pdf.png"));
}

} // namespace
} // namespace orderpdf
