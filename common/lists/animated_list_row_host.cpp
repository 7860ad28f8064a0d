/*
 * Places one row's ripple by hand and drives both arrival and departure with a single animation
 * between 0 and 1. Its steps go through apply(), which stores the raw progress in value_ and
 * derives offset and opacity from the eased form. Departure plays the animation backwards and then
 * calls the caller's function.
 */
#include "common/common_namespace.h"
#include "common/lists/animated_list_row_host.h"

#include "common/widgets/app_motion.h"
#include "common/widgets/app_vyrel_item_ripple.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QLayout>
#include <QVariantAnimation>

namespace common {

AnimatedListRowHost::AnimatedListRowHost(QWidget *content, QWidget *parent)
    : QWidget(parent)
    , content_(content)
    , ripple_(new AppVyrelItemRipple(content, this))
    , animation_(new QVariantAnimation(this))
{
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    connect(animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { apply(v.toReal()); });
}

void AnimatedListRowHost::setContent(QWidget *content)
{
    auto *old = ripple_;
    content_ = content;
    ripple_ = new AppVyrelItemRipple(content, this);
    ripple_->setGeometry(old->geometry());
    ripple_->show();
    old->deleteLater();
    // The effect belongs to the old ripple and goes with it; apply() makes a new one if the row is
    // in mid-animation.
    opacity_ = nullptr;
    apply(value_);
}

// A height that depends on the width comes first, from the ripple or its layout; the size hint is
// the fallback.
int AnimatedListRowHost::heightFor(int width) const
{
    if (ripple_->hasHeightForWidth())
        return ripple_->heightForWidth(width);
    if (QLayout *l = ripple_->layout(); l && l->hasHeightForWidth())
        return l->totalHeightForWidth(width);
    return ripple_->sizeHint().height();
}

qreal AnimatedListRowHost::eased() const
{
    return QEasingCurve(QEasingCurve::OutCubic).valueForProgress(value_);
}

bool AnimatedListRowHost::isAnimating() const
{
    return animation_->state() == QAbstractAnimation::Running;
}

// Halfway, 0.5 eases to 0.875, so a 100 px row sits 1 px low at 87.5 % opacity; at 0 it is 8 px
// low and invisible.
void AnimatedListRowHost::apply(qreal value)
{
    value_ = value;
    const qreal c = eased();
    ripple_->setGeometry(0, qRound(height() * 0.08 * (1 - c)), width(), height());
    if (c < 1.0) {
        if (!opacity_) {
            opacity_ = new QGraphicsOpacityEffect(ripple_);
            ripple_->setGraphicsEffect(opacity_);
        }
        opacity_->setOpacity(c);
    } else if (opacity_) {
        // Effects cost a render pass: only while the row is moving.
        ripple_->setGraphicsEffect(nullptr);
        // Replacing the effect deleted it, so the pointer must be cleared.
        opacity_ = nullptr;
    }
}

void AnimatedListRowHost::animateIn(int durationMs)
{
    if (AppMotion::animationsDisabled()) {
        showAtOnce();
        return;
    }
    animation_->stop();
    animation_->setDirection(QAbstractAnimation::Forward);
    animation_->setDuration(durationMs);
    // Without this the row could be painted in place before the first step.
    apply(0);
    animation_->start();
}

void AnimatedListRowHost::animateOut(int durationMs, std::function<void()> done)
{
    // Set before done can run, and never reset: a leaving host is not used again.
    leaving_ = true;
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (AppMotion::animationsDisabled()) {
        done();
        return;
    }
    animation_->stop();
    animation_->setDuration(durationMs);
    animation_->setDirection(QAbstractAnimation::Backward);
    connect(animation_, &QVariantAnimation::finished, this, [done] { done(); });
    animation_->start();
}

void AnimatedListRowHost::showAtOnce()
{
    // Stopped first, or a later step would overwrite the final state.
    animation_->stop();
    apply(1);
}

void AnimatedListRowHost::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // No layout places the ripple, so a new size needs the current progress applied again.
    apply(value_);
}

} // namespace common
