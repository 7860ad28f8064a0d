/*
 * Serves an icon at any requested pixel size from a few square PNGs. A request goes from paint to
 * pixmap, which caps the size through actualSize, picks a source with sideFor and loads it through
 * image, scaling only when the sizes differ. Loaded sources stay in a cache owned by the engine
 * object; scaled results are not kept.
 */
#include "host/host_icon_engine.h"

#include <QImageReader>
#include <QPainter>

#include <algorithm>

namespace host {

HostIconEngine::HostIconEngine(QString pathPattern, QList<int> sides)
    : pathPattern_(std::move(pathPattern))
    , sides_(std::move(sides))
{
    // sideFor's binary search and the use of the last entry as the largest both need ascending
    // order.
    std::sort(sides_.begin(), sides_.end());
}

QIcon HostIconEngine::applicationIcon()
{
    return QIcon(new HostIconEngine(QStringLiteral(":/host/app_icon_%1.png"), {16, 24, 32, 48, 64, 128, 256}));
}

int HostIconEngine::sideFor(int side) const
{
    if (sides_.isEmpty())
        return 0;
    const auto fit = std::lower_bound(sides_.cbegin(), sides_.cend(), side);
    // With the application's sides, 40 gives 48 and 48 gives itself; 300 runs past the end and
    // gives 256.
    return fit == sides_.cend() ? sides_.last() : *fit;
}

QPixmap HostIconEngine::image(int side)
{
    auto it = images_.find(side);
    if (it == images_.end()) {
        // The icons are PNGs, read by Qt's own reader: a plain QPixmap(path) would load every
        // image-format plugin first to ask whether it reads them.
        QImageReader reader(pathPattern_.arg(side), "png");
        reader.setAutoDetectImageFormat(false);
        // A failed read is stored too, as a null pixmap, so a missing image is not tried again at
        // each repaint.
        it = images_.insert(side, QPixmap::fromImage(reader.read()));
    }
    return it.value();
}

QSize HostIconEngine::actualSize(const QSize &size, QIcon::Mode, QIcon::State)
{
    // Square images: never larger than asked for, nor than the largest image.
    const int side = std::min({size.width(), size.height(), sides_.isEmpty() ? 0 : sides_.last()});
    return QSize(side, side);
}

QPixmap HostIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    const QSize wanted = actualSize(size, mode, state);
    if (wanted.isEmpty())
        return QPixmap();
    const QPixmap source = image(sideFor(wanted.width()));
    if (source.isNull() || source.size() == wanted)
        return source;
    return source.scaled(wanted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void HostIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // The request is in device pixels: a 24 by 24 rect at ratio 2 fetches the 48 image, which the
    // ratio set below brings back to 24 units.
    QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
    drawn.setDevicePixelRatio(ratio);
    painter->drawPixmap(rect.topLeft(), drawn);
}

QList<QSize> HostIconEngine::availableSizes(QIcon::Mode, QIcon::State)
{
    QList<QSize> sizes;
    for (int side : std::as_const(sides_))
        sizes.append(QSize(side, side));
    return sizes;
}

QIconEngine *HostIconEngine::clone() const
{
    return new HostIconEngine(pathPattern_, sides_);
}

QString HostIconEngine::key() const
{
    return QStringLiteral("HostIconEngine");
}

} // namespace host
