#pragma once

#include "features/features_namespace.h"

#include <QFuture>
#include <QString>
#include <QVariant>

#include <functional>

class QWidget;

namespace common {
class VyrelDialogRoute;
}

namespace features::assembly_plan {

// The plan's small dialog of actions: the kit's modal dialog with `title` above the body that
// `body` builds; the body closes the dialog through the route it is given. Completes with the
// value the dialog is closed with (invalid when dismissed).
QFuture<QVariant> showAssemblyVyrelActionsDialog(QWidget *context, const QString &title,
                                                 std::function<QWidget *(VyrelDialogRoute *route)> body);

} // namespace features::assembly_plan
