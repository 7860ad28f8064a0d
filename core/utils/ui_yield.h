#pragma once

#include <QCoroTask>

namespace core {

// Lets the UI paint before long work starts on the one event loop, so a pressed button shows
// its busy state and a dialog is drawn before the work that follows it.
QCoro::Task<void> yieldToUi();

} // namespace core
