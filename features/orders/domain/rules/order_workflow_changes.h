#pragma once

#include "cloud/documents/timestamp.h"
#include "cloud/documents/value.h"
#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/orders/domain/order.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace features::orders {

// Approval, rejection and the production stages as changes on a given order and user: none when
// the policy or the order's state refuses. The screens' operations and the back end's rules and
// functions share them.
class OrderWorkflowChanges {
public:
    // The firm's last work-order number before the first one: the first order approved gets 3000.
    static constexpr qint64 kWorkOrderNumberBeforeFirst = 2999;
    static constexpr const char *kCounterCurrentKey = "current";
    // The firm-wide counter is the one document every approval writes; the back end's approvals
    // of several computers at once retry until each has its number.
    static constexpr int kApprovalAttempts = 30;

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
