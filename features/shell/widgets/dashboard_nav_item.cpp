/*
 * Draws one navigation button in three layouts and reports a preferred size that matches each. The
 * translated label is cached by retranslate, which the constructor calls and which has to be
 * called again after a language change. Selection is set from outside: a click emits the button's
 * signal but does not change the selected state here.
 */
#include "features/features_namespace.h"
#include "features/shell/widgets/dashboard_nav_item.h"

#include "core/localization/label_translation.h"
#include "features/shell/widgets/dashboard_nav_icon.h"
#include "ui/theme/app_fonts.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace features::shell {

namespace {

// Shared by sizeHint and paintEvent, so the height reserved for a bottom label is measured with
// the font it is drawn in.
QFont labelFont(DashboardNavItem::Style style)
{
    QFont f(AppFonts::family());
    if (style == DashboardNavItem::Style::bottom) {
        f.setPixelSize(10);
        f.setWeight(QFont::DemiBold);
    } else {
        f.setPixelSize(13);
        f.setWeight(QFont::Medium);
    }
    return f;
}

} // namespace

DashboardNavItem::DashboardNavItem(Style style, const AppShellNavEntry &entry, int index,
                                   bool selected, QWidget *parent)
    : QAbstractButton(parent)
    , style_(style)
    , entry_(entry)
    , index_(index)
    , selected_(selected)
{
    setObjectName(QStringLiteral("navItem_%1").arg(index));
    setCursor(Qt::PointingHandCursor);
    // Reachable with Tab but not focused by a mouse click.
    setFocusPolicy(Qt::TabFocus);
    // The selected state lives in selected_, so a click must not toggle a checked state of the
    // button's own.
    setCheckable(false);
    retranslate();
}

void DashboardNavItem::retranslate()
{
    label_ = LabelTranslation::translate(entry_.destination.labelKey);
    setAccessibleName(label_);
    // The rail draws no label, so the tooltip is where its text can be seen.
    if (style_ == Style::rail)
        setToolTip(label_);
    updateGeometry();
    update();
}

void DashboardNavItem::setSelectedItem(bool selected)
{
    if (selected == selected_)
        return;
    selected_ = selected;
    update();
}

QSize DashboardNavItem::sizeHint() const
{
    switch (style_) {
    // Padding, icon and padding: 11 + 22 + 11 = 44 here, and 12 + 30 + 12 = 54 for the rail.
    case Style::sidebar: return QSize(208, 11 + 22 + 11);
    case Style::rail: return QSize(72, 12 + 30 + 12);
    case Style::bottom: {
        const QFontMetricsF fm(labelFont(style_));
        // Icon, gap and a label line with 20 % extra height, rounded up. A font height of 12 gives
        // 30 + 2 + 14.4 = 46.4, so 47.
        return QSize(64, qCeil(30 + 2 + fm.height() * 1.2));
    }
    }
    return {};
}

void DashboardNavItem::enterEvent(QEnterEvent *event)
{
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void DashboardNavItem::leaveEvent(QEvent *event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void DashboardNavItem::focusInEvent(QFocusEvent *event)
{
    // Focus that arrives for another reason, such as the window becoming active again, shows no
    // ring. The flag is set before the base handler, which requests the repaint.
    keyboardFocus_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void DashboardNavItem::focusOutEvent(QFocusEvent *event)
{
    keyboardFocus_ = false;
    QAbstractButton::focusOutEvent(event);
}

void DashboardNavItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor active = AppUiColorConstants::navActiveFg(VyrelThemeScope::isDark());
    const QColor labelColor = selected_ ? active : AppUiColorConstants::navInactiveFg(VyrelThemeScope::isDark());
    // Items keep a transparent background: selection shows in the filled glyph and the label
    // colour. Only keyboard focus gets a ring, so Tab navigation stays visible.
    if (hasFocus() && keyboardFocus_) {
        QPen ring(active, 1);
        p.setPen(ring);
        p.setBrush(Qt::NoBrush);
        // The inset of 1.5 keeps the whole one-pixel stroke inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 10, 10);
    }
    const QFont font = labelFont(style_);
    switch (style_) {
    case Style::sidebar: {
        const QRectF iconBox(12, (height() - 22) / 2.0, 22, 22);
        // The glyph takes the active colour in both states; the fill tells them apart, while the
        // label also changes colour.
        DashboardNavIcon::paint(p, iconBox, entry_.destination, selected_, 22, active);
        p.setFont(font);
        p.setPen(labelColor);
        // The text starts at 46, after the icon and its gaps, and leaves 12 at the right. A row
        // 208 wide leaves 150 for the label before it is elided.
        const QRectF textBox(12 + 22 + 12, 0, width() - 12 - 22 - 12 - 12, height());
        p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetricsF(font).elidedText(label_, Qt::ElideRight, textBox.width()));
        break;
    }
    case Style::rail: {
        DashboardNavIcon::paint(p, rect(), entry_.destination, selected_, 30, active);
        break;
    }
    case Style::bottom: {
        const QFontMetricsF fm(font);
        const qreal labelH = fm.height() * 1.2;
        // Centres icon, gap and label as one block, using the same sums as sizeHint. The label
        // then starts 32 below this top: the icon's 30 plus the gap of 2.
        const qreal top = (height() - (30 + 2 + labelH)) / 2;
        DashboardNavIcon::paint(p, QRectF(0, top, width(), 30), entry_.destination, selected_, 30,
                                active);
        p.setFont(font);
        p.setPen(labelColor);
        p.drawText(QRectF(2, top + 32, width() - 4, labelH), Qt::AlignCenter,
                   fm.elidedText(label_, Qt::ElideRight, width() - 4));
        break;
    }
    }
}

} // namespace features::shell
