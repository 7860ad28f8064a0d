/*
 * Turns a company profile into the values an offer document prints. Loading fetches the profile
 * and passes it to the resolving step, which copies the texts and checks each logo separately, so
 * one bad logo does not cost the other. The two predicates work on the resolved result alone.
 */
#include "features/offers/models/offer_pdf_branding.h"
#include "features/features_namespace.h"

#include "features/offers/services/firestore_offer_company_profile_service.h"

#include <QImageReader>
#include <QBuffer>

namespace features::offers {

namespace {

// Bytes only when they are an image the codecs can read: a stored logo that is damaged is left
// out of the header instead of making every offer document of the tenant fail.
std::optional<QByteArray> decodeLogo(const std::optional<QString> &base64)
{
    if (!base64 || base64->isEmpty())
        return std::nullopt;
    // Qt's default is to skip invalid characters, which would yield bytes even for text that is
    // not Base64; this option makes decoding fail instead.
    const auto decoded = QByteArray::fromBase64Encoding(base64->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    QByteArray bytes = decoded.decoded;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The picture is decoded only to prove that it can be; the caller gets the encoded bytes.
    if (reader.read().isNull())
        return std::nullopt;
    return decoded.decoded;
}

} // namespace

QCoro::Task<OfferPdfBranding> OfferPdfBranding::loadForActiveTenant()
{
    // Held in the coroutine's frame, so the service outlives the fetch awaited below.
    const FirestoreOfferCompanyProfileService service;
    auto fetching = service.fetch();
    const std::optional<OfferCompanyProfile> profile = co_await fetching;
    co_return resolve(profile);
}

OfferPdfBranding OfferPdfBranding::resolve(const std::optional<OfferCompanyProfile> &profile)
{
    const OfferCompanyProfile p = profile.value_or(OfferCompanyProfile{});
    OfferPdfBranding branding;
    branding.companyName = p.companyName;
    branding.address = p.address;
    branding.phone = p.phone;
    branding.contactLine = p.contactLine;
    branding.taxOfficeInfo = p.taxOfficeInfo;
    branding.jurisdictionCity = p.jurisdictionCity;
    branding.leftLogo = decodeLogo(p.leftLogoBase64);
    branding.rightLogo = decodeLogo(p.rightLogoBase64);
    return branding;
}

bool OfferPdfBranding::hasCompanyHeaderDetails(const OfferPdfBranding &b)
{
    return !b.companyName.isEmpty() || !b.address.isEmpty() || !b.phone.isEmpty() || !b.contactLine.isEmpty()
        || !b.taxOfficeInfo.isEmpty();
}

bool OfferPdfBranding::shouldShowDefaultOfferTitle(const OfferPdfBranding &b)
{
    // A jurisdiction city alone still leads to the default title, since the details check leaves
    // it out.
    return !b.leftLogo && !b.rightLogo && !hasCompanyHeaderDetails(b);
}

} // namespace features::offers
