#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer_company_profile.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

namespace features::offers {

// What an offer document shows of the tenant: the company details and the logos' image bytes.
// A plain value, safe to hand to the PDF worker thread.
struct OfferPdfBranding {
    QString companyName;
    QString address;
    QString phone;
    QString contactLine;
    QString taxOfficeInfo;
    QString jurisdictionCity;
    // Bytes that decode as an image, or none: a damaged logo is left out rather than failing
    // every document of the tenant.
    std::optional<QByteArray> leftLogo;
    std::optional<QByteArray> rightLogo;

    // The active tenant's profile, resolved. Connectivity and back-end failures propagate.
    static QCoro::Task<OfferPdfBranding> loadForActiveTenant();
    // An absent profile counts as the empty one. Each logo: none for missing or empty text, text
    // that is not Base64, an empty decoding, or bytes that are no readable image.
    static OfferPdfBranding resolve(const std::optional<OfferCompanyProfile> &profile);
    // Any of company name, address, phone, contact line or tax-office text set (not the city).
    static bool hasCompanyHeaderDetails(const OfferPdfBranding &branding);
    // No logo and no header details: the document prints its default title instead.
    static bool shouldShowDefaultOfferTitle(const OfferPdfBranding &branding);
};

} // namespace features::offers
