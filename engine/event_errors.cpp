#include "engine/event_errors.h"

namespace engine {

namespace {
EventErrorHandler &handlerSlot()
{
    static EventErrorHandler handler;
    return handler;
}
} // namespace

void setEventErrorHandler(EventErrorHandler handler)
{
    handlerSlot() = std::move(handler);
}

bool reportEventError(std::exception_ptr error)
{
    // A copy: the handler may replace itself while it runs.
    const EventErrorHandler handler = handlerSlot();
    if (!handler)
        return false;
    handler(error);
    return true;
}

} // namespace engine
