/*
 * Every instance carries the same fixed text in what().
 */
#include "core/utils/timeout_exception.h"

namespace core {

TimeoutException::TimeoutException()
    : std::runtime_error("The operation timed out.")
{
}

} // namespace core
