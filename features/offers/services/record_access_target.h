#pragma once

#include "features/features_namespace.h"

namespace features::offers {

// The kind of record whose access list is edited.
enum class RecordAccessTarget {
    offer,
    order,
};

} // namespace features::offers
