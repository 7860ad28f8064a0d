#pragma once

#include "features/features_namespace.h"

#include <QCoroTask>
#include <QString>

class QWidget;

namespace features::settings {

// The delete confirmation of the settings lists: true only when the delete button is pressed,
// false on cancel and on every dismissal.
QCoro::Task<bool> showSettingsDeleteConfirmSheet(QWidget *context, const QString &confirmKey,
                                                 const QString &deleteLabelKey, const QString &titleKey);

} // namespace features::settings
