/*
 * Watches a tile's mouse and key events from an event filter and turns them into taps or drags. A
 * left press arms the hold timer; moving too far disarms it, an early release inside the tile is a
 * tap, and the timeout runs startDrag. That call blocks until the drag has ended, and by then the
 * tile and this object may both be deleted. The executor and the count of running drags are shared
 * by all tiles.
 */
#include "features/assembly_plan/widgets/assembly_plan_tile_drag.h"

#include "ui/theme/vyrel_theme_scope.h"

#include <QApplication>
#include <QDrag>
#include <QGraphicsOpacityEffect>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace features::assembly_plan {

namespace {

// Starts out empty, which startDrag takes as the sign to call QDrag::exec itself.
AssemblyPlanTileDrag::Executor &dragExecutor()
{
    static AssemblyPlanTileDrag::Executor instance;
    return instance;
}

int &activeTileDrags()
{
    static int count = 0;
    return count;
}

} // namespace

bool AssemblyPlanTileDrag::isAnyDragActive()
{
    return activeTileDrags() > 0;
}

// The tile is the QObject parent, so this object and its timer are deleted with it and need no
// other owner.
AssemblyPlanTileDrag::AssemblyPlanTileDrag(QWidget *tile, AssemblyPlanDragMime payload, bool mayDrag,
                                           std::function<void()> onTap)
    : QObject(tile)
    , tile_(tile)
    , payload_(std::move(payload))
    , mayDrag_(mayDrag)
    , onTap_(std::move(onTap))
    , timer_(new QTimer(this))
{
    // One press can start at most one drag: the timer fires once and only the next press arms it
    // again.
    timer_->setSingleShot(true);
    timer_->setInterval(kLongPressMs);
    connect(timer_, &QTimer::timeout, this, [this] {
        if (pressed_)
            startDrag();
    });
    tile_->installEventFilter(this);
}

void AssemblyPlanTileDrag::setExecutorForTesting(Executor e)
{
    dragExecutor() = std::move(e);
}

bool AssemblyPlanTileDrag::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != tile_)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        pressed_ = true;
        pressAt_ = mouse->position().toPoint();
        // A tile that may not be dragged still records the press, so it goes on reporting taps,
        // however long the hold.
        if (mayDrag_)
            timer_->start();
        return true;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Moving before the hold is over is a scroll or a change of mind, not a drag.
        if (pressed_ && (mouse->position().toPoint() - pressAt_).manhattanLength() > QApplication::startDragDistance()) {
            pressed_ = false;
            timer_->stop();
        }
        // Moves are swallowed while the press still counts; once it is cancelled they go on to the
        // tile.
        return pressed_;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        // startDrag clears pressed_, so a release that arrives after a drag is not taken for a
        // tap. Letting go outside the tile drops the tap as well.
        const bool tapped = pressed_ && !dragging_ && tile_->rect().contains(mouse->position().toPoint());
        pressed_ = false;
        timer_->stop();
        // The callback runs from a local copy, which stays alive even if the tap deletes the tile
        // and this object with it. No member may be touched after the call.
        if (tapped)
            if (const std::function<void()> tap = onTap_)
                tap();
        return true;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (const std::function<void()> tap = onTap_)
                tap();
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

// Draws the tile, scaled down if need be, as a rounded card with a shadow. A tile of 400 by 100 in
// a window 400 wide becomes 340 by 85 (scale 0.85) in a pixmap of 364 by 109, with the card at
// (12, 9). Grabbed at (100, 20), it has its hot spot at (12 + 85, 9 + 17) = (97, 26). A null
// hotSpot is allowed.
QPixmap AssemblyPlanTileDrag::raisedPixmap(QPoint grabbedAt, QPoint *hotSpot) const
{
    const qreal windowWidth = tile_->window() ? tile_->window()->width() : tile_->width();
    const qreal width = qMin<qreal>(tile_->width(), windowWidth * kRaisedMaxWidthShare);
    const qreal scale = tile_->width() > 0 ? width / tile_->width() : 1;
    const QSizeF body(width, tile_->height() * scale);
    const qreal margin = kRaisedElevation * 2;
    const qreal ratio = tile_->devicePixelRatioF();
    // Allocated in device pixels; setting the ratio afterwards lets all the drawing below use
    // logical coordinates.
    QPixmap pixmap((QSizeF(body.width() + 2 * margin, body.height() + 2 * margin) * ratio).toSize());
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    const QPixmap picture = tile_->grab();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF card(QPointF(margin, margin - kRaisedElevation / 2.0), body);
    // A soft shadow under the card: a few widening, fading rings.
    QColor shadow = VyrelThemeScope::current().colors.barrier;
    // The rings overlap, so their faint alpha adds up towards the card. They are shifted down: the
    // widest, at 6, starts level with the card's top and ends 9 below its bottom, which the margin
    // leaves room for.
    for (int i = kRaisedElevation; i > 0; --i) {
        shadow.setAlphaF(0.05f);
        QPainterPath ring;
        ring.addRoundedRect(card.adjusted(-i, -i + kRaisedElevation, i, i + kRaisedElevation / 2.0), kRaisedRadius + i,
                            kRaisedRadius + i);
        p.fillPath(ring, shadow);
    }
    // The card colour goes under the picture, so see-through parts of the tile don't show what
    // lies beneath the pointer; the clip then rounds the picture's corners.
    QPainterPath shape;
    shape.addRoundedRect(card, kRaisedRadius, kRaisedRadius);
    p.fillPath(shape, VyrelThemeScope::current().colors.card);
    p.setClipPath(shape);
    // The source rectangle is in the grabbed pixmap's own pixels, so picture.size() covers all of
    // it at any device ratio.
    p.drawPixmap(card, picture, QRectF(QPointF(0, 0), QSizeF(picture.size())));
    p.end();
    if (hotSpot)
        *hotSpot = (card.topLeft() + QPointF(grabbedAt) * scale).toPoint();
    return pixmap;
}

void AssemblyPlanTileDrag::startDrag()
{
    pressed_ = false;
    dragging_ = true;
    QPoint hotSpot;
    // Grabbed before the ghost effect is set, so the raised copy keeps its full opacity.
    const QPixmap raised = raisedPixmap(pressAt_, &hotSpot);
    // The tile owns the effect once it is set, and clearing it after the drag deletes it.
    auto *ghost = new QGraphicsOpacityEffect(tile_);
    ghost->setOpacity(kGhostOpacity);
    tile_->setGraphicsEffect(ghost);
    // These guards turn null if the tile or this object is deleted while the drag runs; after the
    // run only they may be used to reach either.
    QPointer<QWidget> tile(tile_);
    QPointer<AssemblyPlanTileDrag> self(this);
    auto *drag = new QDrag(tile_);
    drag->setMimeData(payload_.toMimeData());
    drag->setPixmap(raised);
    drag->setHotSpot(hotSpot);
    // Raised just before the blocking run and lowered right after it, so code that runs during the
    // drag sees isAnyDragActive as true.
    ++activeTileDrags();
    if (const Executor run = dragExecutor())
        run(drag);
    else
        drag->exec(Qt::MoveAction);
    --activeTileDrags();
    // A drop rebuilds the day it landed on, and this tile may be gone by now.
    if (tile)
        tile->setGraphicsEffect(nullptr);
    if (self)
        dragging_ = false;
}

} // namespace features::assembly_plan
