/*
 * Looks an offer's creator up in the given user list and gives the trimmed name, with every failed
 * step ending in the same dash.
 */
#include "features/offers/utils/offer_prepared_by.h"
#include "features/features_namespace.h"

#include "features/auth/domain/app_user_resolver.h"

namespace features::offers {

QString resolveOfferPreparedByName(const Offer &offer, const QList<auth::AppUser> &users)
{
    const QString none = QStringLiteral("-");
    if (!offer.createdByUserId || offer.createdByUserId->isEmpty())
        return none;
    const auto creator = auth::resolveAppUserById(users, *offer.createdByUserId);
    if (!creator)
        return none;
    // Trimmed before the check, so a name of spaces alone counts as blank.
    const QString name = creator->name().trimmed();
    return name.isEmpty() ? none : name;
}

} // namespace features::offers
