#include "features/offers/services/parts/offer_pdf_branding_data.h"
#include "features/features_namespace.h"

namespace features::offers {

bool OfferPdfBrandingData::hasCompanyHeaderDetails() const
{
    // The jurisdiction city only appears in the contract terms, not in the header.
    return !companyName.isEmpty() || !address.isEmpty() || !phone.isEmpty() || !contactLine.isEmpty()
        || !taxOfficeInfo.isEmpty();
}

bool OfferPdfBrandingData::shouldShowDefaultOfferTitle() const
{
    const bool hasLeft = leftLogo && !leftLogo->isEmpty();
    const bool hasRight = rightLogo && !rightLogo->isEmpty();
    return !hasLeft && !hasRight && !hasCompanyHeaderDetails();
}

} // namespace features::offers
