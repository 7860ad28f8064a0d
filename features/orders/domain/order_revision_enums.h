#pragma once

#include "features/features_namespace.h"

#include <QList>
#include <QString>

#include <optional>

namespace features::orders {

// Where a revision stands. It is pending while it waits for its offer or for the customer.
enum class OrderRevisionStatus { pendingOffer, pendingCustomerApproval, approved, rejected, cancelled };
enum class OrderRevisionReason { assemblySpace, siteConstraint, customerRequest, productionError, other };
enum class OrderRevisionOperationalCostBearer { customer, manufacturer, thirdParty };

class OrderRevisionStatusStorage {
public:
    static QString storageValue(OrderRevisionStatus status);
    // The first version split the wait into a technical and a commercial step: "pendingTechnical"
    // waited for the offer, "pendingCommercial" for the customer. Anything else unknown, and no
    // value, waits for the offer.
    static OrderRevisionStatus fromStorageValue(const std::optional<QString> &value);
    static bool isPending(OrderRevisionStatus status);
};

class OrderRevisionReasonStorage {
public:
    static QString storageValue(OrderRevisionReason reason);
    static OrderRevisionReason fromStorageValue(const std::optional<QString> &value);
    // "order_revision_reason_" followed by the stored name.
    static QString labelKey(OrderRevisionReason reason);
};

class OrderRevisionOperationalCostBearerStorage {
public:
    static QString storageValue(OrderRevisionOperationalCostBearer bearer);
    // No value is no bearer; a text that names none is read as the customer.
    static std::optional<OrderRevisionOperationalCostBearer> fromStorageValue(const std::optional<QString> &value);
    // "order_revision_cost_bearer_" followed by the stored name.
    static QString labelKey(OrderRevisionOperationalCostBearer bearer);
};

} // namespace features::orders
