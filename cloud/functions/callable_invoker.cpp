/*
 * Defines the interface's virtual destructor out of line, in one translation unit.
 */
#include "cloud/functions/callable_invoker.h"

namespace cloud {

CallableInvoker::~CallableInvoker() = default;

} // namespace cloud
