/*
 * Works out how many units a revision covers and the number its offer gets.
 */
#include "features/offers/domain/revision_offer_context.h"
#include "features/features_namespace.h"

#include "features/offers/domain/revision_offer_number.h"

namespace features::offers {

qint64 RevisionOfferContext::revisionQuantity() const
{
    return groupedOrderIds.size() > 1 ? groupedOrderIds.size() : 1;
}

QString RevisionOfferContext::revisionOfferNumber() const
{
    // The unit goes into the number only when one of several is revised. With root "A", quantity
    // 3, unit 2 and revision 1, a single order gives "A-2-R1" and two grouped orders give "A-R1".
    const bool includeUnit = order.sourceOfferQuantity >= 2 && revisionQuantity() < 2;
    return RevisionOfferNumber::build(includeUnit, offerRevisionNumber, rootOfferNumber, order.sourceOfferUnitIndex);
}

} // namespace features::offers
