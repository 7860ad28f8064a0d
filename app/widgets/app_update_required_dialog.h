#pragma once

#include "app/app_namespace.h"

#include <QCoroTask>

class QWidget;

namespace common { class VyrelDialogRoute; }

namespace app {

// Blocks a user whose application is older than the tenant's minimum version: one line asking
// for an update, no buttons, no way out by tapping beside it or going back.
class AppUpdateRequiredDialog {
public:
    // Completes only if the dialog is ever closed, which nothing in it does.
    static QCoro::Task<void> show(QWidget *context);

    static QWidget *buildBody(VyrelDialogRoute *route);
};

} // namespace app
