#pragma once

#include "features/features_namespace.h"
#include "features/orders/domain/financial_record.h"
#include "features/orders/domain/order.h"
#include "features/orders/domain/order_revision.h"
#include "features/orders/store/order_watch.h"

#include <QFlags>
#include <QList>
#include <QObject>

#include <optional>

namespace features::orders {

// What an open screen of one order follows as stored, whichever computer changes it: the order,
// its revisions and the financial record of its active revision. The record followed moves with
// the order's active revision (an approved revision files a record of its own). Every delivery
// is announced; a screen compares with what it shows. The watches end with the follower.
class OrderFollower : public QObject {
    Q_OBJECT

public:
    enum class Part { order = 0x1, revisions = 0x2, record = 0x4 };
    Q_DECLARE_FLAGS(Parts, Part)

    OrderFollower(Order order, Parts parts, QObject *parent = nullptr);
    ~OrderFollower() override;

    // Starts the watches of the parts given, as the signed-in user now may read them.
    void start();
    // The order as the screen has it now (after its own save, or as the order watch brought
    // it): the record watch moves when its active revision did.
    void setOrder(const Order &order);
    const Order &order() const { return order_; }

Q_SIGNALS:
    // Only with Part::order: the stored order (none once it is gone or hidden from the user).
    void orderChanged(const std::optional<features::orders::Order> &order);
    // Ascending by revision number.
    void revisionsChanged(const QList<features::orders::OrderRevision> &revisions);
    // The active revision's record; none while there is none the user may read.
    void recordChanged(const std::optional<features::orders::FinancialRecord> &record);

private:
    void watchRecord();

    Order order_;
    Parts parts_;
    bool started_ = false;
    OrderWatch orderWatch_;
    OrderWatch revisionsWatch_;
    OrderWatch recordWatch_;
    // The revision whose record `recordWatch_` follows; none while none is followed.
    std::optional<qint64> recordRevision_;
};

} // namespace features::orders

Q_DECLARE_OPERATORS_FOR_FLAGS(features::orders::OrderFollower::Parts)
