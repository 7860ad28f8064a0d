/*
 * Builds the info row for a contact's phone: the trimmed number is kept for dialling beside its
 * formatted text, and blank input gives a dash with nothing to dial.
 */
#include "features/features_namespace.h"
#include "features/offers/models/offer_detail_info_row.h"

#include "common/utils/contact_phone_number.h"

namespace features::offers {

OfferDetailInfoRow OfferDetailInfoRow::contactPhone(const QString &label, const QString &phone)
{
    const QString trimmed = phone.trimmed();
    if (trimmed.isEmpty())
        return OfferDetailInfoRow{label, QStringLiteral("-"), false, false, std::nullopt};
    return OfferDetailInfoRow{label, ContactPhoneNumber::formatForDisplay(trimmed), false, false, trimmed};
}

} // namespace features::offers
