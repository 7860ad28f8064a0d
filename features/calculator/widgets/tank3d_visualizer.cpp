#include "features/calculator/widgets/tank3d_visualizer.h"

#include "common/dashboard/dashboard_list_card.h"
#include "features/calculator/utils/tank3d_painter.h"
#include "features/calculator/widgets/configurator_share_theme_scope.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QDebug>
#include <QPaintEvent>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

namespace features::calculator {

// A part of the drawing over the card's plain colour: opaque, so the window, the page and the
// card behind it are not painted again when the drawing changes.
class Tank3DVisualizer::Interior : public QWidget {
public:
    explicit Interior(Tank3DVisualizer *view)
        : QWidget(view)
        , view_(view)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter canvas(this);
        view_->paintInterior(*this, canvas, event->rect());
    }

private:
    Tank3DVisualizer *view_;
};

Tank3DVisualizer::Tank3DVisualizer(double bExtent, double aExtent, double hExtent, QWidget *parent)
    : QWidget(parent)
    , extents_{bExtent, aExtent, hExtent}
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    bakeTimer_.setSingleShot(true);
    bakeTimer_.setInterval(kBakeDelayMs);
    connect(&bakeTimer_, &QTimer::timeout, this, &Tank3DVisualizer::bake);
    connect(&bakeWatcher_, &QFutureWatcher<QImage>::finished, this, [this] {
        const QImage baked = bakeWatcher_.result();
        // A newer recording exists: this bitmap belongs to a picture no longer shown.
        if (bakingGeneration_ == generation_) {
            if (baked.isNull()) {
                qDebug().noquote() << "Tank3DVisualizer: bake failed, keeping the vector picture";
            } else {
                image_ = baked;
                firstFrame_ = QImage();
                updateDrawing(rect());
            }
        }
        const bool stale = bakingGeneration_ != generation_;
        Q_EMIT bakeFinished();
        if (stale && !bakeTimer_.isActive())
            bake();
    });
    VyrelThemeScope::followTheme(this, [this] {
        placeInterior();
        updateDrawing(rect());
    });
}

void Tank3DVisualizer::setCard(common::DashboardListCard *card)
{
    card_ = card;
    placeInterior();
}

void Tank3DVisualizer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeInterior();
}

void Tank3DVisualizer::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    placeInterior();
}

void Tank3DVisualizer::placeInterior()
{
    // The band between the rows of the card's rounded corners, and those rows between the corners.
    std::array<QRect, 3> plain;
    QColor color;
    if (card_ && card_->isAncestorOf(this)) {
        const BoxDecoration look = card_->decoration();
        // Within a rounded corner or on the border the card is more than its colour.
        const int corner = qCeil(std::max(look.radius, look.hasBorder() ? look.borderWidth : 0.0)) + 1;
        const int border = look.hasBorder() ? qCeil(look.borderWidth) + 1 : 0;
        const QRect card(mapFrom(card_, QPoint(0, 0)), card_->size());
        if (look.color.alpha() == 255) {
            plain[0] = card.adjusted(border, corner, -border, -corner) & rect();
            const QRect above(card.left() + corner, card.top() + border, card.width() - 2 * corner, corner - border);
            plain[1] = above & rect();
            plain[2] = above.translated(0, card.height() - corner - border) & rect();
            color = look.color;
        }
    }
    interiorRect_ = QRect();
    for (size_t i = 0; i < plain.size(); ++i) {
        Interior *&piece = interior_[i];
        // Without the band the rows beside it are left to the view as well.
        if (plain[i].isEmpty() || plain[0].isEmpty()) {
            if (piece)
                piece->hide();
            continue;
        }
        if (!piece)
            piece = new Interior(this);
        piece->setGeometry(plain[i]);
        piece->show();
        interiorRect_ |= plain[i];
    }
    interiorColor_ = color;
}

bool Tank3DVisualizer::hasInterior() const
{
    return interior_[0] && interior_[0]->isVisible();
}

bool Tank3DVisualizer::isDrawingVisible() const
{
    if (!visibleRegion().isEmpty())
        return true;
    // The opaque parts may cover the whole view.
    return std::any_of(interior_.begin(), interior_.end(),
                       [](const Interior *piece) { return piece && piece->isVisible() && !piece->visibleRegion().isEmpty(); });
}

