#pragma once

#include "cloud/documents/timestamp.h"
#include "cloud/documents/value.h"
#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"
#include "features/orders/domain/order.h"
#include "features/orders/domain/rules/order_workflow_changes.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace features::orders {

class OrderDetailController;

// Approval, rejection and the production stages of one open order. As with the lifecycle
// operations, each is checked on the order the screen shows and then once more on the order as
// stored (OrderStaleStateError when that refuses), and writes only its own fields. The approval
// itself is the back end's ("approveOrder"). The changes themselves are those of
// OrderWorkflowChanges, shared with the back end's rules and functions.
class OrderDetailWorkflowOps : public OrderWorkflowChanges {
public:
    // Asks the back end to approve the order: it takes the firm's next work-order number (an
    // order that has one keeps it) and writes the counter, the approval's financial record and
    // the approved order in one transaction. None while another approval runs on this
    // controller, without a user or the right, or without the offer in force.
    static QCoro::Task<std::optional<Order>> approveOrder(OrderDetailController &controller,
                                                          std::optional<offers::Offer> offer = std::nullopt);
    static QCoro::Task<std::optional<Order>> rejectOrder(OrderDetailController &controller, QString reason);
    // Completes the stage the screen showed as next; when the stored order has moved on since,
    // OrderStaleStateError.
    static QCoro::Task<std::optional<Order>> completeProductionStage(OrderDetailController &controller,
                                                                     std::optional<QString> notes);
    static QCoro::Task<std::optional<Order>> revertLastProductionStage(OrderDetailController &controller);

};

} // namespace features::orders
