#include "ui/navigation/app_popup_route.h"
#include "ui/navigation/app_page_route.h"
#include "ui/ui_namespace.h"

#include "core/localization/label_translation.h"
#include "ui/application/app_error_handler.h"
#include "ui/navigation/app_navigator.h"
#include "ui/theme/vyrel_localizations.h"

#include <QApplication>
#include <QBackingStore>
#include <QCoreApplication>
#include <QColorSpace>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <QWidget>

#include <cstring>
#include <utility>

namespace ui {

namespace {

// The pixels of the last picture a layer held, kept for the next one: a fresh window-sized image
// costs its page faults on every open, most of the time it takes to copy the frame.
QImage &spareBeneath()
{
    static QImage spare;
    return spare;
}

// A copy of `area` of `frame`, written into the spare picture when it fits.
QImage copyOf(const QImage &frame, const QRect &area)
{
    QImage held = std::exchange(spareBeneath(), QImage());
    if (frame.depth() % 8 != 0 || frame.colorCount() > 0 || held.size() != area.size()
        || held.format() != frame.format() || held.colorSpace() != frame.colorSpace())
        return frame.copy(area);
    const qsizetype bytesPerPixel = frame.depth() / 8;
    const qsizetype rowBytes = area.width() * bytesPerPixel;
    for (int y = 0; y < area.height(); ++y)
        std::memcpy(held.scanLine(y), frame.constScanLine(area.top() + y) + area.left() * bytesPerPixel,
                    size_t(rowBytes));
    return held;
}

// How far into its motion a popup's first frame is: one frame of a 60 Hz screen.
constexpr int kFirstFrameMs = 16;

} // namespace

// The route's full-window layer: paints the barrier at the animation's opacity and turns a
// press outside the content into a dismissal.
class PopupLayer : public QWidget {
public:
    PopupLayer(AppPopupRoute *route, QWidget *parent)
        : QWidget(parent)
        , route_(route)
    {
        setAccessibleName(route->barrierLabel());
        setFocusPolicy(Qt::StrongFocus);
    }
    ~PopupLayer() override
    {
        if (!beneath_.isNull())
            spareBeneath() = std::move(beneath_);
    }