void Tank3DVisualizer::updateDrawing(const QRect &changed)
{
    if (!hasInterior()) {
        update();
        return;
    }
    // The opaque parts are children of their own: the view's update does not reach them. Beyond
    // the drawings they are the card's colour before and after, and keep their pixels.
    QRegion own(rect() & changed);
    for (Interior *piece : interior_) {
        if (piece && piece->isVisible()) {
            const QRect part = changed & piece->geometry();
            if (!part.isEmpty())
                piece->update(part.translated(-piece->pos()));
            own -= piece->geometry();
        }
    }
    // Around the card's rounded corners the card and the window behind show through: they are
    // painted again only where the drawing was or will be.
    if (!own.isEmpty())
        update(own);
}

void Tank3DVisualizer::setExtents(double bExtent, double aExtent, double hExtent)
{
    const std::array<double, 3> extents{bExtent, aExtent, hExtent};
    if (extents == extents_)
        return;
    // Where the drawing shown now lies, and where the new one will: beyond both the pixels stay.
    QRectF changed = generation_ > 0
        ? Tank3DPainter(lastExtents_[0], lastExtents_[1], lastExtents_[2], lastDark_, false, lastMargin_, kLabelFontSize)
              .reach(lastSize_)
        : QRectF(rect());
    extents_ = extents;
    paintFrameAhead();
    const QSizeF logical = size();
    if (logical != lastSize_)
        changed = rect();
    changed |= Tank3DPainter(extents_[0], extents_[1], extents_[2], lastDark_, false, kMarginPercent, kLabelFontSize)
                   .reach(logical);
    updateDrawing(changed.toAlignedRect());
}

qreal Tank3DVisualizer::bakeRatio(qreal screenRatio)
{
    return std::min(screenRatio, kMaxBakeRatio);
}

void Tank3DVisualizer::paintEvent(QPaintEvent *)
{
    QPainter canvas(this);
    paintDrawing(canvas);
}

void Tank3DVisualizer::paintDrawing(QPainter &canvas)
{
    const QSizeF logical = size();
    if (!(logical.width() > 0) || !(logical.height() > 0))
        return;
    syncPicture(logical);
    if (!image_.isNull()) {
        // Low filtering: the bitmap is already at the screen's density.
        canvas.drawImage(QRectF(QPointF(0, 0), logical), image_);
        return;
    }
    ensureFirstFrame();
    if (!firstFrame_.isNull()) {
        canvas.drawImage(QPointF(0, 0), firstFrame_);
        return;
    }
    ensurePicture();
    canvas.drawPicture(0, 0, *picture_);
}

void Tank3DVisualizer::ensureFirstFrame()
{
    if (firstFrame_.isNull()) {
        // The frame painted ahead, if it is of this very state; else it is painted here.
        if (ahead_ && ahead_->key == FrameKey{lastSize_, devicePixelRatioF(), extents_, lastDark_}) {
            Frames frames = ahead_->frames.result();
            firstFrame_ = std::move(frames.frame);
            if (!frames.interior.isNull()) {
                interiorFrame_ = std::move(frames.interior);
                interiorFrameKey_ = ahead_->interior;
            }
        }
        ahead_.reset();
        if (firstFrame_.isNull())
            firstFrame_ = paintFirstFrame();
    }
}

Tank3DVisualizer::FrameKey Tank3DVisualizer::frameKeyNow() const
{
    return {QSizeF(size()), devicePixelRatioF(), extents_, ConfiguratorShareThemeScope::isDarkOf(this)};
}

void Tank3DVisualizer::paintInterior(const Interior &piece, QPainter &canvas, const QRect &area)
{
    const QPoint at = piece.pos();
    canvas.translate(-at);
    const QSizeF logical = size();
    if (logical.width() > 0 && logical.height() > 0) {
        syncPicture(logical);
        // The frame painted ahead brings this part composed: one copy, no fill and no blend here.
        if (image_.isNull()) {
            ensureFirstFrame();
            if (!firstFrame_.isNull() && !interiorFrame_.isNull() && interiorFrameKey_ == interiorKeyNow()) {
                const qreal ratio = interiorFrame_.devicePixelRatio();
                const QRect part = piece.geometry().translated(-interiorFrameKey_->rect.topLeft());
                canvas.drawImage(QPointF(at), interiorFrame_,
                                 QRectF(QPointF(part.topLeft()) * ratio, QSizeF(part.size()) * ratio));
                return;
            }
        }
    }
    canvas.fillRect(area.translated(at), interiorColor_);
    paintDrawing(canvas);
}

