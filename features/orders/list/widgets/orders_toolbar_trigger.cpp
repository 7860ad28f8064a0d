/*
 * Paints a toolbar button by hand: a card-coloured rounded box, a hover or press tint, an outline,
 * then either one centred icon or an icon, a label and a second icon. The inset, icon size and gap
 * constants feed the size hints as well as the painting, so the label's room and the measured
 * width change together. Hover is tracked here, while pressed and focus states come from
 * QAbstractButton.
 */
#include "features/orders/list/widgets/orders_toolbar_trigger.h"

#include "common/dashboard/list_filter_constants.h"
#include "common/widgets/app_vyrel_compact_control_style.h"
#include "common/widgets/app_vyrel_item_ripple_constants.h"
#include "ui/theme/app_duziva.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace features::orders {

namespace {

constexpr qreal kTriggerIconSize = 18;
constexpr qreal kTriggerInset = 12;
constexpr qreal kTriggerGap = 8;

QFont triggerLabelFont()
{
    const VyrelTextStyle base = VyrelThemeScope::current().typography.step(4).withWeight(500);
    return ListFilterConstants::triggerLabelTextStyle(base).font();
}

} // namespace

OrdersToolbarTrigger::OrdersToolbarTrigger(AppIconData leadingIcon, AppIconData trailingIcon, QWidget *parent)
    : QAbstractButton(parent)
    , leading_(leadingIcon)
    , trailing_(trailingIcon)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Takes effect at once, which lets iconOnly() and sizeHint() read height() before any layout
    // has run.
    setFixedHeight(qRound(appVyrelToolbarControlHeight() - 4));
}

OrdersToolbarTrigger *OrdersToolbarTrigger::iconOnly(AppIconData icon, QWidget *parent)
{
    // Passes the icon for both places, though the painting returns before the trailing one is
    // drawn.
    auto *button = new OrdersToolbarTrigger(icon, icon, parent);
    button->iconOnly_ = true;
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Copies the fixed height to make the button square.
    button->setFixedWidth(button->height());
    return button;
}

QSize OrdersToolbarTrigger::sizeHint() const
{
    if (iconOnly_)
        return QSize(height(), height());
    // Rounded up with a pixel to spare, so a label given its whole width is never cut.
    const QFontMetricsF m(triggerLabelFont());
    // Two insets, two icons and two gaps take 24 + 52 = 76, so a label 90 wide asks for 168 with
    // the spare 2.
    return QSize(qCeil(2 * kTriggerInset + 2 * (kTriggerIconSize + kTriggerGap) + m.horizontalAdvance(text())) + 2,
                 qRound(appVyrelToolbarControlHeight() - 4));
}

QSize OrdersToolbarTrigger::minimumSizeHint() const
{
    if (iconOnly_)
        return sizeHint();
    // Leaves 24 for the label, 100 in all; below its full width the label is elided.
    return QSize(qRound(2 * kTriggerInset + 2 * (kTriggerIconSize + kTriggerGap) + 24), sizeHint().height());
}

void OrdersToolbarTrigger::enterEvent(QEnterEvent *event)
{
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void OrdersToolbarTrigger::leaveEvent(QEvent *event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void OrdersToolbarTrigger::paintEvent(QPaintEvent *)
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    const VyrelColorScheme &c = theme.colors;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    const qreal r = AppVyrelCompactControlStyle::borderRadius;
    const qreal half = theme.borderWidth / 2;
    QPainterPath shape;
    shape.addRoundedRect(box, r, r);
    p.fillPath(shape, c.card);
    // Pressed wins over hovered, and the tint lies over the card colour, so that fill has to come
    // first.
    if (hovered_ || isDown())
        p.fillPath(shape, isDown() ? AppVyrelItemRippleConstants::splashColor(c.foreground)
                                   : AppVyrelItemRippleConstants::hoverColor(c.foreground));
    p.setPen(QPen(hasFocus() ? c.primary : c.border, theme.borderWidth));
    p.setBrush(Qt::NoBrush);
    // Pulled in by half the pen's width so that the stroke stays inside the widget: a border of 1
    // runs from 0.5 to 199.5 in a box 200 wide.
    p.drawRoundedRect(box.adjusted(half, half, -half, -half), r - half, r - half);
    const qreal cy = box.center().y();
    if (iconOnly_) {
        AppDuziva::paint(p, QRectF(box.center().x() - kTriggerIconSize / 2, cy - kTriggerIconSize / 2, kTriggerIconSize, kTriggerIconSize),
                         leading_, kTriggerIconSize, c.mutedForeground);
        return;
    }
    AppDuziva::paint(p, QRectF(kTriggerInset, cy - kTriggerIconSize / 2, kTriggerIconSize, kTriggerIconSize), leading_,
                     kTriggerIconSize, c.mutedForeground);
    AppDuziva::paint(p, QRectF(box.width() - kTriggerInset - kTriggerIconSize, cy - kTriggerIconSize / 2, kTriggerIconSize,
                               kTriggerIconSize),
                     trailing_, kTriggerIconSize, c.mutedForeground);
    const QFont font = triggerLabelFont();
    p.setFont(font);
    p.setPen(c.foreground);
    // In a box 200 wide the label runs from 38 to 162, a gap of 8 before the trailing icon at 170.
    const QRectF textBox(kTriggerInset + kTriggerIconSize + kTriggerGap, 0,
                         box.width() - 2 * (kTriggerInset + kTriggerIconSize + kTriggerGap), box.height());
    // Rounding the width down keeps the elided text within the box.
    p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(font).elidedText(text(), Qt::ElideRight, qFloor(textBox.width())));
}

} // namespace features::orders
