#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"

#include <QString>

#include <optional>

namespace features::offers {

// The offers list's search: the folded query found in the customer, city, contact, phone,
// number, material or (when given) the name of who prepared the offer; a query with digits also
// finds a text whose digits contain them, so "0532 555" finds "+90 (532) 555 12 34".
class OfferSearchFilter {
public:
    static bool matches(const Offer &offer, const std::optional<QString> &preparedBy, const QString &query);
    // Whether the query finds one text, by the same rule.
    static bool matchesText(const QString &text, const QString &query);
};

} // namespace features::offers
