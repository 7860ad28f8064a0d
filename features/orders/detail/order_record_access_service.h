#pragma once

#include "features/features_namespace.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace features::orders {

// Stores who sees an order beyond its maker, and carries that list to the order's offers.
class OrderRecordAccessService {
public:
    // The list goes on the order as stored, for a signed-in user who may manage its access
    // (RecordAccessDeniedException otherwise, also for an order that is gone or hidden from the
    // user); then the back end makes every offer of the order's chain list exactly these users.
    // Failures of either write reach the caller.
    static QCoro::Task<void> saveVisibleToUserIds(QString orderId, QStringList userIds);
};

} // namespace features::orders
