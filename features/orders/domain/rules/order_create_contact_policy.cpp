/*
 * Finds which contact details an offer lacks and fills in just those; asking and merging use the
 * same two tests, where blanks count as missing.
 */
#include "features/orders/domain/rules/order_create_contact_policy.h"

namespace features::orders {

bool OrderCreateContactPolicy::needsContactName(const offers::Offer &offer)
{
    return offer.contactName.trimmed().isEmpty();
}

bool OrderCreateContactPolicy::needsContactPhone(const offers::Offer &offer)
{
    return offer.contactPhone.trimmed().isEmpty();
}

bool OrderCreateContactPolicy::needsContactCapture(const offers::Offer &offer)
{
    return needsContactName(offer) || needsContactPhone(offer);
}

offers::Offer OrderCreateContactPolicy::mergeContactDetails(const QString &name, const QString &phone, const offers::Offer &offer)
{
    // Each field is chosen alone: an offer with a name and a phone of spaces keeps the name and
    // takes `phone`.
    const QString mergedName = (needsContactName(offer) ? name : offer.contactName).trimmed();
    const QString mergedPhone = (needsContactPhone(offer) ? phone : offer.contactPhone).trimmed();
    return offer.withContactDetails(mergedName, mergedPhone);
}

} // namespace features::orders
