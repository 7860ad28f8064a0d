#include "core/utils/operation_timeout_exception.h"

OperationTimeoutException::OperationTimeoutException()
    : std::runtime_error("OperationTimeoutException")
{
}