    // Keeps the window as last shown beneath the layer, so the frames of the opening motion paint
    // the barrier over that picture instead of painting every widget beneath again. Only for a
    // raster window whose last frame covers the layer; otherwise the layer stays see-through.
    void holdBeneath()
    {
        QWidget *top = window();
        // Paints already asked for beneath the layer (a button let go, a field that changed just
        // before the popup was called) go into the picture first, as the next frame would have
        // shown them.
        QCoreApplication::sendPostedEvents(top, QEvent::UpdateRequest);
        QBackingStore *store = top->backingStore();
        QPaintDevice *device = store ? store->paintDevice() : nullptr;
        if (!device || device->devType() != QInternal::Image || !top->isVisible())
            return;
        const QImage &frame = *static_cast<const QImage *>(device);
        const qreal dpr = frame.devicePixelRatio();
        if (frame.isNull() || frame.size() != (QSizeF(top->size()) * dpr).toSize())
            return;
        const QRectF area(mapTo(top, QPoint(0, 0)), size());
        const QRect pixels(QRectF(area.topLeft() * dpr, area.size() * dpr).toRect());
        if (!frame.rect().contains(pixels))
            return;
        beneath_ = copyOf(frame, pixels);
        beneath_.setDevicePixelRatio(dpr);
        // Until the layer first paints, the frame still holds that picture where the layer lies,
        // unless the store clears what is repainted (a store with an alpha channel does).
        untouched_ = !frame.hasAlphaChannel();
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    // Back to painting the widgets beneath: the window may have changed under the held picture.
    void releaseBeneath()
    {
        if (beneath_.isNull())
            return;
        spareBeneath() = std::exchange(beneath_, QImage());
        untouched_ = false;
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        update();
    }
    bool holdsBeneath() const { return !beneath_.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QColor c = route_->barrierColor();
        c.setAlphaF(c.alphaF() * qBound<qreal>(0, route_->animationValue(), 1));
        // The first frame of an opening route shows no barrier yet: blending nothing over the
        // whole window would cost as much as the rest of that frame.
        if (c.alpha() == 0 && beneath_.isNull())
            return;
        QPainter p(this);
        if (!beneath_.isNull() && !std::exchange(untouched_, false)) {
            p.setCompositionMode(QPainter::CompositionMode_Source);
            for (const QRect &r : event->region())
                p.drawImage(r, beneath_, QRectF(QPointF(r.topLeft()) * beneath_.devicePixelRatio(),
                                                QSizeF(r.size()) * beneath_.devicePixelRatio()));
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        if (c.alpha() > 0)
            p.fillRect(event->rect(), c);
    }
    void resizeEvent(QResizeEvent *) override { releaseBeneath(); }
    // Tab goes round the popup's own controls, as in a modal dialog: the page beneath is not
    // reachable while the popup is open.
    bool focusNextPrevChild(bool next) override
    {
        QWidget *current = QApplication::focusWidget();
        if (!current || !isAncestorOf(current))
            current = this;
        QWidget *w = current;
        for (;;) {
            w = next ? w->nextInFocusChain() : w->previousInFocusChain();
            if (!w || w == current)
                return true;
            if (w != this && isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
                w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return true;
            }
        }
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        const QWidget *content = route_->content();
        if (content && content->geometry().contains(event->position().toPoint()))
            return;
        if (route_->barrierDismissible() && route_->isActive() && route_->navigator())
            route_->navigator()->removeRoute(route_, QVariant());
    }

private:
    AppPopupRoute *route_;
    QImage beneath_;
    bool untouched_ = false;
};

AppPopupRoute::AppPopupRoute(QColor barrierColor, bool barrierDismissible, int enterMs,
                             int exitMs, QObject *parent)
    : AppRoute(Kind::popup, parent)
    , barrierColor_(barrierColor)
    , barrierDismissible_(barrierDismissible)
    , enterMs_(enterMs)
    , exitMs_(exitMs)
{
}

bool AppPopupRoute::barrierDismissible() const
{
    if (!barrierDismissible_)
        return false;
    const QWidget *root = content();
    if (!root)
        return true;
    if (root->property(AppPageRoute::kHoldsBackNavigationProperty).toBool())
        return false;
    for (const QWidget *child : root->findChildren<QWidget *>()) {
        if (child->property(AppPageRoute::kHoldsBackNavigationProperty).toBool())
            return false;
    }
    return true;
}

QString AppPopupRoute::barrierLabel() const
{
    return VyrelLocalizations::dismissLabel(LabelTranslation::currentLanguage());
}

QWidget *AppPopupRoute::createWidget(QWidget *navigatorWidget)
{
    auto *layer = new PopupLayer(this, navigatorWidget);
    // At the start of the opening motion the barrier is clear and the content lies outside the
    // window: that frame looks like the one before it, yet showing a full-window layer would
    // repaint the whole window for it. The layer joins painting once its value leaves 0.
    layer->setUpdatesEnabled(false);
    content_ = AppErrorHandler::buildOrFallback([this, layer] { return buildContent(layer); }, layer);
    if (content_)
        content_->setParent(layer);
    return layer;
}

void AppPopupRoute::layout(const QSize &area)
{
    AppRoute::layout(area);
    layoutContent(area, value_);
}

void AppPopupRoute::setValue(qreal value)
{
    value_ = value;
    if (QWidget *w = widget()) {
        layoutContent(w->size(), value_);
        if (!w->updatesEnabled() && value_ > 0) {
            // The window beneath is still the last frame shown: the motion paints over it.
            if (motion_ && !closing_)
                if (auto *layer = dynamic_cast<PopupLayer *>(w))
                    layer->holdBeneath();
            w->setUpdatesEnabled(true); // repaints the whole layer
        } else
            w->update();
    }
}

void AppPopupRoute::releaseBeneath()
{
    if (auto *layer = dynamic_cast<PopupLayer *>(widget()))
        layer->releaseBeneath();
}

bool AppPopupRoute::holdsBeneath() const
{
    const auto *layer = dynamic_cast<const PopupLayer *>(widget());
    return layer && layer->holdsBeneath();
}

void AppPopupRoute::animateIn(bool animated)
{
    if (!animated) {
        setValue(1);
        return;
    }
    motion_ = new QVariantAnimation(this);
    motion_->setStartValue(0.0);
    motion_->setEndValue(1.0);
    motion_->setDuration(enterMs_);
    connect(motion_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { setValue(v.toReal()); });
    connect(motion_, &QVariantAnimation::finished, this, [this] { releaseBeneath(); });
    setValue(0);
    motion_->start(QAbstractAnimation::DeleteWhenStopped);
    // The first frame shows the popup one frame into its motion and is painted in this turn of the
    // event loop; the motion runs on from there. Waiting for the animation clock's first tick
    // instead leaves the call a whole frame without an answer on screen.
    if (motion_)
        motion_->setCurrentTime(qMin(kFirstFrameMs, enterMs_));
}

void AppPopupRoute::animateOut(bool animated, std::function<void()> done)
{
    closing_ = true;
    if (motion_)
        motion_->stop();
    releaseBeneath();
    if (!animated) {
        done();
        return;
    }
    auto *motion = new QVariantAnimation(this);
    motion->setStartValue(value_);
    motion->setEndValue(0.0);
    motion->setDuration(exitMs_);
    connect(motion, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { setValue(v.toReal()); });
    connect(motion, &QVariantAnimation::finished, this, [done = std::move(done)] { done(); });
    motion->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace ui
