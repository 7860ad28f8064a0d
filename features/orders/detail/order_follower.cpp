/*
 * Keeps up to three repository watches open for one order and passes their deliveries on as
 * signals. start() opens them once, and a delivered order goes through setOrder() before
 * orderChanged is emitted, so order() already holds the new state when a slot runs. When that
 * order carries another active revision number, watchRecord() replaces the record watch with one
 * on the new revision.
 */
#include "features/orders/detail/order_follower.h"
#include "features/features_namespace.h"

#include "core/startup/app_repository_registry.h"
#include "core/utils/error_description.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/orders/store/financial_record_repository.h"
#include "features/orders/store/order_repository.h"
#include "features/orders/store/order_revision_repository.h"
#include "features/orders/domain/rules/financial_record_visibility_policy.h"

#include <QDebug>
#include <QPointer>

namespace features::orders {

namespace {

std::optional<auth::AppUser> viewer()
{
    return auth::AuthController::instance().currentUser();
}

// A watch that ended keeps what the screen shows; the next opening starts it again.
OrderRepository::ErrorCallback logEnd(const char *what)
{
    return [what](std::exception_ptr error, bool ended) {
        if (ended)
            qDebug().noquote() << QString::fromLatin1(what) + describeError(error);
    };
}

} // namespace

OrderFollower::OrderFollower(Order order, Parts parts, QObject *parent)
    : QObject(parent)
    , order_(std::move(order))
    , parts_(parts)
{
}

OrderFollower::~OrderFollower()
{
    // The QPointer in the callbacks turns null only in the QObject base destructor, after these
    // members are gone, so the watches are cancelled first, while the object is still whole.
    orderWatch_.cancel();
    revisionsWatch_.cancel();
    recordWatch_.cancel();
}

void OrderFollower::start()
{
    if (started_)
        return;
    started_ = true;
    const QPointer<OrderFollower> self(this);
    if (parts_.testFlag(Part::order)) {
        orderWatch_ = AppRepositoryRegistry::orderRepository().watchOrder(
            order_.id, viewer(),
            [self](const std::optional<Order> &order) {
                if (!self)
                    return;
                // None leaves order_ at the last known order; the signal alone reports the loss.
                if (order)
                    self->setOrder(*order);
                Q_EMIT self->orderChanged(order);
            },
            logEnd("Order watch ended: "));
    }
    if (parts_.testFlag(Part::revisions)) {
        revisionsWatch_ = AppRepositoryRegistry::orderRevisionRepository().watchRevisionsOfOrder(
            order_.id,
            [self](const QList<OrderRevision> &revisions) {
                if (self)
                    Q_EMIT self->revisionsChanged(revisions);
            },
            logEnd("Order revisions watch ended: "));
    }
    watchRecord();
}

void OrderFollower::setOrder(const Order &order)
{
    // Compared before order_ is overwritten, since afterwards both numbers would be equal and the
    // record watch would never move.
    const bool revisionMoved = order.activeRevisionNumber != order_.activeRevisionNumber;
    order_ = order;
    if (started_ && revisionMoved)
        watchRecord();
}

void OrderFollower::watchRecord()
{
    if (!parts_.testFlag(Part::record))
        return;
    recordWatch_.cancel();
    recordWatch_ = OrderWatch();
    // Cleared before the right is checked, so a user who may not read the record leaves no
    // revision to match. If the order moves from revision 1 to 2, a late delivery for 1 finds 2
    // here and is dropped.
    recordRevision_.reset();
    if (!FinancialRecordVisibilityPolicy::canViewFinancialRecordForOrder(order_, viewer()))
        return;
    recordRevision_ = order_.activeRevisionNumber;
    const QPointer<OrderFollower> self(this);
    const qint64 revision = order_.activeRevisionNumber;
    recordWatch_ = AppRepositoryRegistry::financialRecordRepository().watchFinancialRecord(
        order_.id, revision,
        [self, revision](const std::optional<FinancialRecord> &record) {
            // A delivery of a record the order has moved away from is stale.
            if (self && self->recordRevision_ == revision)
                Q_EMIT self->recordChanged(record);
        },
        logEnd("Financial record watch ended: "));
}

} // namespace features::orders
