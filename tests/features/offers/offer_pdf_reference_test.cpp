/*
 * Renders the first page of a fully filled offer and compares it pixel by pixel with a stored
 * picture. The offer and the branding, including logos painted in code, are fixed here so that the
 * page does not change from run to run. The bytes go from generate through load into an image,
 * which is flattened on white and then compared. With the update variable set, the test first
 * writes the reference and the samples, then compares against what it has just written.
 */
#include "offer_pdf_fixture.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

using namespace offerpdf;

namespace {

QString referencePath()
{
    // The macro has to expand to a string literal, because it is joined with the path at compile
    // time.
    return QStringLiteral(KORVALINE_TEST_SOURCE_DIR "/reference/offer_pdf_first_page.png");
}

QString samplesDir()
{
    return QStringLiteral(KORVALINE_TEST_SOURCE_DIR "/../../../docs/screenshots");
}

// The offer of the reference page: every block filled, fixed date, number and settings.
Offer referenceOffer()
{
    // Starts from the plain offer, so fields not set below, such as the date, the customer and the
    // creator, come from there. Changing plainOffer can therefore change the reference picture.
    Offer offer = plainOffer();
    offer.id = QStringLiteral("18CC251F400");
    offer.offerNumber = QStringLiteral("#18CC251F400");
    offer.currency = QStringLiteral("EUR");
    // Stored with the offer, so the printed rate does not depend on the settings.
    offer.exchangeRate = 52.25;
    offer.priceExclVat = 12450;
    // 12450 × 1.2 = 14940, so the figures imply a VAT rate of 20 %.
    offer.priceInclVat = 14940;
    offer.quantity = 3;
    offer.aFull = 3;
    offer.aHalf = 1;
    offer.bFull = 2;
    offer.hFull = 2;
    offer.hHalf = 1;
    offer.isStainless = true;
    offer.material = QStringLiteral("Paslanmaz Sac (AISI 304)");
    offer.volume = 22.05;
    offer.isRevision = true;
    offer.revisionNumber = 2;
    offer.isShippingExcluded = true;
    offer.paymentType = QStringLiteral("30 GÜN VADELİ ÇEK");
    offer.specialNotes = QStringLiteral("Roof hatch on side B; the overflow pipe leaves through the rear wall.");
    return offer;
}

QByteArray logo(const QColor &color, const QString &text)
{
    QImage image(480, 216, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the background has to be filled before painting.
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
    // Painting must end before the image is saved.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

OfferPdfBrandingData referenceBranding()
{
    OfferPdfBrandingData branding;
    branding.companyName = QStringLiteral("Delta Tank Sanayi A.Ş.");
    branding.address = QStringLiteral("Atatürk OSB 10003 Sok. No: 5\nÇiğli / İzmir");
    branding.phone = QStringLiteral("+90 232 555 00 00");
    branding.contactLine = QStringLiteral("info@deltatank.test · www.deltatank.test");
    branding.taxOfficeInfo = QStringLiteral("Çiğli V.D. 123 456 7890");
    branding.jurisdictionCity = QStringLiteral("İzmir");
    branding.leftLogo = logo(QColor(0x1e3a8a), QStringLiteral("DELTA"));
    branding.rightLogo = logo(QColor(0x0f766e), QStringLiteral("ISO"));
    return branding;
}

// Counts a pixel once if its red, green or blue differs by more than the tolerance; alpha is
// ignored. With a tolerance of 24, red 200 against 176 passes and 200 against 175 counts. Both
// images must have the same size and a 32-bit format, since the rows of b are read with the bounds
// of a.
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

// The suite name is what the filter in the update command below selects.
class OfferPdfReferenceTest : public OfferPdfFixture {};

// The page is the product: its first page is compared with a reviewed rendering. After an
// intended change of the layout, regenerate the reference (and the sample document and picture
// under docs/screenshots/) with
//   KORVALINE_UPDATE_REFERENCE_IMAGES=1 build/tests/offers_tests --gtest_filter='OfferPdfReference*'
// and review tests/features/offers/reference/offer_pdf_first_page.png before committing it.
TEST_F(OfferPdfReferenceTest, TheFirstPageMatchesTheReviewedReference)
{
    core::AppSettings::instance().bindableLocale().setValue(QStringLiteral("tr"));
    setBranding(referenceBranding());
    const QByteArray bytes = generate(referenceOffer(), QStringLiteral("tr"));
    QPdfDocument document;
    ASSERT_TRUE(load(document, bytes));
    // 1.5 pixels per point: small type stays legible in the picture.
    const QSize size(qRound(595.28 * 1.5), qRound(841.89 * 1.5));
    // An A4 page of 595.28 × 841.89 points becomes 893 × 1263 pixels. Changing the scale changes
    // the size and needs a new reference.
    QImage actual = document.render(0, size);
    ASSERT_FALSE(actual.isNull());
    actual = actual.convertToFormat(QImage::Format_ARGB32);
    // Rendered over transparency: flatten on white as a viewer shows it.
    QImage flat(actual.size(), QImage::Format_ARGB32);
    flat.fill(Qt::white);
    // The painter is a temporary that ends with this statement, so flat is finished before it is
    // saved or read.
    QPainter(&flat).drawImage(0, 0, actual);

    // Needs the integer value 1; an unset variable reads as 0.
    if (qEnvironmentVariableIntValue("KORVALINE_UPDATE_REFERENCE_IMAGES") == 1) {
        ASSERT_TRUE(flat.save(referencePath()));
        // Creates the samples directory if needed. The directory of the reference picture is not
        // created here and must exist already.
        QDir().mkpath(samplesDir());
        QFile sample(samplesDir() + QStringLiteral("/offer-sample.pdf"));
        ASSERT_TRUE(sample.open(QIODevice::WriteOnly));
        sample.write(bytes);
        sample.close();
        ASSERT_TRUE(flat.save(samplesDir() + QStringLiteral("/offer-sample.png")));
    }
    QImage reference(referencePath());
    ASSERT_FALSE(reference.isNull()) << "missing reference";
    reference = reference.convertToFormat(QImage::Format_ARGB32);
    // Has to stop the test on a mismatch, because differingPixels walks both images with one set
    // of bounds.
    ASSERT_EQ(reference.size(), flat.size());
    // Anti-aliasing may differ a little between machines; the layout may not.
    const int differing = differingPixels(flat, reference, 24);
    // One pixel in 500 may differ: 893 × 1263 = 1,127,859 pixels give a limit of 2255, so 2254
    // still pass.
    EXPECT_LT(differing, flat.width() * flat.height() / 500) << differing << " pixels differ";
}

} // namespace
