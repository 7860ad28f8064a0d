/*
 * Decides whether one order matches the search text, trying each field first as normalized text
 * and then by digits alone. An empty query, also one that normalizes to nothing, matches every
 * order.
 */
#include "features/orders/utils/order_search_filter.h"

#include "core/utils/text_parsing_helpers.h"
#include "features/offers/utils/offer_search_normalize.h"
#include "features/orders/utils/order_work_order_display.h"

namespace features::orders {

bool OrderSearchFilter::matches(const Order &order, const QString &query)
{
    const QString folded = offers::OfferSearchNormalize::normalize(query);
    if (folded.isEmpty())
        return true;
    const QString queryDigits = TextParsingHelpers::digitsOnly(folded);

    const auto found = [&](const QString &text) {
        const QString candidate = offers::OfferSearchNormalize::normalize(text);
        if (candidate.contains(folded))
            return true;
        // The digit test needs at least one digit in the query: an empty string is contained in
        // any text, so a query of letters alone would otherwise match every order. Separators drop
        // out on both sides, so "12-5" finds "A1/25" through "125".
        return !queryDigits.isEmpty() && TextParsingHelpers::digitsOnly(candidate).contains(queryDigits);
    };
    if (found(order.customerTitle) || found(order.city) || found(order.contactName) || found(order.contactPhone)
        || found(order.sourceOfferNumber) || found(order.material) || found(order.specialNotes))
        return true;
    if (!order.workOrderNumber)
        return false;
    return found(QString::number(*order.workOrderNumber)) || found(OrderWorkOrderDisplay::localizedLabel(order));
}

} // namespace features::orders
