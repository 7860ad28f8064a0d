/*
 * Turns a child widget into a row that can be tapped and paints a rounded highlight behind it. The
 * mouse, enter and leave handlers keep hovered_ and pressed_ current and request a repaint, and
 * paintEvent picks the highlight from the two flags. A tap is a left press followed by a left
 * release inside the row.
 */
#include "features/features_namespace.h"
#include "features/parameters/widgets/parameters_tappable_list_row.h"

#include "ui/theme/vyrel_theme_scope.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace features::parameters {

namespace {
constexpr qreal kInkRadius = 8;
constexpr qreal kHoverAlpha = 0.05;
constexpr qreal kPressedAlpha = 0.10;
} // namespace

ParametersTappableListRow::ParametersTappableListRow(std::function<void()> onTap, QWidget *child, QMargins padding,
                                                     QWidget *parent)
    : QWidget(parent)
    , onTap_(std::move(onTap))
    , child_(child)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    auto *row = new QHBoxLayout(this);
    // The row is as wide as its neighbours; the extra inset inside keeps the content aligned
    // with them while the highlight, painted over the whole row, reaches past the content.
    row->setContentsMargins(padding.left() + kInkOverhang, padding.top(), padding.right() + kInkOverhang,
                            padding.bottom());
    row->setSpacing(0);
    row->addWidget(child_);
}

void ParametersTappableListRow::paintEvent(QPaintEvent *)
{
    if (!hovered_ && !pressed_)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor ink = VyrelThemeScope::current().colors.foreground;
    // Pressed wins over hovered, so a held row shows 0.10 rather than 0.05.
    ink.setAlphaF(pressed_ ? kPressedAlpha : kHoverAlpha);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kInkRadius, kInkRadius);
    p.fillPath(shape, ink);
}

void ParametersTappableListRow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // The base handler is not called for the left button, as it would ignore the event and pass it
    // on to the parent.
    pressed_ = true;
    update();
}

void ParametersTappableListRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // Remembered before the reset, so onTap_ can run last, with the row already back in its
    // unpressed state.
    const bool wasPressed = pressed_;
    pressed_ = false;
    update();
    if (wasPressed && rect().contains(event->position().toPoint()) && onTap_)
        onTap_();
}

void ParametersTappableListRow::enterEvent(QEnterEvent *event)
{
    hovered_ = true;
    update();
    QWidget::enterEvent(event);
}

void ParametersTappableListRow::leaveEvent(QEvent *event)
{
    hovered_ = false;
    // Clearing the press as well means that a release arriving after the pointer has left doesn't
    // count as a tap.
    pressed_ = false;
    update();
    QWidget::leaveEvent(event);
}

} // namespace features::parameters
