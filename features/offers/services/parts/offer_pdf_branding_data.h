#pragma once

#include "features/features_namespace.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace features::offers {

// The company details and logos printed in an offer's header, as plain data that crosses to the
// PDF worker. Filled from the tenant's company profile (OfferPdfBranding).
struct OfferPdfBrandingData {
    QString companyName;
    QString address;
    QString phone;
    QString contactLine;
    QString taxOfficeInfo;
    QString jurisdictionCity;
    // Encoded image bytes (JPEG or any format the image codecs read). A logo that does not decode
    // is left out of the header rather than failing the document.
    std::optional<QByteArray> leftLogo;
    std::optional<QByteArray> rightLogo;

    bool hasCompanyHeaderDetails() const;
    // No logo and no header details: the document prints its default title instead.
    bool shouldShowDefaultOfferTitle() const;
};

} // namespace features::offers
