#pragma once

#include "features/features_namespace.h"

#include <stdexcept>

namespace features::offers {

// The offers feature's failures that one sentence says all about. Each one's text is its own type
// name (the error handler and the logs go by it).

// The signed-in user may not change who sees this record, or the record is not there to check.
class RecordAccessDeniedException : public std::runtime_error {
public:
    RecordAccessDeniedException() : std::runtime_error("RecordAccessDeniedException") {}
};

} // namespace features::offers
