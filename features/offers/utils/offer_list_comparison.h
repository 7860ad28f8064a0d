#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"

#include <QList>
#include <QSet>
#include <QString>

namespace features::offers {

// Whether a screen showing list `a` would show anything else for list `b`. Offers have no value
// equality; their stored form is what a screen could tell apart.
bool sameOfferLists(const QList<Offer> &a, const QList<Offer> &b);

// The same answer for a list `b` known to differ from `a` at most in the offers `changed` names:
// the ids in order, and the stored forms of those offers alone, so one changed offer of a long
// list costs one comparison instead of one per offer.
bool sameOfferListsApartFrom(const QList<Offer> &a, const QList<Offer> &b, const QSet<QString> &changed);

} // namespace features::offers
