#include "common/common_namespace.h"
#include "common/widgets/app_press_scale.h"

#include "common/widgets/app_haptics.h"
#include "core/utils/while_alive.h"

#include <QGraphicsEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace common {

namespace {

// Draws the child scaled about its centre, so no layout has to move.
class ScaleEffect : public QGraphicsEffect {
public:
    explicit ScaleEffect(QObject *parent)
        : QGraphicsEffect(parent)
    {
    }
    void setScale(qreal s)
    {
        if (s == scale_)
            return;
        scale_ = s;
        update();
    }

protected:
    void draw(QPainter *painter) override
    {
        if (qFuzzyCompare(scale_, 1.0)) {
            drawSource(painter);
            return;
        }
        QPoint offset;
        const QPixmap pm = sourcePixmap(Qt::LogicalCoordinates, &offset);
        const QRectF box(offset, pm.deviceIndependentSize());
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->translate(box.center());
        painter->scale(scale_, scale_);
        painter->translate(-box.center());
        painter->drawPixmap(offset, pm);
        painter->restore();
    }

private:
    qreal scale_ = 1.0;
};

} // namespace

AppPressScale::AppPressScale(QWidget *child, std::function<void()> onTap, bool enabled,
                             QWidget *parent)
    : QWidget(parent)
    , child_(child)
    , onTap_(std::move(onTap))
    , enabled_(enabled)
    , animation_(new QVariantAnimation(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child_);
    // The whole area takes hits, transparent parts included.
    child_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *effect = new ScaleEffect(this);
    child_->setGraphicsEffect(effect);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this, effect](const QVariant &v) {
        scale_ = v.toReal();
        effect->setScale(scale_);
    });
}

void AppPressScale::setScaleEnabled(bool enabled)
{
    enabled_ = enabled;
    if (!enabled)
        setPressed(false);
}

void AppPressScale::setPressed(bool pressed)
{
    if (pressed == pressed_)
        return;
    pressed_ = pressed;
    const qreal target = pressed_ && enabled_ ? pressedScale : 1.0;
    animation_->stop();
    {
        // A stopped animation keeps its time: each new end would be told as the scale at that
        // time (a flicker of a scale never shown) before the start goes back to the first value.
        const QSignalBlocker quiet(animation_);
        animation_->setStartValue(scale_);
        animation_->setEndValue(target);
        animation_->setDuration(pressed_ ? 70 : 180);
        animation_->setEasingCurve(pressed_ ? QEasingCurve::OutCubic : QEasingCurve::OutBack);
    }
    animation_->start();
}

void AppPressScale::mousePressEvent(QMouseEvent *event)
{
    if (enabled_ && event->button() == Qt::LeftButton)
        setPressed(true);
    event->accept();
}

void AppPressScale::mouseReleaseEvent(QMouseEvent *event)
{
    if (!enabled_ || !pressed_) {
        event->accept();
        return;
    }
    const bool inside = rect().contains(event->position().toPoint());
    setPressed(false);
    if (inside)
        handleTap();
    event->accept();
}

bool AppPressScale::event(QEvent *event)
{
    if (event->type() == QEvent::Leave || event->type() == QEvent::Hide
        || event->type() == QEvent::TouchCancel)
        setPressed(false);
    return QWidget::event(event);
}

void AppPressScale::handleTap()
{
    if (!enabled_ || !onTap_)
        return;
    // The action is read again after the click: a rebuilt control runs its newest action.
    [](AppPressScale *scale) -> QCoro::Task<> {
        co_await whileAlive(scale, AppHaptics::counterTap());
        if (scale->enabled_ && scale->onTap_)
            scale->onTap_();
    }(this);
}

} // namespace common
