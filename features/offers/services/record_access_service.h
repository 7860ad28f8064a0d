#pragma once

#include "features/features_namespace.h"
#include "features/offers/services/record_access_target.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace features::offers {

// Stores a record's access list. Process-wide, without state of its own.
class RecordAccessService {
public:
    static RecordAccessService &instance();

    // Trims the ids, drops empty ones and repeats (first appearance wins) and writes them as the
    // record's `visibleToUserIds`; returns the list as stored. The stored record is read first
    // and the signed-in user must be allowed to manage its access (RecordAccessDeniedException
    // otherwise, also for a record that is not there). Only offers are stored here so far; an
    // order target fails with StateError. Repository failures reach the caller.
    QCoro::Task<QStringList> saveVisibleToUserIds(std::optional<QString> sourceOfferId, QString recordId, RecordAccessTarget target,
                                                  QStringList userIds);

    static QStringList normalizeUserIds(const QStringList &userIds);

private:
    RecordAccessService() = default;
};

} // namespace features::offers