std::optional<Tank3DVisualizer::InteriorKey> Tank3DVisualizer::interiorKeyNow() const
{
    // At a fractional density the part's edges fall between the frame's pixels: painted as before.
    const qreal ratio = devicePixelRatioF();
    if (!hasInterior() || ratio != std::round(ratio))
        return std::nullopt;
    return InteriorKey{interiorRect_, interiorColor_};
}

QImage Tank3DVisualizer::interiorImage(const InteriorKey &key, qreal ratio, QImage into)
{
    const QSize pixels = key.rect.size() * ratio;
    if (into.size() != pixels || into.format() != QImage::Format_RGB32 || !into.isDetached())
        into = QImage(pixels, QImage::Format_RGB32);
    into.setDevicePixelRatio(1);
    return into;
}

int Tank3DVisualizer::composeInteriorRows(const InteriorKey &key, qreal ratio, const QImage &frame, int top, int rows,
                                          uchar *into, qsizetype bytesPerLine)
{
    const QRect pixels(key.rect.topLeft() * ratio, key.rect.size() * ratio);
    const int from = std::max(top, pixels.top());
    const int to = std::min(top + rows, pixels.top() + pixels.height());
    if (from >= to)
        return 0;
    // The same fill and the same blend as the whole part's, over these rows only.
    QImage part(into + qsizetype(from - pixels.top()) * bytesPerLine, pixels.width(), to - from, bytesPerLine,
                QImage::Format_RGB32);
    part.fill(key.color);
    QPainter canvas(&part);
    QImage source = frame;
    source.setDevicePixelRatio(1);
    canvas.drawImage(QPoint(0, 0), source, QRect(pixels.left(), from, pixels.width(), to - from));
    return to - from;
}

QImage Tank3DVisualizer::composeInterior(const InteriorKey &key, const QImage &frame, QImage into)
{
    const qreal ratio = frame.devicePixelRatio();
    const QRect pixels(key.rect.topLeft() * ratio, key.rect.size() * ratio);
    into = interiorImage(key, ratio, std::move(into));
    if (into.isNull())
        return into;
    into.fill(key.color);
    {
        QPainter canvas(&into);
        QImage source = frame;
        source.setDevicePixelRatio(1);
        canvas.drawImage(QPoint(0, 0), source, pixels);
    }
    into.setDevicePixelRatio(ratio);
    return into;
}

void Tank3DVisualizer::paintFrameAhead()
{
    ahead_.reset();
    // A hidden view paints nothing until it is shown; its state then may be another one.
    if (!isVisible() || width() <= 0 || height() <= 0 || !isDrawingVisible())
        return;
    const FrameKey key = frameKeyNow();
    const std::optional<InteriorKey> interior = interiorKeyNow();
    // The bitmaps of an earlier frame no longer shown, when nothing else holds them.
    QImage spare = std::exchange(spareFrame_, QImage());
    QImage spareInterior = std::exchange(spareInterior_, QImage());
    ahead_ = FrameAhead{key, interior,
                        QtConcurrent::run([key, interior, spare = std::move(spare),
                                           spareInterior = std::move(spareInterior)]() mutable {
                            Frames frames;
                            if (!interior) {
                                frames.frame = paintFrame(key, std::move(spare));
                                return frames;
                            }
                            // Each band of the frame composes its rows of the opaque part as soon
                            // as it has painted them, on its own thread.
                            QImage into = interiorImage(*interior, key.ratio, std::move(spareInterior));
                            uchar *const bits = into.isNull() ? nullptr : into.bits();
                            const qsizetype bytesPerLine = into.bytesPerLine();
                            std::atomic<int> composed = 0;
                            frames.frame = paintFrame(key, std::move(spare), [&](const QImage &frame, int top, int rows) {
                                if (bits)
                                    composed += composeInteriorRows(*interior, key.ratio, frame, top, rows, bits, bytesPerLine);
                            });
                            if (frames.frame.isNull())
                                return frames;
                            if (bits && composed == into.height()) {
                                into.setDevicePixelRatio(key.ratio);
                                frames.interior = std::move(into);
                            } else {
                                frames.interior = composeInterior(*interior, frames.frame, std::move(into));
                            }
                            return frames;
                        })};
}

QImage Tank3DVisualizer::paintFirstFrame() const
{
    // Until the bake is done, the new drawing is painted straight into a bitmap of the widget's
    // own density: the painter splits a raster target into bands over the cores, which
    // replaying the recorded picture on this thread cannot do, and a counter press must not
    // cost the window its frame.
    return paintFrame({lastSize_, devicePixelRatioF(), extents_, lastDark_}, std::exchange(spareFrame_, QImage()));
}

