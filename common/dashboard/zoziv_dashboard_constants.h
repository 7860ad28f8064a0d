#pragma once

#include "common/common_namespace.h"

#include <QPointF>
#include <QSizeF>

class QWidget;

namespace common {

class ZozivDashboardConstants {
public:
    // A phone held sideways: the shorter side below 600 and wider than high.
    static bool isPhoneLandscape(const QSizeF &screen);
    // For the window that holds `context`.
    static bool isPhoneLandscape(const QWidget *context);
    // The nudge of navigation icons: 8 % of the icon size to the right.
    static QPointF navIconOpticalOffset(qreal iconSize);
};

} // namespace common
