#pragma once

#include "cloud/documents/access_rule_set.h"
#include "features/features_namespace.h"

namespace features::orders {

// The fields a client may write into the orders feature's documents: orders, their revisions and
// financial records, and the counters of work-order and revision numbers. A planned day is a day
// key the plan's codec reads, or the stored instant of one.
class OrderFieldSchemas {
public:
    // The days one order may be stored on (the picker gives at most fourteen; older orders may
    // hold more, and move as the block they are).
    static constexpr int kMaxPlannedDays = 366;

    static void registerIn(cloud::AccessRuleSet &rules);
};

} // namespace features::orders
