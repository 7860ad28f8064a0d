#pragma once

#include "features/features_namespace.h"

#include <stdexcept>

namespace features::orders {

// The orders feature's failures that one sentence says all about. Each one's text is its own type
// name (the error handler and the logs go by it).

// A financial record was asked for an order that has no work-order number yet: the record is
// filed under that number, so nothing was built and nothing may be saved.
class FinancialRecordWithoutWorkOrderNumberException : public std::runtime_error {
public:
    FinancialRecordWithoutWorkOrderNumberException()
        : std::runtime_error("FinancialRecordWithoutWorkOrderNumberException")
    {
    }
};

} // namespace features::orders
