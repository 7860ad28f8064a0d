#pragma once

#include "common/common_namespace.h"

#include <QCoroTask>

class QWidget;

namespace common {

// Tells the user a form did not validate: shakes the nearest AppShake around `context`, or
// plays the error burst alone when there is none.
QCoro::Task<> triggerValidationFeedback(QWidget *context);

} // namespace common
