/*
 * Answers who may see an offer and who may change its access list, and builds the access lists
 * that new orders and revision offers start with. The builders only return lists; storing them is
 * left to the caller.
 */
#include "features/offers/domain/record_access_policy.h"
#include "features/features_namespace.h"

#include "features/auth/domain/user_edit_policy.h"
#include "features/offers/domain/offer_visibility.h"

namespace features::offers {

bool RecordAccessPolicy::hasOfferAccess(const Offer &offer, const auth::AppUser &user)
{
    // The access list is matched against the user record's id alone, while the creator test also
    // accepts the account's uid.
    return OrderVisibility::canViewAllOrders(user) || OfferOwnerIdentity::matchesViewer(offer.createdByUserId, user)
        || offer.visibleToUserIds.contains(user.id());
}

bool RecordAccessPolicy::canManageOfferAccess(const Offer &offer, const auth::AppUser &user)
{
    // Narrower than hasOfferAccess: neither a place in the access list nor the right to view all
    // records lets a user change the list.
    return auth::UserEditPolicy::isRootUser(user) || user.isManager() || OfferOwnerIdentity::matchesViewer(offer.createdByUserId, user);
}

QStringList RecordAccessPolicy::initialOrderGrantsFromOffer(const std::optional<QString> &orderCreatorId, const Offer &offer)
{
    QStringList grants = offer.visibleToUserIds;
    const QString offerCreator = offer.createdByUserId.value_or(QString()).trimmed();
    // Without both creators known there is nobody to add, and the offer's list goes over as it is.
    if (!orderCreatorId || orderCreatorId->isEmpty() || offerCreator.isEmpty())
        return grants;
    // With the list [u2] and an offer by u1, an order made by u3 starts with [u2, u1]; one made by
    // u1 starts with [u2].
    if (offerCreator != *orderCreatorId && !grants.contains(offerCreator))
        grants.append(offerCreator);
    return grants;
}

QStringList RecordAccessPolicy::initialRevisionOfferGrants(const std::optional<QString> &revisionCreatorId,
                                                          const RevisionOfferOrder &order, const Offer &parentOffer)
{
    QStringList grants;
    // Skips blanks and repeats, so the order of the calls below is the order of the list.
    const auto add = [&grants](const QString &id) {
        const QString trimmed = id.trimmed();
        if (!trimmed.isEmpty() && !grants.contains(trimmed))
            grants.append(trimmed);
    };
    for (const QString &id : parentOffer.visibleToUserIds)
        add(id);
    for (const QString &id : order.visibleToUserIds)
        add(id);
    const QString creator = revisionCreatorId.value_or(QString()).trimmed();
    for (const std::optional<QString> &maker : {parentOffer.createdByUserId, order.createdByUserId}) {
        const QString id = maker.value_or(QString()).trimmed();
        // Only the makers are held against the revision's creator; a creator already named in one
        // of the two lists stays. Lists [u1, u2] and [u2, u3] with makers u4 and u5 and a revision
        // by u5 give [u1, u2, u3, u4].
        if (!id.isEmpty() && id != creator)
            add(id);
    }
    return grants;
}

QStringList RecordAccessPolicy::normalizeUserIds(const QStringList &userIds)
{
    QStringList normalized;
    for (const QString &id : userIds) {
        const QString trimmed = id.trimmed();
        if (!trimmed.isEmpty() && !normalized.contains(trimmed))
            normalized.append(trimmed);
    }
    return normalized;
}

} // namespace features::offers
