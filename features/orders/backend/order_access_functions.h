#pragma once

#include "cloud/functions/function_registry.h"
#include "features/features_namespace.h"

#include <QString>

namespace features::orders {

// The back end's callable that carries an order's access list to the offers of the order.
//
// "syncOrderOfferChainAccess" — data: "orderId" (text), "mode" ("whole": each offer's list
//   becomes the order's list; "addMissing": the users of the order's list that an offer does not
//   list yet are added to it, nobody is taken off). The list carried is the order's as stored,
//   never one the caller sends, and the offers are those the order itself names: its source
//   offer, its active source offer and the revision offers of its revisions. The caller must be
//   allowed to manage the stored order's access (the root, a manager or the order's creator).
//   answer: "offerIds" (list of texts: the offers written, in that order).
//   fails:  "invalid-argument" (no order id, or no such mode), "permission-denied" (no firm, or
//           not one who may manage the order's access), "not-found" (no such order).
class OrderAccessFunctions {
public:
    static inline const QString kSyncOrderOfferChainAccess = QStringLiteral("syncOrderOfferChainAccess");
    static inline const QString kModeWhole = QStringLiteral("whole");
    static inline const QString kModeAddMissing = QStringLiteral("addMissing");

    static void registerIn(cloud::FunctionRegistry &registry);
};

} // namespace features::orders
