/*
 * Paints a rounded placeholder with a light band moving across it. The progress comes from an
 * animation running from 0 to 1, looked up when the block is shown: that of the scope around it,
 * or else its own. Each new value triggers a repaint, and paintEvent turns the value into the
 * band's position.
 */
#include "common/common_namespace.h"
#include "common/lists/gradient_skeleton_block.h"

#include "common/lists/skeleton_shimmer_scope.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/skeleton_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace common {

GradientSkeletonBlock::GradientSkeletonBlock(std::optional<qreal> width, qreal height,
                                             std::optional<qreal> radius, QWidget *parent)
    : QWidget(parent)
    , width_(width)
    , height_(height)
    , radius_(radius)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedHeight(qRound(height));
    if (width)
        setFixedWidth(qRound(*width));
    else
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize GradientSkeletonBlock::sizeHint() const
{
    // Without a width, 100 px is just a hint; the expanding policy lets the layout widen the
    // block.
    return QSize(qRound(width_.value_or(100)), qRound(height_));
}

qreal GradientSkeletonBlock::radius() const
{
    return radius_.value_or(SkeletonConstants::tallBlockBorderRadius(height_));
}

QVariantAnimation *GradientSkeletonBlock::resolveAnimation()
{
    if (QVariantAnimation *scoped = SkeletonShimmerScope::animationOf(this))
        return scoped;
    if (!own_) {
        own_ = new QVariantAnimation(this);
        own_->setStartValue(0.0);
        own_->setEndValue(1.0);
        own_->setDuration(SkeletonShimmerScope::kCycleMs);
        own_->setLoopCount(-1);
        own_->start();
    }
    return own_;
}

void GradientSkeletonBlock::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Looked up at show time, since in the constructor the block may not yet be inside its scope.
    // A block moved to another scope switches when shown again.
    QVariantAnimation *animation = resolveAnimation();
    if (animation != connected_) {
        // connected_ is a guarded pointer, null once its animation is deleted, so no dead object
        // is disconnected.
        if (connected_)
            disconnect(connected_, nullptr, this, nullptr);
        connect(animation, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
        connected_ = animation;
    }
}

void GradientSkeletonBlock::paintEvent(QPaintEvent *)
{
    const qreal t = connected_ ? connected_->currentValue().toReal() : 0.0;
    const qreal w = width();
    const QColor base = AppUiColorConstants::skeletonBase(VyrelThemeScope::isDark());
    const QColor highlight = SkeletonConstants::highlightFill(VyrelThemeScope::isDark());

    // A band 1.1 widths wide whose left edge runs from -0.55 W to W over one cycle.
    const qreal left = (w + 0.55 * w) * t - 0.55 * w;
    // For a 200 px block the left edge goes from -110 to 200 px, and the highlight in the band's
    // middle from 0 to 310 px, so the cycle ends on plain base colour.
    QLinearGradient gradient(QPointF(left, 0), QPointF(left + 1.1 * w, 0));
    gradient.setColorAt(0.0, base);
    gradient.setColorAt(0.35, base);
    gradient.setColorAt(0.5, highlight);
    gradient.setColorAt(0.65, base);
    gradient.setColorAt(1.0, base);

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius(), radius());
    p.fillPath(shape, gradient);
}

} // namespace common
