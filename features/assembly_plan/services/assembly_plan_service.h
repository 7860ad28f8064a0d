#pragma once

#include "cloud/documents/timestamp.h"
#include "features/features_namespace.h"

#include <QPair>
#include <QString>
#include <QStringList>

namespace features::assembly_plan {

// The date keys a reporting period covers, for the plan to show and watch. A period is given by
// its start and exclusive end, both the firm's midnights; a week and a month alike.
class AssemblyPlanService {
public:
    // Every day from the start's key to the key of the day before the end; empty when the end is
    // not after the start.
    static QStringList weekDateKeys(const cloud::Timestamp &start, const cloud::Timestamp &exclusiveEnd);
    // The first and the last of `weekDateKeys`; the reservations are watched over exactly this.
    // Both empty for an empty period.
    static QPair<QString, QString> weekRange(const cloud::Timestamp &start, const cloud::Timestamp &exclusiveEnd);
};

} // namespace features::assembly_plan
