/*
 * Fills an area with the tinted noise tile, either as a widget over its own rectangle or through
 * the static paint call on another painter.
 */
#include "ui/glass/app_frost_noise_layer.h"
#include "ui/ui_namespace.h"

#include "ui/glass/app_frost_noise_cache.h"

#include <QPainter>

namespace ui {

AppFrostNoiseLayer::AppFrostNoiseLayer(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AppFrostNoiseLayer::paint(QPainter &painter, const QRectF &area)
{
    QBrush brush(AppFrostNoiseCache::tintedTile());
    // Anchors the pattern to the area's corner instead of the painter's origin.
    brush.setTransform(QTransform::fromTranslate(area.left(), area.top()));
    painter.fillRect(area, brush);
}

void AppFrostNoiseLayer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, rect());
}

} // namespace ui
