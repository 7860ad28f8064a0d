#pragma once

#include "features/features_namespace.h"
#include "features/orders/domain/order.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace features::orders {

// The other orders the user chose to revise together with the order at hand.
struct OrderRevisionSiblingsSelection {
    QList<Order> orders;
};

// The body of the siblings sheet: one row per order that can be ticked, the reset hint, then
// "continue" with the ticked orders and "cancel". Rows start unticked.
class OrderRevisionSiblingsSheetBody : public QWidget {
    Q_OBJECT

public:
    explicit OrderRevisionSiblingsSheetBody(QList<Order> eligible, QWidget *parent = nullptr);

    // The eligible orders whose ids are ticked, in the list's order.
    QList<Order> chosenOrders() const;
    // "<offer number> · <work order> · <volume> m³".
    static QString rowText(const Order &order, const QString &languageCode);

private:
    void toggle(const QString &orderId);
    void rebuildRows();

    QList<Order> eligible_;
    QSet<QString> chosen_;
    QVBoxLayout *rows_ = nullptr;
};

// Completes with the ticked orders (possibly none) on "continue", with nothing on "cancel" or
// when the sheet is dismissed.
QCoro::Task<std::optional<OrderRevisionSiblingsSelection>> showOrderRevisionSiblingsSheet(QWidget *context,
                                                                                         QList<Order> eligible);

} // namespace features::orders
