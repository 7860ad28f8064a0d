#pragma once

#include "app/app_namespace.h"

#include <QCoroTask>
#include <QString>

class QWidget;

namespace common { class VyrelDialogRoute; }

namespace app {

// Offers an update to a recommended version: what is new, the running and the offered version,
// "Update" and "Cancel". Closing it without an update records the version as dismissed.
class AppUpdateAvailableDialog {
public:
    // True only when the dialog closed itself after an update was started.
    static QCoro::Task<bool> show(QWidget *context, QString recommendedVersion);

    static QWidget *buildBody(VyrelDialogRoute *route, const QString &recommendedVersion);
};

} // namespace app
