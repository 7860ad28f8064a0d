/*
 * Stacks rows in a column over a rounded card and paints the lines between them in the one pixel
 * gaps the layout leaves. The layout places the rows, while rows_ remembers them in order for
 * painting and clearing, so a row has to be added through addRow to get a divider.
 */
#include "common/common_namespace.h"
#include "common/widgets/vyrel_item_group.h"

#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace common {

VyrelItemGroup::VyrelItemGroup(QWidget *parent)
    : QWidget(parent)
    , column_(new QVBoxLayout(this))
{
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(1); // the divider
}

void VyrelItemGroup::addRow(QWidget *row)
{
    rows_.append(row);
    column_->addWidget(row);
    update();
}

void VyrelItemGroup::clearRows()
{
    // Deletion waits for the event loop, so a row can clear the group from its own handler. Old
    // rows stay in the column until then.
    for (QWidget *row : std::as_const(rows_))
        row->deleteLater();
    rows_.clear();
}

void VyrelItemGroup::setFramed(bool framed)
{
    framed_ = framed;
    update();
}

void VyrelItemGroup::setEdgeSpacing(int spacing)
{
    column_->setContentsMargins(0, spacing, 0, spacing);
}

void VyrelItemGroup::paintEvent(QPaintEvent *)
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal border = framed_ ? 0.5 : 0;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(border, border, -border, -border), kRadius, kRadius);
    p.fillPath(shape, theme.colors.card);
    if (framed_) {
        p.setPen(QPen(theme.colors.border, 0.5));
        p.drawPath(shape);
    }
    p.setPen(Qt::NoPen);
    const QColor divider = AppUiColorConstants::groupedListDivider(theme.isDark());
    for (int i = 0; i + 1 < rows_.size(); ++i) {
        const QWidget *row = rows_.at(i);
        if (!row->isVisible())
            continue;
        // QRect's bottom is the last pixel inside the row, so a 44 px row at the top ends at 43
        // and its line fills the gap at 44.
        p.fillRect(QRectF(0, row->geometry().bottom() + 1, width(), 1), divider);
    }
}

} // namespace common
