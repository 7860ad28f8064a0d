#pragma once

#include "cloud/documents/value.h"
#include "cloud/functions/function_registry.h"
#include "features/features_namespace.h"
#include "features/orders/domain/order_creation.h"

#include <QString>

namespace features::orders {

// The back end's callable that makes the orders of an offer: clients never write a new order
// themselves (the access rules refuse it), so who may make orders, from which offer and for
// which units is decided here alone.
//
// "createOrdersFromOffer" — data: "offerId" (text), "contactName", "contactPhone" (texts: used
//   only for a field the stored offer lacks), "priority" (an order priority's stored name),
//   "specialNotes" (text, at most 9999 characters).
//   The caller must have the right to create orders and see the offer; the offer must not be a
//   revision offer and have no pending discount request. In one transaction, serialised per offer
//   by the marker "order_creation_markers/{offerId}" that no client may read or write: the
//   stored offer's missing contact name and phone are filled (nothing it has is replaced), and
//   one order is written for every unit that no non-cancelled order of the offer holds, counting
//   every order whose source or current source is the offer, those the caller may not see
//   included. All or nothing; a unit already taken is never made twice, so a repeated submit
//   makes nothing.
//   answer: "orders" (list of maps: the orders made, in their document form with "id"),
//           "takenUnitIndices" (list of integers: the units held by other orders).
//   fails:  "invalid-argument" (no offer id, an unknown priority, notes too long, or a missing
//           contact field left blank), "permission-denied" (no firm, no right to create orders,
//           or an offer the caller may not see), "not-found" (no such offer),
//           "failed-precondition" (a revision offer, or a pending discount request).
class OrderCreationFunctions {
public:
    static inline const QString kCreateOrdersFromOffer = QStringLiteral("createOrdersFromOffer");
    static inline const QString kMarkersCollection = QStringLiteral("order_creation_markers");

    static void registerIn(cloud::FunctionRegistry &registry);

    // The client's side of the call.
    static cloud::MapValue requestData(const OrderCreationRequest &request);
    static OrderCreationOutcome readAnswer(const cloud::MapValue &answer);
};

} // namespace features::orders
