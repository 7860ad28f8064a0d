#pragma once

#include "ui/ui_namespace.h"

#include <QCoroTask>

namespace ui {

class AppTaskService {
public:
    // Asks the platform to leave the application. A desktop keeps its window; always false.
    static bool moveTaskToBackground();
    // Only phones have a status bar to hide; completes at once.
    static QCoro::Task<> setStatusBarVisible(bool visible);
};

} // namespace ui
