#pragma once

#include "cloud/documents/timestamp.h"
#include "cloud/documents/value.h"
#include "features/auth/models/app_user.h"
#include "features/features_namespace.h"
#include "features/offers/models/offer.h"
#include "features/orders/models/order.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace features::orders {

class OrderDetailController;

// Approval, rejection and the production stages of one open order. As with the lifecycle
// operations, each is checked on the order the screen shows and then once more on the order as
// stored (OrderStaleStateError when that refuses), and writes only its own fields. The approval
// itself is the back end's ("approveOrder"). The `...ed` builders are the changes themselves,
// shared with the back end's rules and functions.
class OrderDetailWorkflowOps {
public:
    // The firm's last work-order number before the first one: the first order approved gets 3000.
    static constexpr qint64 kWorkOrderNumberBeforeFirst = 2999;
    static constexpr const char *kCounterCurrentKey = "current";
    // The firm-wide counter is the one document every approval writes; the back end's approvals
    // of several computers at once retry until each has its number.
    static constexpr int kApprovalAttempts = 30;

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

    // The counter's value as stored ("current" of counters/work_order_number): the last number
    // given, kWorkOrderNumberBeforeFirst when none was.
    static qint64 lastWorkOrderNumber(const std::optional<cloud::MapValue> &counter);

    static std::optional<Order> approved(const Order &order, const auth::AppUser &user, const QString &ownerId,
                                         qint64 workOrderNumber, const cloud::Timestamp &now, const QStringList &stages);
    static std::optional<Order> rejected(const Order &order, const auth::AppUser &user, const QString &ownerId,
                                         const QString &reason, const cloud::Timestamp &now);
    static std::optional<Order> stageCompleted(const Order &order, const auth::AppUser &user, const QString &ownerId,
                                               const std::optional<QString> &notes, const cloud::Timestamp &now);
    static std::optional<Order> stageReverted(const Order &order, const auth::AppUser &user);
};

} // namespace features::orders
