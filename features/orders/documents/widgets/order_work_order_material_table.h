#pragma once

#include "features/features_namespace.h"
#include "features/orders/documents/order_work_order_material_list.h"
#include "ui/theme/vyrel_text_style.h"

#include <QList>
#include <QString>
#include <QWidget>

namespace features::orders {

// One line of text that never wraps. With `scaleDown` a text wider than the cell is drawn
// smaller until it fits; without, it is drawn at its size and clipped.
class OrderCompactTextCell : public QWidget {
    Q_OBJECT

public:
    OrderCompactTextCell(const QString &text, const VyrelTextStyle &style, Qt::Alignment alignment, bool scaleDown,
                         QWidget *parent = nullptr);

    QString text() const { return text_; }
    // The size the text is drawn at in the cell's current width, in the style's unit.
    qreal drawnSize() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont drawnFont() const;

    QString text_;
    VyrelTextStyle style_;
    Qt::Alignment alignment_;
    bool scaleDown_;
};

// The work order's material list: its caption over a card holding the table (material,
// thickness, quantity and unit in shares 4 : 2 : 2 : 1) and a footer band with the total.
class OrderWorkOrderMaterialList : public QWidget {
    Q_OBJECT

public:
    OrderWorkOrderMaterialList(const QList<OrderWorkOrderMaterialRow> &rows, const QString &footerLabel,
                               const QString &footerValue, QWidget *parent = nullptr);

    static constexpr int kColumnGap = 8;
    static constexpr int kShares[4] = {4, 2, 2, 1};
};

} // namespace features::orders
