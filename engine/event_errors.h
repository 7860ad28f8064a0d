#pragma once

#include "engine/engine_export.h"

#include <exception>
#include <functional>

namespace engine {

// An error that escaped the delivery of an event (a slot, a timer, an event handler) with
// nothing on the way catching it. The host catches it where events are delivered; the module
// decides what the user sees.
using EventErrorHandler = std::function<void(std::exception_ptr)>;

// The module's handler; an empty one removes it.
KORVALINE_ENGINE_EXPORT void setEventErrorHandler(EventErrorHandler handler);
// Hands `error` to the module's handler; false when none is installed.
KORVALINE_ENGINE_EXPORT bool reportEventError(std::exception_ptr error);

} // namespace engine
