#include "ui/theme/app_brand_icon.h"
#include "ui/ui_namespace.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace ui {

AppBrandIcon::AppBrandIcon(qreal size, QWidget *parent)
    : QWidget(parent)
    , size_(size)
{
    setFixedSize(qCeil(size), qCeil(size));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString AppBrandIcon::assetPath()
{
    return QStringLiteral(":/assets/images/app_icon.png");
}

QPixmap AppBrandIcon::pixmap(qreal size, qreal devicePixelRatio)
{
    // One smooth downscale per size: the source is large and this is drawn on every repaint.
    static QHash<int, QPixmap> cache;
    const int px = qCeil(size * devicePixelRatio);
    auto it = cache.find(px);
    if (it == cache.end()) {
        QPixmap source(assetPath());
        QPixmap scaled = source.isNull()
                             ? QPixmap()
                             : source.scaled(px, px, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        it = cache.insert(px, scaled);
    }
    QPixmap result = it.value();
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

void AppBrandIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPixmap pm = pixmap(size_, devicePixelRatioF());
    if (!pm.isNull())
        p.drawPixmap(QPointF(0, 0), pm);
}

} // namespace ui
