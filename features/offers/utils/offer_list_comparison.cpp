/*
 * Compares two offer lists position by position, so the same offers in another order count as
 * different. The full form compares the JSON of each pair until one differs; the short form relies
 * on the caller naming every offer that may have changed.
 */
#include "features/offers/utils/offer_list_comparison.h"

namespace features::offers {

bool sameOfferLists(const QList<Offer> &a, const QList<Offer> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].toJson() != b[i].toJson())
            return false;
    }
    return true;
}

bool sameOfferListsApartFrom(const QList<Offer> &a, const QList<Offer> &b, const QSet<QString> &changed)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].id != b[i].id)
            return false;
    }
    if (changed.isEmpty())
        return true;
    for (qsizetype i = 0; i < a.size(); ++i) {
        // The ids already match at each index, so looking up b's id covers a's as well.
        if (changed.contains(b[i].id) && a[i].toJson() != b[i].toJson())
            return false;
    }
    return true;
}

} // namespace features::offers
