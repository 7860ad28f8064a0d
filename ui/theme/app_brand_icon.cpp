#include "ui/theme/app_brand_icon.h"
#include "ui/ui_namespace.h"

#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

namespace ui {

namespace {

// Read by Qt's own PNG reader. A plain QPixmap(path) asks every image-format plugin first
// whether it reads "png", which loads each plugin and its libraries before the first frame.
QPixmap readPng(const QString &path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

} // namespace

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

QString AppBrandIcon::prescaledAssetPath(int pixels)
{
    return QStringLiteral(":/assets/images/app_icon_%1.png").arg(pixels);
}

QPixmap AppBrandIcon::pixmap(qreal size, qreal devicePixelRatio)
{
    // One image per size: the source is large and this is drawn on every repaint. The sizes the
    // screens show come ready-scaled, so the splash does not decode and scale 512 pixels before
    // its first frame; any other size is scaled from the source once.
    static QHash<int, QPixmap> cache;
    const int px = qCeil(size * devicePixelRatio);
    auto it = cache.find(px);
    if (it == cache.end()) {
        QPixmap scaled = readPng(prescaledAssetPath(px));
        if (scaled.isNull()) {
            const QPixmap source = readPng(assetPath());
            if (!source.isNull())
                scaled = source.scaled(px, px, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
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
