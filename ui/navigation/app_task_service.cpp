#include "ui/navigation/app_task_service.h"
#include "ui/ui_namespace.h"

namespace ui {

bool AppTaskService::moveTaskToBackground()
{
    // The system navigator's pop request: a desktop window stays where it is, which is what a
    // user expects from a back action with nothing left to go back to.
    return false;
}

QCoro::Task<> AppTaskService::setStatusBarVisible(bool)
{
    co_return;
}

} // namespace ui
