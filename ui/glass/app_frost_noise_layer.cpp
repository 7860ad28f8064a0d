#include "ui/glass/app_frost_noise_layer.h"

#include "ui/glass/app_frost_noise_cache.h"

#include <QPainter>

AppFrostNoiseLayer::AppFrostNoiseLayer(bool dark, QWidget *parent)
    : QWidget(parent)
    , dark_(dark)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AppFrostNoiseLayer::setDark(bool dark)
{
    if (dark == dark_)
        return;
    dark_ = dark;
    update();
}

void AppFrostNoiseLayer::paint(QPainter &painter, const QRectF &area, bool dark)
{
    QBrush brush(AppFrostNoiseCache::tintedTile(dark));
    brush.setTransform(QTransform::fromTranslate(area.left(), area.top()));
    painter.fillRect(area, brush);
}

void AppFrostNoiseLayer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, rect(), dark_);
}
