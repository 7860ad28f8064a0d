#pragma once

#include "features/features_namespace.h"

#include <QList>
#include <QString>
#include <QWidget>

namespace features::orders {

// One line of a create-order card: a translated label and its value.
struct OrderCreateInfoRow {
    QString label;
    QString value;

    bool operator==(const OrderCreateInfoRow &) const = default;
};

// A thin line between two rows of a card, indented like the rows' text.
class OrderCreateRowDivider : public QWidget {
    Q_OBJECT

public:
    explicit OrderCreateRowDivider(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A titled card of label and value rows, as the offer screen shows its sections.
class OrderCreateSectionCard : public QWidget {
    Q_OBJECT

public:
    OrderCreateSectionCard(const QString &titleKey, const QList<OrderCreateInfoRow> &rows, QWidget *parent = nullptr);

    // Label and value of each row, in order.
    QList<QPair<QString, QString>> shownRows() const;

private:
    QList<QPair<QWidget *, QWidget *>> rows_;
};

// The muted upper-case title above a card.
QWidget *orderCreateSectionTitle(const QString &titleKey);

} // namespace features::orders
