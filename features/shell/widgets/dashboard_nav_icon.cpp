/*
 * Draws a destination's glyph through one static paint routine, which the widget's own paintEvent
 * uses and which other widgets can call to draw the glyph without creating a child.
 */
#include "features/features_namespace.h"
#include "features/shell/widgets/dashboard_nav_icon.h"

#include "ui/theme/app_duziva.h"

#include <QPainter>

namespace features::shell {

DashboardNavIcon::DashboardNavIcon(const DashboardNavDestination &destination, bool selected,
                                   qreal size, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , destination_(destination)
    , selected_(selected)
    , size_(size)
    , color_(color)
{
    // Rounded up so a fractional size is not clipped at the widget's edge.
    setFixedSize(qCeil(size), qCeil(size));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DashboardNavIcon::paint(QPainter &painter, const QRectF &box,
                             const DashboardNavDestination &destination, bool selected, qreal size,
                             const QColor &color)
{
    // Centres the square in the box, then shifts it right. Size 30 in a box from 0 to 72 gives 36
    // - 15 + 2.4, so the left edge is 23.4.
    const QRectF square(box.center().x() - size / 2 + size * opticalOffsetFactor,
                        box.center().y() - size / 2, size, size);
    AppDuziva::paint(painter, square, selected ? destination.selectedIcon : destination.icon, size,
                     color);
}

void DashboardNavIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, rect(), destination_, selected_, size_, color_);
}

} // namespace features::shell
