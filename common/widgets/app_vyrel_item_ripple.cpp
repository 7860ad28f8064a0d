/*
 * Gives a row its hover tint and press ripple without taking part in the row's own event handling.
 * Event filters on the content and the widgets inside it report presses, moves and releases, which
 * start, cancel or confirm the ripple, while entering and leaving the wrapper drive the hover
 * fade. The results are kept in flags and two animations that RippleLayer, a child stacked above
 * the content, reads directly as it paints. The layer repaints on animation ticks, so a change of
 * state made without a running animation must ask for the update itself.
 */
#include "common/common_namespace.h"
#include "common/widgets/app_vyrel_item_ripple.h"

#include "common/widgets/app_vyrel_item_ripple_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QChildEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace common {

namespace {
constexpr qreal kGroupRadius = 18;
} // namespace

// Paints the hover tint and the ripple above the row, letting every pointer event through.
class RippleLayer : public QWidget {
public:
    explicit RippleLayer(AppVyrelItemRipple *owner)
        : QWidget(owner)
        , owner_(owner)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        const qreal top = owner_->topRadius();
        const qreal bottom = owner_->bottomRadius();
        // Each corner is a curve pulled towards the box's corner point. With radius 0 its ends
        // meet in that point and the corner is square.
        QPainterPath clip;
        clip.moveTo(box.left(), box.top() + top);
        clip.quadTo(box.topLeft(), QPointF(box.left() + top, box.top()));
        clip.lineTo(box.right() - top, box.top());
        clip.quadTo(box.topRight(), QPointF(box.right(), box.top() + top));
        clip.lineTo(box.right(), box.bottom() - bottom);
        clip.quadTo(box.bottomRight(), QPointF(box.right() - bottom, box.bottom()));
        clip.lineTo(box.left() + bottom, box.bottom());
        clip.quadTo(box.bottomLeft(), QPointF(box.left(), box.bottom() - bottom));
        clip.closeSubpath();
        p.setClipPath(clip);

        const QColor base = theme.colors.foreground;
        const qreal hover = owner_->hoverValue();
        if (hover > 0) {
            QColor tint = AppVyrelItemRippleConstants::hoverColor(base);
            // Scales the tint's own alpha: 0.08 at hover value 0.5 is painted as 0.04.
            tint.setAlphaF(tint.alphaF() * hover);
            p.fillRect(box, tint);
        }
        if (owner_->rippleActive_) {
            const qreal t = owner_->ripple_->currentValue().toReal();
            const QPointF c = owner_->downPosition_;
            // Distance from the press to the farthest corner: in a 300 x 60 row pressed at (50,
            // 20) it is hypot(250, 40), about 253. A held ripple grows to 35 % of that, about 89,
            // by t = 0.4, which is 180 ms into its 450. The confirmed run starts from the same 35
            // %, so a fully grown ripple goes on without a jump.
            const qreal reach = std::hypot(std::max(c.x(), box.width() - c.x()),
                                           std::max(c.y(), box.height() - c.y()));
            // Grows while held; once confirmed it spreads to the far corner and fades.
            const qreal radius = owner_->rippleConfirmed_ ? reach * (0.35 + 0.65 * t)
                                                          : reach * 0.35 * std::min(1.0, t * 2.5);
            QColor splash = AppVyrelItemRippleConstants::splashColor(base);
            if (owner_->rippleConfirmed_)
                splash.setAlphaF(splash.alphaF() * (1 - t));
            p.setPen(Qt::NoPen);
            p.setBrush(splash);
            p.drawEllipse(c, radius, radius);
        }
    }

private:
    AppVyrelItemRipple *owner_;
};

AppVyrelItemRipple::AppVyrelItemRipple(QWidget *content, QWidget *parent)
    : QWidget(parent)
    , content_(content)
    , hover_(new QVariantAnimation(this))
    , ripple_(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_Hover);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content_);
    layer_ = new RippleLayer(this);
    layer_->raise();

    hover_->setStartValue(0.0);
    hover_->setEndValue(1.0);
    hover_->setDuration(100);
    connect(hover_, &QVariantAnimation::valueChanged, layer_, qOverload<>(&QWidget::update));
    ripple_->setStartValue(0.0);
    ripple_->setEndValue(1.0);
    ripple_->setDuration(450);
    connect(ripple_, &QVariantAnimation::valueChanged, layer_, qOverload<>(&QWidget::update));
    // A held ripple also reaches the end of its run, but it must stay visible until the release,
    // so only a confirmed one is cleared here. Stopping the animation midway does not emit
    // finished.
    connect(ripple_, &QVariantAnimation::finished, this, [this] {
        if (rippleConfirmed_) {
            rippleActive_ = false;
            rippleConfirmed_ = false;
            layer_->update();
        }
    });
    watch(content_);
}

// Mouse events go to the innermost widget first, so a filter on the content alone would miss
// presses that its children handle.
void AppVyrelItemRipple::watch(QObject *object)
{
    object->installEventFilter(this);
    for (QObject *child : object->children()) {
        if (child->isWidgetType())
            watch(child);
    }
}

// Keeps the layer on top when another child widget arrives. The constructor adds the content
// before layer_ is set, hence the null check.
void AppVyrelItemRipple::childEvent(QChildEvent *event)
{
    QWidget::childEvent(event);
    if (event->added() && layer_ && event->child()->isWidgetType() && event->child() != layer_)
        layer_->raise();
}

