/*
 * Draws a faint full ring with a brighter arc turning over it. An endless animation supplies the
 * angle, each new value schedules a repaint, and the paint code reads the current angle back from
 * the animation.
 */
#include "common/common_namespace.h"
#include "common/widgets/app_circular_progress.h"

#include <QPainter>
#include <QVariantAnimation>

namespace common {

AppCircularProgress::AppCircularProgress(qreal size, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , size_(size)
    , color_(color)
    , rotation_(new QVariantAnimation(this))
{
    // Rounded up so that a fractional size is not cut off: 18.5 gets a 19 px widget.
    setFixedSize(qCeil(size), qCeil(size));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    rotation_->setStartValue(0.0);
    rotation_->setEndValue(360.0);
    rotation_->setDuration(900);
    rotation_->setLoopCount(-1);
    connect(rotation_, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void AppCircularProgress::setColor(const QColor &color)
{
    color_ = color;
    update();
}

bool AppCircularProgress::isSpinning() const
{
    return rotation_->state() == QAbstractAnimation::Running;
}

// The spinner runs only while it can be seen: a hidden page costs nothing.
void AppCircularProgress::showEvent(QShowEvent *event)
{
    rotation_->start();
    QWidget::showEvent(event);
}

void AppCircularProgress::hideEvent(QHideEvent *event)
{
    rotation_->stop();
    QWidget::hideEvent(event);
}

void AppCircularProgress::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = qMax<qreal>(1.5, size_ / 9);
    // Inset by a full stroke, since the pen reaches half its width outside the box.
    const QRectF box = QRectF(0, 0, size_, size_).adjusted(stroke, stroke, -stroke, -stroke);
    QColor track = color_;
    track.setAlphaF(color_.alphaF() * 0.18);
    p.setPen(QPen(track, stroke));
    p.drawEllipse(box);
    QPen pen(color_, stroke, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    // Qt counts arcs in sixteenths of a degree, counter-clockwise, so the minus makes it turn
    // clockwise: 90 degrees becomes -1440.
    const int start = qRound(-rotation_->currentValue().toReal() * 16);
    p.drawArc(box, start, 100 * 16);
}

} // namespace common
