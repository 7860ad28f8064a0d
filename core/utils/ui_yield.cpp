#include "core/utils/ui_yield.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QEvent>

#include <chrono>

namespace core {

QCoro::Task<void> yieldToUi()
{
    // A zero-length timer fires only after the events already queued, among them the input
    // that started the work and the updates it asked for.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    // Then finish the frame those updates requested: paint requests still queued are handled
    // now, and without any this returns at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

} // namespace core
