#pragma once

#include "common/common_namespace.h"
#include "ui/theme/app_icon_data.h"

#include <QFuture>

#include <optional>

class QWidget;

namespace common {

// Asks the user to confirm an action in a small dialog; true only when the confirm button was
// pressed, false on cancel and on every dismissal. `confirmText`, when given, is the message and
// wins over `confirmKey`.
QFuture<bool> showAppActionConfirmSheet(QWidget *context, const AppIconData &icon,
                                        const QString &confirmLabelKey, const QString &titleKey,
                                        const QString &confirmKey = QString(),
                                        const std::optional<QString> &confirmText = std::nullopt,
                                        bool destructive = true);

} // namespace common
