/*
 * Decides which offers and orders a user may see and whose record an offer is. One person can be
 * known by two ids, the signed-in account's uid and the user record's id: currentOwnerId prefers
 * the uid, while matchesViewer accepts either. Offer access is asked of RecordAccessPolicy, which
 * calls back into OrderVisibility and OfferOwnerIdentity, so a change to those two also changes
 * the offers list.
 */
#include "features/offers/domain/offer_visibility.h"
#include "features/features_namespace.h"

#include "features/auth/domain/signed_in_account.h"
#include "features/auth/domain/user_edit_policy.h"
#include "features/offers/domain/record_access_policy.h"
#include "features/offers/domain/offer_sort.h"

namespace features::offers {

namespace {

// The signed-in back-end account's uid; none in the local-only mode, when nobody is signed in,
// or when asking fails: ownership then falls back to the user record's id.
std::optional<QString> currentAuthUid()
{
    if (const auto account = auth::SignedInAccount::current())
        return account->uid;
    return std::nullopt;
}

} // namespace

std::optional<QString> OfferOwnerIdentity::currentOwnerId(const std::optional<auth::AppUser> &user)
{
    const auto uid = currentAuthUid();
    // An empty uid counts as none and falls through to the user's id.
    if (uid && !uid->isEmpty())
        return uid;
    if (user)
        return user->id();
    return std::nullopt;
}

bool OfferOwnerIdentity::matchesViewer(const std::optional<QString> &creatorId, const auth::AppUser &viewer)
{
    // A record without a creator belongs to nobody, whatever the viewer's ids hold.
    if (!creatorId || creatorId->isEmpty())
        return false;
    if (*creatorId == viewer.id())
        return true;
    // This uid comes from the session and not from `viewer`, so the answer fits only when `viewer`
    // is the signed-in user.
    const auto uid = currentAuthUid();
    return uid && !uid->isEmpty() && *creatorId == *uid;
}

bool OrderVisibility::canViewAllOrders(const auth::AppUser &user)
{
    // One of these is enough. Through RecordAccessPolicy::hasOfferAccess the same flags open every
    // offer too.
    return auth::UserEditPolicy::isRootUser(user) || user.isManager() || user.viewAllRecords()
        || user.approveOrders() || user.enterProductionStages() || user.enterAssemblyAndDelivery();
}

bool OrderVisibility::canCreateOrder(const auth::AppUser &user)
{
    return auth::UserEditPolicy::isRootUser(user) || user.isManager() || user.createOrders();
}

bool OfferVisibility::canViewOffer(const Offer &offer, const std::optional<auth::AppUser> &user)
{
    if (!user)
        return false;
    return RecordAccessPolicy::hasOfferAccess(offer, *user);
}

bool OfferVisibility::listsForViewer(const Offer &offer, const auth::AppUser &viewer)
{
    return !offer.isRevision && canViewOffer(offer, viewer);
}

QList<Offer> OfferVisibility::filterForViewer(const QList<Offer> &offers, const auth::AppUser &viewer)
{
    QList<Offer> visible;
    for (const Offer &offer : offers) {
        // Filtering comes before sorting, so numbers are parsed only for the offers that stay.
        if (listsForViewer(offer, viewer))
            visible.append(offer);
    }
    return sortOffersByNumberDesc(std::move(visible));
}

} // namespace features::offers
