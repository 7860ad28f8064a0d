#pragma once

#include <stdexcept>

namespace core {

// A guarded operation did not finish within its limit.
class OperationTimeoutException : public std::runtime_error {
public:
    OperationTimeoutException();
};

} // namespace core
