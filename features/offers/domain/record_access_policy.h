#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"
#include "features/offers/domain/revision_offer_context.h"

#include <QStringList>

#include <optional>

namespace features::offers {

// Who may see an offer beyond its maker, and who may change that list. Rules without state; the
// back end's access rules hold the same tests.
class RecordAccessPolicy {
public:
    // A viewer of every record, the offer's creator, or a user named in its access list.
    static bool hasOfferAccess(const Offer &offer, const auth::AppUser &user);
    // The root user, a manager, or the offer's creator.
    static bool canManageOfferAccess(const Offer &offer, const auth::AppUser &user);
    // The access list an order made from `offer` starts with: the offer's list, plus the offer's
    // creator when somebody else makes the order, so the maker of the offer keeps seeing it.
    static QStringList initialOrderGrantsFromOffer(const std::optional<QString> &orderCreatorId, const Offer &offer);
    // The access list a new revision offer starts with: everyone who saw the parent offer or the
    // order, plus the makers of both, unless that maker is the one making the revision.
    static QStringList initialRevisionOfferGrants(const std::optional<QString> &revisionCreatorId,
                                                  const RevisionOfferOrder &order, const Offer &parentOffer);
    // The ids trimmed, without blanks and repeats, in their first order.
    static QStringList normalizeUserIds(const QStringList &userIds);
};

} // namespace features::offers
