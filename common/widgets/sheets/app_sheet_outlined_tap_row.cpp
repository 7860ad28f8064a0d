/*
 * A button of fixed height that paints its own outlined box and leaves the label to a child widget
 * in its layout. Hover events flip a flag and request a repaint, and paintEvent picks the fill
 * from it.
 */
#include "common/common_namespace.h"
#include "common/widgets/sheets/app_sheet_outlined_tap_row.h"

#include "ui/theme/app_fonts.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QHBoxLayout>
#include <QPainter>

namespace common {

AppSheetOutlinedTapRow::AppSheetOutlinedTapRow(std::function<void()> onTap, QWidget *child,
                                               QWidget *parent)
    : QAbstractButton(parent)
{
    setFixedHeight(44);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    if (child) {
        // Without this the child would take the presses meant for the button.
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
        QFont f = child->font();
        // Replaces the family alone; the child's size and weight stay.
        f.setFamily(AppFonts::family());
        child->setFont(f);
        row->addWidget(child, 1);
    }
    // Calling an empty std::function throws, so no connection is made without a handler.
    if (onTap)
        connect(this, &QAbstractButton::clicked, this, [f = std::move(onTap)] { f(); });
}

QSize AppSheetOutlinedTapRow::sizeHint() const
{
    return QSize(QAbstractButton::sizeHint().width(), 44);
}

void AppSheetOutlinedTapRow::enterEvent(QEnterEvent *event)
{
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void AppSheetOutlinedTapRow::leaveEvent(QEvent *event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void AppSheetOutlinedTapRow::paintEvent(QPaintEvent *)
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal r = KorvalineVyrelTheme::buttonBorderRadius();
    p.setPen(QPen(theme.colors.border, theme.borderWidth));
    p.setBrush(hovered_ ? theme.itemSelectedFill : theme.colors.card);
    // With a 1-pixel pen, the half-pixel inset puts the stroke exactly on the outermost pixels,
    // from 0 to 1, instead of half outside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
}

} // namespace common
