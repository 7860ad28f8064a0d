#pragma once

#include "ui/ui_namespace.h"

#include <QCoroTask>

namespace ui {

// Takes the keyboard focus off the focused input and commits what the input method holds (the
// desktop's counterpart of closing the autofill context, so a password manager can save what was
// entered), then finishes the frame. Awaited before a screen that holds credentials is left.
QCoro::Task<void> detachActiveTextInput();

} // namespace ui