QImage Tank3DVisualizer::paintFrame(const FrameKey &key, QImage frame, const Tank3DPainter::RowsPainted &painted)
{
    const QSize pixels(int(std::lround(key.size.width() * key.ratio)), int(std::lround(key.size.height() * key.ratio)));
    // The bitmap of the drawing this one replaces, when nothing else holds it: a press does not
    // allocate (and fault in) a new bitmap of the whole view. Its rows are all painted again.
    if (frame.size() != pixels || frame.format() != QImage::Format_ARGB32_Premultiplied || !frame.isDetached())
        frame = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    if (frame.isNull())
        return frame;
    frame.setDevicePixelRatio(1);
    {
        // Scaled by the painter, not by the image's own ratio: the banded path takes plain
        // device pixels. The bands clear their own rows on their threads.
        QPainter canvas(&frame);
        canvas.scale(key.ratio, key.ratio);
        Tank3DPainter(key.extents[0], key.extents[1], key.extents[2], key.isDark, false, kMarginPercent, kLabelFontSize)
            .paintOverCleared(canvas, key.size, painted);
    }
    frame.setDevicePixelRatio(key.ratio);
    return frame;
}

void Tank3DVisualizer::syncPicture(QSizeF size)
{
    const bool darkLook = ConfiguratorShareThemeScope::isDarkOf(this);
    if (generation_ > 0 && std::abs(lastSize_.width() - size.width()) <= 0.5
        && std::abs(lastSize_.height() - size.height()) <= 0.5 && lastExtents_ == extents_
        && lastMargin_ == kMarginPercent && lastDark_ == darkLook) {
        return;
    }
    // The recording is made only when something replays it: a counter press paints the drawing
    // once, into the first frame, not a second time into a picture nobody may use.
    picture_.reset();
    spareFrame_ = !firstFrame_.isNull() ? std::exchange(firstFrame_, QImage()) : std::exchange(image_, QImage());
    spareInterior_ = std::exchange(interiorFrame_, QImage());
    interiorFrameKey_.reset();
    image_ = QImage();
    firstFrame_ = QImage();
    lastSize_ = size;
    lastExtents_ = extents_;
    lastMargin_ = kMarginPercent;
    lastDark_ = darkLook;
    ++generation_;
    // Every change restarts the wait, so a run of quick changes bakes only the last one.
    bakeTimer_.start(kBakeDelayMs);
}

void Tank3DVisualizer::ensurePicture()
{
    if (picture_)
        return;
    QPicture picture;
    {
        QPainter canvas(&picture);
        Tank3DPainter(lastExtents_[0], lastExtents_[1], lastExtents_[2], lastDark_, false, lastMargin_, kLabelFontSize)
            .paint(canvas, lastSize_);
    }
    picture_ = std::move(picture);
}

void Tank3DVisualizer::runPendingBake()
{
    if (!bakeTimer_.isActive())
        return;
    bakeTimer_.stop();
    bake();
}

void Tank3DVisualizer::bake()
{
    if (generation_ == 0 || lastSize_.isEmpty())
        return;
    const qreal ratio = bakeRatio(screenRatioOverride_.value_or(devicePixelRatioF()));
    const int width = int(std::lround(lastSize_.width() * ratio));
    const int height = int(std::lround(lastSize_.height() * ratio));
    if (width <= 0 || height <= 0)
        return;
    // One bake at a time; a newer picture is baked when the running bake is done.
    if (bakeWatcher_.isRunning())
        return;
    // The first frame of this recording is already that bitmap unless the screen is denser
    // than it was painted for: nothing left to bake.
    if (!firstFrame_.isNull() && firstFrame_.size() == QSize(width, height)) {
        image_ = std::exchange(firstFrame_, QImage());
        updateDrawing(rect());
        Q_EMIT bakeFinished();
        return;
    }
    // The worker replays its own copy: a picture's playback moves its read position.
    ensurePicture();
    QPicture copy;
    copy.setData(picture_->data(), picture_->size());
    bakingGeneration_ = generation_;
    bakeWatcher_.setFuture(QtConcurrent::run([copy = std::move(copy), width, height, ratio]() mutable {
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return image;
        image.fill(Qt::transparent);
        QPainter canvas(&image);
        canvas.scale(ratio, ratio);
        canvas.drawPicture(0, 0, copy);
        canvas.end();
        image.setDevicePixelRatio(ratio);
        return image;
    }));
}

} // namespace features::calculator
