/*
 * Holds the size rules shared by dashboard screens.
 */
#include "common/common_namespace.h"
#include "common/dashboard/zoziv_dashboard_constants.h"

#include <QWidget>

#include <algorithm>

namespace common {

bool ZozivDashboardConstants::isPhoneLandscape(const QSizeF &screen)
{
    // 844 x 390 passes, 390 x 844 does not, and a square never does.
    return std::min(screen.width(), screen.height()) < 600 && screen.width() > screen.height();
}

bool ZozivDashboardConstants::isPhoneLandscape(const QWidget *context)
{
    // Without a widget there is no window to measure, so the answer is no.
    if (!context)
        return false;
    return isPhoneLandscape(QSizeF(context->window()->size()));
}

QPointF ZozivDashboardConstants::navIconOpticalOffset(qreal iconSize)
{
    return QPointF(0.08 * iconSize, 0);
}

} // namespace common
