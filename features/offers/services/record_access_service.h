#pragma once

#include "features/features_namespace.h"
#include "features/offers/services/record_access_target.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace features::offers {

// Stores a record's access list. Process-wide, without state of its own.
class RecordAccessService {
public:
    static RecordAccessService &instance();

    // Trims the ids, drops empty ones and repeats (first appearance wins) and writes them as the
    // record's `visibleToUserIds`; returns the list as stored. The stored record is read first
    // and the signed-in user must be allowed to manage its access (RecordAccessDeniedException
    // otherwise, also for a record that is not there). Orders are stored by the writer the
    // orders feature installs; without one an order target fails with StateError. Repository
    // failures reach the caller.
    QCoro::Task<QStringList> saveVisibleToUserIds(std::optional<QString> sourceOfferId, QString recordId, RecordAccessTarget target,
                                                  QStringList userIds);

    // Stores an order's normalised list (with the same checks) and carries it to the order's
    // offers. Offers cannot name orders, so the orders feature hands this in.
    using OrderAccessWriter = std::function<QCoro::Task<void>(QString orderId, QStringList userIds)>;
    static void setOrderAccessWriter(OrderAccessWriter writer);

private:
    RecordAccessService() = default;
};

} // namespace features::offers
