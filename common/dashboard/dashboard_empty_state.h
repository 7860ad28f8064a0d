#pragma once

#include "common/common_namespace.h"
#include "ui/theme/app_icon_data.h"

#include <QWidget>

namespace common {

// The empty state of a dashboard section: a large icon, a title and a message, centred.
class DashboardEmptyState : public QWidget {
    Q_OBJECT

public:
    DashboardEmptyState(const AppIconData &icon, const QString &titleKey, const QString &messageKey,
                        QWidget *parent = nullptr);
};

} // namespace common
