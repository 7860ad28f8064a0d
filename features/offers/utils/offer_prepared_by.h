#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"

#include <QList>
#include <QString>

namespace features::offers {

// The creator's name as lists, the detail page and the PDF show it; "-" when the offer names no
// creator, the creator is not among `users`, or the name is blank.
QString resolveOfferPreparedByName(const Offer &offer, const QList<auth::AppUser> &users);

} // namespace features::offers
