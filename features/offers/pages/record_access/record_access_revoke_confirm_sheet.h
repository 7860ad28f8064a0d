#pragma once

#include "features/features_namespace.h"

#include <QFuture>
#include <QString>

class QWidget;

namespace features::offers {

// Asks whether `userName` should lose access; true only when confirmed, false when dismissed.
QFuture<bool> showRecordAccessRevokeConfirmSheet(QWidget *context, const QString &userName);

} // namespace features::offers
