#pragma once

#include <QCoroTask>

namespace core {

// Lets the UI paint before long work starts on the one event loop, so a pressed button shows
// its busy state and a dialog is drawn before the work that follows it.
QCoro::Task<void> yieldToUi();

// Takes the keyboard focus off the focused input and commits what the input method holds (the
// desktop's counterpart of closing the autofill context, so a password manager can save what was
// entered), then finishes the frame. Awaited before a screen that holds credentials is left.
QCoro::Task<void> detachActiveTextInput();

} // namespace core
