/*
 * Gives the exception a fixed text; handlers tell it apart by type.
 */
#include "core/utils/operation_timeout_exception.h"

namespace core {

OperationTimeoutException::OperationTimeoutException()
    : std::runtime_error("OperationTimeoutException")
{
}

} // namespace core
