#pragma once

#include "cloud/documents/value.h"
#include "cloud/functions/function_registry.h"
#include "features/features_namespace.h"
#include "features/orders/domain/order.h"

#include <QList>
#include <QString>

namespace features::orders {

// The back end's callables that approve orders and their revisions. An approval takes a
// work-order number and files a financial record; no client writes either (the access rules
// refuse the counter, every record and every approval move), so the numbers are contiguous and
// the records hold what the firm's stored offer and settings give, at the back end's time.
//
// "approveOrder" — data: "orderId" (text).
//   In one transaction: the order as stored must be one the caller may approve
//   (OrderApprovalPolicy) and see; the offer in force (its active source offer, else its source
//   offer) is read as stored; the firm's next work-order number is taken (an order that has one
//   keeps it); the financial record is built from that offer for the order's unit, with the
//   firm's organisation settings and the back end's time as "approvedAt"; the order is approved
//   with the firm's production stages. The counter, the record and the order commit together.
//   answer: "order" (map: the approved order's document form with "id").
//   fails:  "invalid-argument" (no order id), "permission-denied" (no firm), "not-found" (no such
//           order in the caller's sight, or its offer is gone), "failed-precondition" (the order
//           as stored is not one the caller may approve now).
//
// "approveOrderRevision" — data: "revisionId" (text).
//   The customer accepted a revision offer: every member of the revision's group that waits for
//   the customer and that the caller may approve, whose order is still there, is approved; its
//   order follows the revision offer with a new production run of the firm's stages, and its
//   financial record of the revision is filed from the stored revision offer with the firm's
//   settings and the back end's time. All members in one transaction, or none.
//   answer: "orders" (list of maps: the changed orders with "id", in the group's order).
//   fails:  "invalid-argument", "permission-denied", "not-found" (no such revision in the
//           caller's sight, or its offer is gone), "failed-precondition" (nothing to approve, an
//           order that is no longer approved, a member changed meanwhile, or a record of that
//           revision already filed).
class OrderApprovalFunctions {
public:
    static inline const QString kApproveOrder = QStringLiteral("approveOrder");
    static inline const QString kApproveOrderRevision = QStringLiteral("approveOrderRevision");

    static void registerIn(cloud::FunctionRegistry &registry);

    // The client's side of the calls.
    static cloud::MapValue approveOrderData(const QString &orderId);
    static cloud::MapValue approveRevisionData(const QString &revisionId);
    // The orders an answer carries ("order" or "orders").
    static QList<Order> ordersOf(const cloud::MapValue &answer);
};

} // namespace features::orders
