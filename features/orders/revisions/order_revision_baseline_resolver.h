#pragma once

#include "core/firebase/firestore_path_resolver.h"
#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"
#include "features/orders/domain/financial_record.h"
#include "features/orders/domain/order.h"
#include "features/orders/domain/order_revision.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace features::offers {
class OfferRepository;
}

namespace features::orders {

class FinancialRecordRepository;
class OrderRevisionRepository;

// The offer a revision started from: the revision offer's parent, else the offer of the approval
// before it, else the offer the order followed.
class OrderRevisionBaselineResolver {
public:
    // Where the resolver reads.
    struct Sources {
        std::function<QCoro::Task<std::optional<offers::Offer>>(QString offerId)> offerById;
        std::function<QCoro::Task<std::optional<FinancialRecord>>(QString orderId, qint64 revisionNumber)> financialRecord;
        // Ascending by number.
        std::function<QCoro::Task<QList<OrderRevision>>(QString orderId)> revisionsOfOrder;
    };

    explicit OrderRevisionBaselineResolver(Sources sources);
    // Through the application's stores.
    OrderRevisionBaselineResolver(offers::OfferRepository &offers, FinancialRecordRepository &records,
                                  OrderRevisionRepository &revisions);
    // Read from the back end as the signed-in member of `paths` sees them.
    explicit OrderRevisionBaselineResolver(const core::FirestorePathResolver &paths);

    // None for no id or an offer that is gone.
    QCoro::Task<std::optional<offers::Offer>> resolveBaselineOffer(Order order, OrderRevision revision,
                                                                   std::optional<offers::Offer> revisionOffer);
    QCoro::Task<std::optional<QString>> resolveBaselineOfferId(Order order, OrderRevision revision,
                                                               std::optional<offers::Offer> revisionOffer);

private:
    QCoro::Task<std::optional<QString>> resolveBaselineRevisionOfferId(qint64 revisionNumber, QString orderId);

    Sources sources_;
};

} // namespace features::orders
