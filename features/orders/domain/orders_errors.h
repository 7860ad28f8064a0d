#pragma once

#include "features/features_namespace.h"
#include "features/orders/domain/order.h"

#include <optional>

#include <stdexcept>

namespace features::orders {

// The orders feature's failures that one sentence says all about. Each one's text is its own type
// name (the error handler and the logs go by it).

// A financial record was asked for an order that has no work-order number yet: the record is
// filed under that number, so nothing was built and nothing may be saved.
class FinancialRecordWithoutWorkOrderNumberException : public std::runtime_error {
public:
    FinancialRecordWithoutWorkOrderNumberException()
        : std::runtime_error("FinancialRecordWithoutWorkOrderNumberException")
    {
    }
};

// The order as stored no longer allows what was asked of it: another computer changed it since
// this one showed it (approved, cancelled, held, moved a stage). Nothing was written; the order
// as stored comes along (none when it was deleted) so the screen can show what is true now.
class OrderStaleStateError : public std::runtime_error {
public:
    static constexpr const char *kTranslationKey = "order_stale_state";
    explicit OrderStaleStateError(std::optional<Order> stored)
        : std::runtime_error("OrderStaleStateError")
        , stored_(std::move(stored))
    {
    }
    const std::optional<Order> &storedOrder() const { return stored_; }
    const char *translationKey() const { return kTranslationKey; }

private:
    std::optional<Order> stored_;
};

// A cancelled order was to be reactivated while another order that is not cancelled holds the
// same unit of the same offer; one unit is not built twice, so nothing was written.
class OrderSourceUnitTakenException : public std::runtime_error {
public:
    static constexpr const char *kTranslationKey = "order_source_unit_taken";
    OrderSourceUnitTakenException() : std::runtime_error("OrderSourceUnitTakenException") {}
    const char *translationKey() const { return kTranslationKey; }
};

// A revision was to be undone while it is not its order's active revision (the order moved on to
// a later one): nothing of the cancellation was written. The message names both numbers.
class OrderRevisionStateError : public std::runtime_error {
public:
    OrderRevisionStateError(qint64 revisionNumber, qint64 activeRevisionNumber)
        : std::runtime_error(QStringLiteral("Cannot revert revision %1 while %2 is active.")
                                 .arg(revisionNumber)
                                 .arg(activeRevisionNumber)
                                 .toStdString())
    {
    }
};

} // namespace features::orders
