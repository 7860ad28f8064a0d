#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/orders/domain/financial_record.h"
#include "features/orders/domain/order.h"
#include "features/orders/domain/order_revision.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace features::orders {

// The firm's users, for turning the ids stored on an order into names.
struct OrderDetailActorsLoadResult {
    bool loaded = true;
    QList<auth::AppUser> users;
};

struct OrderDetailRevisionsLoadResult {
    QList<OrderRevision> revisions;
    // The last revision still waiting for its offer or for the customer.
    std::optional<OrderRevision> pendingRevision;
};

// What the order detail screen loads besides the order.
class OrderDetailPageLoader {
public:
    // None while nobody is signed in.
    static QCoro::Task<std::optional<OrderDetailActorsLoadResult>> loadActors();
    static QCoro::Task<OrderDetailRevisionsLoadResult> loadRevisions(QString orderId);
    static OrderDetailRevisionsLoadResult revisionsResult(QList<OrderRevision> revisions);
    // The record of the revision in force, for a user who may see it; none otherwise.
    static QCoro::Task<std::optional<FinancialRecord>> loadFinancialRecord(Order order);
    // Everybody who sees the order also gets to see every offer of its revision chain: the
    // order's users missing from those offers are added there, nobody is taken off. Only for who
    // may manage the order's access, and never fails: a failure is logged and forgotten.
    static QCoro::Task<void> syncSharedOfferChainAccess(Order order);
    // The order as the viewer may see it, read from the store; none when it is gone or the viewer
    // may not see it.
    static QCoro::Task<std::optional<Order>> loadVisibleOrder(QString orderId);
};

} // namespace features::orders
