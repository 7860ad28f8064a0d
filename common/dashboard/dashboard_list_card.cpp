/*
 * Draws a decorated box around one child widget and, when a tap action is given, makes the whole
 * box act as a button. The look is worked out afresh for each paint, from the given decoration or
 * else the current theme. Mouse and key handlers both end in the same stored callback, whose
 * presence alone decides whether the card takes focus and shows a hand cursor.
 */
#include "common/common_namespace.h"
#include "common/dashboard/dashboard_list_card.h"

#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"
#include "ui/utils/app_keyboard.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace common {

DashboardListCard::DashboardListCard(QWidget *child, std::function<void()> onTap,
                                     QMargins innerInsets, std::optional<BoxDecoration> decoration,
                                     bool withBorder, QWidget *parent)
    : QWidget(parent)
    , child_(child)
    , onTap_(std::move(onTap))
    , decoration_(std::move(decoration))
    , withBorder_(withBorder)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(innerInsets);
    layout->setSpacing(0);
    if (child_)
        layout->addWidget(child_);
    // Without an action the card keeps QWidget's default focus policy, so it is no tab stop.
    if (onTap_) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
}

BoxDecoration DashboardListCard::decoration() const
{
    return decoration_.value_or(AppUiColorConstants::cardDecoration(VyrelThemeScope::isDark(), withBorder_));
}

void DashboardListCard::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    const BoxDecoration look = decoration();
    // A relabelled child asks for its own patch of the card again. Inside the rounded outline and
    // the border an opaque card is its colour alone: filled without tracing the outline and the
    // shadows of the whole card for a few pixels.
    const qreal inset = std::max(look.radius, look.hasBorder() ? look.borderWidth : 0.0) + 1;
    const bool focusRing = onTap_ && hasFocus();
    // With a radius of 18 and a 1 px border the inset is 19, so on a 300 x 100 card the patch must
    // lie within x 19 to 281 and y 19 to 81.
    if (!focusRing && look.color.alpha() == 255
        && QRectF(rect()).adjusted(inset, inset, -inset, -inset).contains(QRectF(event->region().boundingRect()))) {
        p.fillRect(event->region().boundingRect(), look.color);
        return;
    }
    p.setRenderHint(QPainter::Antialiasing);
    look.paint(p, QRectF(rect()));
    if (onTap_ && AppKeyboard::showsFocusRing(this)) {
        const QColor focus = AppUiColorConstants::focusRing(VyrelThemeScope::isDark());
        p.setPen(QPen(focus, 2));
        p.setBrush(Qt::NoBrush);
        const qreal r = decoration().radius;
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), r, r);
    }
}

void DashboardListCard::mouseReleaseEvent(QMouseEvent *event)
{
    // A press dragged off the card and released outside does nothing.
    if (onTap_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        onTap_();
    QWidget::mouseReleaseEvent(event);
}

void DashboardListCard::keyPressEvent(QKeyEvent *event)
{
    // Main and keypad Enter are separate keys in Qt. Returning without the base call leaves the
    // event accepted, so no parent handles it as well.
    if (onTap_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        onTap_();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace common
