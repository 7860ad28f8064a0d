#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer_company_profile.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace features::offers {

// Turns a picked logo image into what the company profile stores: a 480 × 216 JPEG (quality 85;
// any other size is scaled to fit and centred on a white canvas), as Base64 text.
class OfferCompanyLogoService {
public:
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 216;
    static constexpr int kJpegQuality = 85;
    static constexpr qsizetype kMaxBytes = OfferCompanyProfile::kMaxLogoBytes;

    static OfferCompanyLogoService &instance();

    // The Base64 text of the prepared JPEG. Fails with OfferCompanyLogoUnreadableException when
    // the bytes are no image the codecs can decode, and with OfferCompanyLogoTooLargeException
    // when the prepared bytes exceed kMaxBytes.
    QCoro::Task<QString> encodeLogoBase64(QByteArray pickedBytes) const;

    // The prepared JPEG bytes (the same rules, synchronous). The size limit is not applied here.
    static QByteArray prepareImage(const QByteArray &pickedBytes);
    // The Base64 text of already prepared bytes; OfferCompanyLogoTooLargeException above kMaxBytes.
    static QString encodePrepared(const QByteArray &preparedBytes);

private:
    OfferCompanyLogoService() = default;
};

} // namespace features::offers
