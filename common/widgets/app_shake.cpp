/*
 * Moves the child sideways by painting it at an offset, so its layout position never changes.
 * shake() drives an animation from 0 to 1, offsetAt turns that progress into pixels, and the
 * graphics effect on the child draws the result. The animation and the effect are created by the
 * first shake and reused by later ones.
 */
#include "common/common_namespace.h"
#include "common/widgets/app_shake.h"

#include "common/widgets/app_haptics.h"

#include <QCoroSignal>
#include <QEasingCurve>
#include <QGraphicsEffect>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace common {

namespace {

class OffsetEffect : public QGraphicsEffect {
public:
    explicit OffsetEffect(QObject *parent)
        : QGraphicsEffect(parent)
    {
    }
    void setOffset(qreal dx)
    {
        dx_ = dx;
        update();
    }

protected:
    // The child is drawn up to 6 px to either side, so the effect's area is widened by that much;
    // otherwise the shifted edge could be cut off or left behind.
    QRectF boundingRectFor(const QRectF &rect) const override
    {
        return rect.adjusted(-AppShake::amplitude, 0, AppShake::amplitude, 0);
    }
    void draw(QPainter *painter) override
    {
        // At exactly 0 the child is drawn untransformed.
        if (dx_ == 0) {
            drawSource(painter);
            return;
        }
        painter->save();
        painter->translate(dx_, 0);
        drawSource(painter);
        painter->restore();
    }

private:
    qreal dx_ = 0;
};

} // namespace

AppShake::AppShake(QWidget *child, QWidget *parent)
    : QWidget(parent)
    , child_(child)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child_);
}

AppShake *AppShake::maybeOf(QWidget *widget)
{
    // The walk starts at `widget` itself, so an AppShake passed in is returned as its own holder,
    // and null gives null.
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *shake = qobject_cast<AppShake *>(w))
            return shake;
    }
    return nullptr;
}

qreal AppShake::offsetAt(qreal t)
{
    // Eight equal segments: out and back to each side, twice.
    t = qBound<qreal>(0, t, 1);
    // At t = 1 the product is 8, one past the last segment; the cap keeps it in segment 7 with
    // local = 1, which gives offset 0.
    const int segment = qMin(7, static_cast<int>(t * 8));
    const qreal local = t * 8 - segment;
    static const QEasingCurve out(QEasingCurve::OutQuad);
    static const QEasingCurve in(QEasingCurve::InQuad);
    // Segments 0, 1, 4 and 5 go right, the others left. For t = 0.3125, t * 8 is 2.5: segment 2,
    // local 0.5, side -6, and OutQuad(0.5) = 0.75 gives -4.5 px.
    const qreal side = (segment % 4) < 2 ? amplitude : -amplitude;
    if (segment % 2 == 0)
        return side * out.valueForProgress(local);
    return side * (1 - in.valueForProgress(local));
}

bool AppShake::isShaking() const
{
    return controller_ && controller_->state() == QAbstractAnimation::Running;
}

QCoro::Task<> AppShake::shake()
{
    // The burst runs beside the shake; a burst already running makes this one return at once.
    [](void) -> QCoro::Task<> { co_await AppHaptics::errorBurst(); }();
    if (!controller_) {
        controller_ = new QVariantAnimation(this);
        controller_->setStartValue(0.0);
        controller_->setEndValue(1.0);
        controller_->setDuration(durationMs);
        auto *effect = new OffsetEffect(this);
        // The child takes ownership of the effect, and an effect set on it earlier is deleted.
        child_->setGraphicsEffect(effect);
        connect(controller_, &QVariantAnimation::valueChanged, this,
                [this, effect](const QVariant &v) {
                    const qreal t = v.toReal();
                    offset_ = t >= 1 ? 0 : offsetAt(t);
                    effect->setOffset(offset_);
                });
        connect(controller_, &QVariantAnimation::finished, this, [this, effect] {
            offset_ = 0;
            effect->setOffset(0);
            Q_EMIT shakeFinished();
        });
    }
    // Stopping midway does not emit finished, so a caller still awaiting an earlier shake resumes
    // together with this one, when the restarted run ends.
    controller_->stop();
    controller_->start();
    co_await qCoro(this, &AppShake::shakeFinished);
}

} // namespace common
