#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"

#include <QList>

#include <optional>

namespace features::offers {

// Who a record belongs to. The owner id is the signed-in account's uid, else the user's id.
class OfferOwnerIdentity {
public:
    static std::optional<QString> currentOwnerId(const std::optional<auth::AppUser> &user);
    static bool matchesViewer(const std::optional<QString> &creatorId, const auth::AppUser &viewer);
};

// The users who see every offer and order of their firm, and who may create orders. Pure tests
// of the user's flags.
class OrderVisibility {
public:
    static bool canViewAllOrders(const auth::AppUser &user);
    static bool canCreateOrder(const auth::AppUser &user);
};

class OfferVisibility {
public:
    static bool canViewOffer(const Offer &offer, const std::optional<auth::AppUser> &user);
    // Whether the viewer's offers list shows the offer: one it may see that is no revision offer.
    static bool listsForViewer(const Offer &offer, const auth::AppUser &viewer);
    // The offers the viewer may see, without revision offers, by number, newest first.
    static QList<Offer> filterForViewer(const QList<Offer> &offers, const auth::AppUser &viewer);
};

} // namespace features::offers
