/*
 * Builds the pending lookup and the badge sets of chosen orders on top of the virtual reads, so a
 * store gets them without code of its own. The watch is a single read delivered through callbacks,
 * with a shared flag that silences them after a cancel.
 */
#include "features/orders/store/order_revision_repository.h"

namespace features::orders {

QCoro::Task<std::optional<OrderRevision>> OrderRevisionRepository::getPendingRevisionByOrderId(QString orderId)
{
    QCoro::Task<QList<OrderRevision>> reading = getRevisionsByOrderId(std::move(orderId));
    const QList<OrderRevision> revisions = co_await std::move(reading);
    // Walks from the highest number down: with 1 and 3 pending and 2 not, revision 3 is returned.
    for (auto it = revisions.crbegin(); it != revisions.crend(); ++it) {
        if (it->isPending())
            co_return *it;
    }
    co_return std::nullopt;
}

QCoro::Task<OrderRevisionBadgeSets> OrderRevisionRepository::getRevisionBadgeSetsOf(QStringList orderIds)
{
    QCoro::Task<OrderRevisionBadgeSets> reading = getRevisionBadgeSets();
    const OrderRevisionBadgeSets all = co_await std::move(reading);
    const QSet<QString> wanted(orderIds.begin(), orderIds.end());
    co_return OrderRevisionBadgeSets{all.pendingOrderIds & wanted, all.revisedOrderIds & wanted};
}

OrderWatch OrderRevisionRepository::watchRevisionBadgeSetsOf(QStringList orderIds, BadgeSetsCallback onSets, ErrorCallback onError)
{
    auto active = std::make_shared<bool>(true);
    // The lambda captures nothing and takes everything as parameters, because the lambda object is
    // gone after this statement while the coroutine may still be waiting; parameters live in its
    // own frame.
    [](QCoro::Task<OrderRevisionBadgeSets> reading, std::shared_ptr<bool> active, BadgeSetsCallback onSets,
       ErrorCallback onError) -> QCoro::Task<void> {
        std::exception_ptr failure;
        try {
            const OrderRevisionBadgeSets sets = co_await std::move(reading);
            // The flag is tested after the wait, so a cancel made during the read still counts.
            if (*active && onSets)
                onSets(sets);
            co_return;
        } catch (...) {
            failure = std::current_exception();
        }
        if (*active && onError)
            onError(failure, true);
    }(getRevisionBadgeSetsOf(std::move(orderIds)), active, std::move(onSets), std::move(onError));
    return OrderWatch([active] { *active = false; }, active);
}

} // namespace features::orders