void AppVyrelItemRipple::setGroupPosition(bool first, bool last)
{
    first_ = first;
    last_ = last;
    layer_->update();
}

qreal AppVyrelItemRipple::topRadius() const
{
    return first_ ? kGroupRadius : 0;
}

qreal AppVyrelItemRipple::bottomRadius() const
{
    return last_ ? kGroupRadius : 0;
}

qreal AppVyrelItemRipple::hoverValue() const
{
    return hover_->currentValue().isValid() ? hover_->currentValue().toReal() : 0.0;
}

void AppVyrelItemRipple::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The layer is not in the layout, so its size has to follow the wrapper's here.
    layer_->setGeometry(rect());
    layer_->raise();
}

bool AppVyrelItemRipple::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::ChildAdded:
        // The child may still be under construction at this point, and isWidgetType() can already
        // be relied on then.
        if (auto *child = static_cast<QChildEvent *>(event)->child(); child && child->isWidgetType())
            watch(child);
        break;
    // A press that a child ignores is delivered again to its parent, which is watched too.
    // pointerDown_ keeps that repeat from restarting the ripple.
    case QEvent::MouseButtonPress: {
        // One pointer at a time: a second one starts nothing.
        if (pointerDown_ || !widget)
            break;
        auto *mouse = static_cast<QMouseEvent *>(event);
        pointerDown_ = true;
        startRipple(widget->mapTo(this, mouse->position()));
        break;
    }
    case QEvent::MouseMove: {
        if (!pointerDown_ || !widget)
            break;
        // Positions arrive in the coordinates of the watched widget and are compared in the
        // wrapper's. A move of 12 across and 14 down is about 18.4 and cancels. pointerDown_ stays
        // set, so the ripple does not come back before the next press.
        const QPointF here = widget->mapTo(this, static_cast<QMouseEvent *>(event)->position());
        if (rippleActive_ && !rippleConfirmed_
            && std::hypot(here.x() - downPosition_.x(), here.y() - downPosition_.y())
                   > kCancelDistance)
            cancelRipple();
        break;
    }
    case QEvent::MouseButtonRelease:
        if (!pointerDown_)
            break;
        // Has to be cleared before startHoverHighlight(), which does nothing while the pointer is
        // down.
        pointerDown_ = false;
        if (rippleActive_ && !rippleConfirmed_)
            confirmRipple();
        startHoverHighlight();
        break;
    default:
        break;
    }
    // The base class returns false, so the event still reaches the row.
    return QWidget::eventFilter(watched, event);
}

void AppVyrelItemRipple::startRipple(const QPointF &position)
{
    downPosition_ = position;
    // The highlight steps aside while the ripple shows.
    endHoverHighlight();
    // start() has no effect on a running animation, so it is stopped first to begin again from 0.
    ripple_->stop();
    rippleActive_ = true;
    rippleConfirmed_ = false;
    // A confirmed ripple leaves the duration at 300.
    ripple_->setDuration(450);
    ripple_->start();
    layer_->update();
}

void AppVyrelItemRipple::confirmRipple()
{
    // Set before the restart, so that the new run is painted as spreading and its end clears the
    // ripple.
    rippleConfirmed_ = true;
    ripple_->stop();
    ripple_->setDuration(300);
    ripple_->start();
}

void AppVyrelItemRipple::cancelRipple()
{
    ripple_->stop();
    rippleActive_ = false;
    rippleConfirmed_ = false;
    layer_->update();
}

void AppVyrelItemRipple::startHoverHighlight()
{
    if (!hovered_ || pointerDown_)
        return;
    // A fade already running turns round where it is: at 0.6 on the way out, it climbs back from
    // 0.6. Only a stopped one needs a start.
    hover_->setDirection(QAbstractAnimation::Forward);
    if (hover_->state() != QAbstractAnimation::Running && hoverValue() < 1.0)
        hover_->start();
}

void AppVyrelItemRipple::endHoverHighlight()
{
    // Nothing is tinted, so a backward run would have nothing to fade.
    if (hoverValue() <= 0.0)
        return;
    hover_->setDirection(QAbstractAnimation::Backward);
    if (hover_->state() != QAbstractAnimation::Running)
        hover_->start();
}

void AppVyrelItemRipple::enterEvent(QEnterEvent *event)
{
    hovered_ = true;
    startHoverHighlight();
    QWidget::enterEvent(event);
}

void AppVyrelItemRipple::leaveEvent(QEvent *event)
{
    hovered_ = false;
    endHoverHighlight();
    QWidget::leaveEvent(event);
}

void AppVyrelItemRipple::hideEvent(QHideEvent *event)
{
    // A row that opened a page is covered with the pointer still on it and hears of no leaving:
    // it comes back untinted, as the pointer will have moved by then.
    hovered_ = false;
    // The release may never arrive once the row is hidden, and a flag left set would block the
    // next press.
    pointerDown_ = false;
    hover_->stop();
    hover_->setDirection(QAbstractAnimation::Forward);
    // stop() keeps the last value, so the rewind is what brings hoverValue() back to 0.
    hover_->setCurrentTime(0);
    cancelRipple();
    QWidget::hideEvent(event);
}

} // namespace common
