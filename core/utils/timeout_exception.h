#pragma once

#include <stdexcept>

namespace core {

// A wait that has a limit ran out of time before the awaited work completed.
class TimeoutException : public std::runtime_error {
public:
    TimeoutException();
};

} // namespace core
