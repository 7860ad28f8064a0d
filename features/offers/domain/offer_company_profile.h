#pragma once

#include "cloud/documents/value.h"
#include "features/features_namespace.h"

#include <QString>

#include <optional>

namespace features::offers {

// How a tenant presents itself on its offer documents: the company details and up to two logos
// (left and right of the document header). One per tenant, in
// companies/{c}/offer_company_profile/settings. A logo is the Base64 text of the prepared JPEG
// bytes that OfferCompanyLogoService makes.
struct OfferCompanyProfile {
    // The most prepared bytes a logo may hold; the back end refuses a longer logo text.
    static constexpr qsizetype kMaxLogoBytes = 750'000;

    QString companyName;
    QString address; // may hold line breaks
    QString phone;
    QString contactLine;
    QString taxOfficeInfo;
    QString jurisdictionCity;
    std::optional<QString> leftLogoBase64;
    std::optional<QString> rightLogoBase64;

    // Texts trimmed, missing ones empty; a blank or missing logo is none.
    static OfferCompanyProfile fromFirestore(const cloud::MapValue &data);
    // The six texts always; each logo only when present and non-empty.
    cloud::MapValue toFirestore() const;
};

// All eight fields equal (two absent logos are equal); the settings page's unsaved-changes test.
bool offerCompanyProfileEquals(const OfferCompanyProfile &a, const OfferCompanyProfile &b);

} // namespace features::offers
