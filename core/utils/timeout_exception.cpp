#include "core/utils/timeout_exception.h"

TimeoutException::TimeoutException()
    : std::runtime_error("The operation timed out.")
{
}
