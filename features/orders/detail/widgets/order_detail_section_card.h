#pragma once

#include "features/features_namespace.h"
#include "features/orders/detail/order_detail_display.h"

#include <QLabel>
#include <QList>
#include <QWidget>

namespace features::orders {

// A section title over the screen's small capitals style.
class OrderDetailSectionTitle : public QLabel {
    Q_OBJECT

public:
    explicit OrderDetailSectionTitle(const QString &titleKey, QWidget *parent = nullptr);

private:
    QString titleKey_;
};

// A titled card of label/value rows. Takes no space without rows.
class OrderDetailSectionCard : public QWidget {
    Q_OBJECT

public:
    OrderDetailSectionCard(const QString &titleKey, const QList<OrderDetailInfoRow> &rows, QWidget *parent = nullptr);

    const QString &titleKey() const { return titleKey_; }
    const QList<OrderDetailInfoRow> &rows() const { return rows_; }

    // A card of the given body under a title, as every section of the screen has it.
    static QWidget *titled(const QString &titleKey, QWidget *body, const QString &objectName);
    // One row as the cards draw it: the label on the left, the value on the right.
    static QWidget *rowWidget(const OrderDetailInfoRow &row);

private:
    QString titleKey_;
    QList<OrderDetailInfoRow> rows_;
};

} // namespace features::orders
