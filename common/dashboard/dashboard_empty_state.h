#pragma once

#include "ui/theme/app_icon_data.h"

#include <QWidget>

// The empty state of a dashboard section: a large icon, a title and a message, centred.
class DashboardEmptyState : public QWidget {
    Q_OBJECT

public:
    DashboardEmptyState(const AppIconData &icon, const QString &titleKey, const QString &messageKey,
                        QWidget *parent = nullptr);
};
