// The company profile document, the logo preparation and the branding that offer documents read.

#include "features/offers/domain/offer_company_profile.h"
#include "features/offers/models/offer_pdf_branding.h"
#include "features/offers/domain/offers_errors.h"
#include "features/offers/services/firestore_offer_company_profile_service.h"
#include "features/offers/services/offer_company_logo_service.h"
#include "tests/features/offers/offers_backend_fixture.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

using namespace features;
using namespace features::offers;

namespace offers {
namespace {

// The buffer writes straight into bytes, so the encoded image is complete once save returns, and
// no temporary file is needed.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage solid(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// The format is forced to JPEG. Bytes that do not load leave a null image, whose size then fails
// the caller's size check.
QImage decodedLogo(const QString &base64)
{
    QImage image;
    image.loadFromData(QByteArray::fromBase64(base64.toLatin1()), "JPEG");
    return image;
}

// JPEG is lossy, so colours are compared per channel with a tolerance: a channel of 240 still
// matches 255 (difference 15), 239 does not (difference 16). Alpha is ignored.
bool near(QColor a, QColor b) { return qAbs(a.red() - b.red()) < 16 && qAbs(a.green() - b.green()) < 16 && qAbs(a.blue() - b.blue()) < 16; }

// Goes through the service's own preparation, so tests get a logo in the form the profile stores:
// prepared image bytes as Base64 text.
QString validLogo() { return QString::fromLatin1(OfferCompanyLogoService::prepareImage(encoded(solid(20, 10, Qt::red), "PNG")).toBase64()); }

// Reading trims the ends of each text but keeps the line break inside the address. A value of the
// wrong type or a missing key gives an empty string, while a blank logo becomes no logo at all.
// Writing then leaves the absent logo's key out instead of storing an empty text.
TEST(OfferCompanyProfileTest, ReadsTrimmedTextsAndTreatsBlankLogosAsNone)
{
    const OfferCompanyProfile p = OfferCompanyProfile::fromFirestore({
        {QStringLiteral("companyName"), QStringLiteral("  Acme Tanks ")},
        {QStringLiteral("address"), QStringLiteral(" Line 1\nLine 2 ")},
        {QStringLiteral("phone"), 5551234}, // not a text: empty
        {QStringLiteral("leftLogoBase64"), QStringLiteral("   ")},
        {QStringLiteral("rightLogoBase64"), QStringLiteral(" QUJD ")},
    });
    EXPECT_EQ(p.companyName, QStringLiteral("Acme Tanks"));
    EXPECT_EQ(p.address, QStringLiteral("Line 1\nLine 2"));
    EXPECT_EQ(p.phone, QString());
    EXPECT_EQ(p.jurisdictionCity, QString());
    EXPECT_EQ(p.leftLogoBase64, std::nullopt);
    EXPECT_EQ(p.rightLogoBase64, QStringLiteral("QUJD"));

    const cloud::MapValue written = p.toFirestore();
    EXPECT_EQ(written.size(), 7u); // six texts and the one logo present
    EXPECT_FALSE(written.count(QStringLiteral("leftLogoBase64")));

    // The copy differs in nothing but the right logo, so the second check proves that the
    // comparison looks at logos too.
    OfferCompanyProfile other = p;
    EXPECT_TRUE(offerCompanyProfileEquals(p, other));
    other.rightLogoBase64.reset();
    EXPECT_FALSE(offerCompanyProfileEquals(p, other));
}

TEST(OfferCompanyLogoTest, FitsAnyImageInto480By216Jpeg)
{
    struct Case {
        int width, height;
        int innerWidth; // the picked image's width on the canvas
    };
    // The image is scaled by the smaller of 480/width and 216/height, and the canvas keeps its
    // size. 960x432 halves to fill it exactly, 1000x1000 shrinks to 216x216, and 2400x300 becomes
    // a 480x60 strip. That strip still covers the centre row 108, so the blue check at the centre
    // holds for every case.
    for (const Case c : {Case{960, 432, 480}, Case{1000, 1000, 216}, Case{480, 216, 480}, Case{2400, 300, 480}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const QString base64 = valueOf(OfferCompanyLogoService::instance().encodeLogoBase64(encoded(solid(c.width, c.height, Qt::blue), "PNG")));
        const QByteArray jpeg = QByteArray::fromBase64(base64.toLatin1());
        ASSERT_TRUE(jpeg.startsWith("\xFF\xD8")) << "not a JPEG";
        const QImage logo = decodedLogo(base64);
        ASSERT_EQ(logo.size(), QSize(480, 216));
        EXPECT_TRUE(near(logo.pixelColor(240, 108), Qt::blue));
        if (c.innerWidth < 480) {
            // Centred: a white margin left and right of the square.
            EXPECT_TRUE(near(logo.pixelColor(5, 108), Qt::white));
            EXPECT_TRUE(near(logo.pixelColor(474, 108), Qt::white));
            // For the square the picture spans columns 132 to 348, so this looks at column 137,
            // five pixels inside its left edge. Together with the white margins it shows that the
            // picture was neither stretched nor moved aside.
            EXPECT_TRUE(near(logo.pixelColor(240 - c.innerWidth / 2 + 5, 108), Qt::blue));
        }
    }
}

TEST(OfferCompanyLogoTest, RefusesBytesThatAreNoImageAndPreparedImagesAboveTheLimit)
{
    EXPECT_EQ(failureText(OfferCompanyLogoService::instance().encodeLogoBase64(QByteArrayLiteral("this is not an image at all"))),
              QStringLiteral("OfferCompanyLogoUnreadableException"));
    // Empty input ends in the same error as bytes that cannot be decoded, so callers have one
    // failure to handle for both.
    EXPECT_EQ(failureText(OfferCompanyLogoService::instance().encodeLogoBase64(QByteArray())),
              QStringLiteral("OfferCompanyLogoUnreadableException"));
    EXPECT_STREQ(OfferCompanyLogoUnreadableException().translationKey(), "offer_company_profile_logo_unreadable");

    // The limit includes its last value and counts the bytes before Base64, which makes 1,000,000
    // characters out of 750,000 bytes. Only the size matters at this step: a run of the letter x
    // is no image and still passes.
    EXPECT_FALSE(OfferCompanyLogoService::encodePrepared(QByteArray(750'000, 'x')).isEmpty());
    EXPECT_THROW(OfferCompanyLogoService::encodePrepared(QByteArray(750'001, 'x')), OfferCompanyLogoTooLargeException);
}

// The default title gives way as soon as the profile has something to show in the header: a logo
// or a phone number alone is enough, a city alone is not.
TEST(OfferPdfBrandingTest, ResolvesLogosAndTheDefaultTitleRule)
{
    // No profile at all: the empty branding and the default title.
    const OfferPdfBranding none = OfferPdfBranding::resolve(std::nullopt);
    EXPECT_TRUE(OfferPdfBranding::shouldShowDefaultOfferTitle(none));

    // Only the city: still the default title (the city is printed in the contract terms).
    OfferCompanyProfile cityOnly;
    cityOnly.jurisdictionCity = QStringLiteral("Izmir");
    const OfferPdfBranding city = OfferPdfBranding::resolve(cityOnly);
    EXPECT_FALSE(OfferPdfBranding::hasCompanyHeaderDetails(city));
    EXPECT_TRUE(OfferPdfBranding::shouldShowDefaultOfferTitle(city));
    EXPECT_EQ(city.jurisdictionCity, QStringLiteral("Izmir"));

    // A good left logo is kept; a right logo that is no Base64, or Base64 of bytes that are no
    // image, is left out rather than breaking the document.
    OfferCompanyProfile logos;
    logos.leftLogoBase64 = validLogo();
    for (const QString &damaged : {QStringLiteral("%%% not base64 %%%"), QString::fromLatin1(QByteArrayLiteral("garbage bytes").toBase64())}) {
        logos.rightLogoBase64 = damaged;
        const OfferPdfBranding b = OfferPdfBranding::resolve(logos);
        ASSERT_TRUE(b.leftLogo.has_value());
        // The branding holds encoded image bytes, no longer Base64 text, so they must load as an
        // image directly.
        EXPECT_FALSE(QImage::fromData(*b.leftLogo).isNull());
        EXPECT_EQ(b.rightLogo, std::nullopt) << damaged.toStdString();
        EXPECT_FALSE(OfferPdfBranding::shouldShowDefaultOfferTitle(b));
    }

    OfferCompanyProfile phoneOnly;
    phoneOnly.phone = QStringLiteral("+90 232 000 00 00");
    EXPECT_FALSE(OfferPdfBranding::shouldShowDefaultOfferTitle(OfferPdfBranding::resolve(phoneOnly)));
}

class OfferCompanyProfileServiceTest : public OffersBackendFixture {
protected:
    // Reads the raw document past the service, so a test can see keys the profile does not know
    // and keys that should be gone. A missing document gives an empty map.
    cloud::MapValue storedProfile(const QString &company)
    {
        const cloud::DocumentSnapshot doc =
            valueOf(store->doc(QStringLiteral("companies/%1/offer_company_profile/settings").arg(company)).get());
        return doc.exists() ? doc.data() : cloud::MapValue{};
    }
};

TEST_F(OfferCompanyProfileServiceTest, SavesMergedWithATimestampAndDeletesARemovedLogo)
{
    signInAs(QStringLiteral("owner@a.test"), firmA);
    const FirestoreOfferCompanyProfileService service;
    // With no document stored, the answer is no profile, not a profile of empty texts.
    EXPECT_EQ(valueOf(service.fetch()), std::nullopt);

    // A field the profile does not know survives the merge.
    succeed(store->doc(QStringLiteral("companies/%1/offer_company_profile/settings").arg(firmA))
                .set({{QStringLiteral("legacyNote"), QStringLiteral("kept")}}));

    OfferCompanyProfile profile;
    profile.companyName = QStringLiteral("Acme Tanks");
    profile.address = QStringLiteral("Line 1\nLine 2");
    profile.jurisdictionCity = QStringLiteral("Izmir");
    profile.leftLogoBase64 = validLogo();
    profile.rightLogoBase64 = validLogo();
    succeed(service.save(profile));

    cloud::MapValue stored = storedProfile(firmA);
    EXPECT_TRUE(stored[QStringLiteral("updatedAt")].isTimestamp());
    EXPECT_EQ(stored[QStringLiteral("legacyNote")].toString(), QStringLiteral("kept"));
    const std::optional<OfferCompanyProfile> read = valueOf(service.fetch());
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(offerCompanyProfileEquals(*read, profile));

    // A profile without a logo writes no key for it, and a merge leaves unmentioned keys alone.
    // The save therefore has to delete the field explicitly, or the old logo would come back on
    // the next fetch.
    profile.rightLogoBase64.reset();
    succeed(service.save(profile));
    // The earlier map is a copy from before the second save, so the document has to be read again.
    stored = storedProfile(firmA);
    EXPECT_FALSE(stored.count(QStringLiteral("rightLogoBase64")));
    EXPECT_TRUE(stored.count(QStringLiteral("leftLogoBase64")));
    EXPECT_EQ(valueOf(service.fetch())->rightLogoBase64, std::nullopt);

    // Loads the profile through the signed-in firm, so it must already show the second save: the
    // left logo is there, the right one is not.
    const OfferPdfBranding branding = valueOf(OfferPdfBranding::loadForActiveTenant());
    EXPECT_EQ(branding.companyName, QStringLiteral("Acme Tanks"));
    EXPECT_TRUE(branding.leftLogo.has_value());
    EXPECT_FALSE(branding.rightLogo.has_value());

    // The other firm sees nothing of it.
    QCoro::waitFor(auth()->signOut());
    // The same service object is used again after the change of user, which shows that the company
    // follows the current sign-in and is not fixed when the service is built.
    signInAs(QStringLiteral("owner@b.test"), firmB);
    EXPECT_EQ(valueOf(service.fetch()), std::nullopt);
    EXPECT_TRUE(OfferPdfBranding::shouldShowDefaultOfferTitle(valueOf(OfferPdfBranding::loadForActiveTenant())));
}

} // namespace
} // namespace offers
