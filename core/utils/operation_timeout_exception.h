#pragma once

#include <stdexcept>

// A guarded operation did not finish within its limit.
class OperationTimeoutException : public std::runtime_error {
public:
    OperationTimeoutException();
};
