/*
 * Runs the actions of the order detail screen as coroutines: ask the user, wait, check that the
 * screen is still there, then start the operation. Handlers that work through the controller use
 * OrderDetailScreenGuard for that check, while openAccountingDetail and openRevisionFromHistory
 * watch only the widget. Other screens are reached through the callbacks in
 * OrderDetailScreens::current(), and an action whose callback is unset ends quietly.
 */
#include "features/features_namespace.h"
#include "features/orders/detail/pages/order_detail_handlers.h"

#include "core/localization/label_translation.h"
#include "core/startup/app_repository_registry.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/offers/repositories/offer_repository.h"
#include "features/orders/detail/order_detail_controller.h"
#include "features/orders/detail/pages/order_action_sheets.h"
#include "features/orders/detail/pages/order_detail_screens.h"
#include "features/orders/store/financial_record_repository.h"
#include "features/orders/detail/order_detail_lifecycle_ops.h"
#include "features/orders/detail/order_detail_workflow_ops.h"
#include "features/orders/domain/rules/order_production_stage_resolver.h"
#include "features/orders/domain/rules/order_revision_policy.h"
#include "ui/navigation/app_route.h"

#include <QCoroFuture>

namespace features::orders {

// Both pointers are weak, so a guard can stay in a waiting coroutine without keeping the screen or
// the controller alive.
OrderDetailScreenGuard::OrderDetailScreenGuard(QWidget *screen, OrderDetailController &controller)
    : screen_(screen)
    , controller_(&controller)
{
}

// The route is looked up on every call, because it can be popped while its widget still exists. A
// living widget that has no route counts as open.
bool OrderDetailScreenGuard::isOpen() const
{
    if (!screen_ || !controller_)
        return false;
    const AppRoute *route = AppRoute::of(screen_.data());
    return !route || route->isActive();
}

// ---- cancel and reactivate ----------------------------------------------------------------------

QCoro::Task<void> OrderDetailCancelHandler::cancel(QWidget *context, OrderDetailController &controller)
{
    // The guard must exist before the wait. The controller reference may be dangling once the
    // sheet closes, so the code below reaches the controller through the guard, and only after
    // isOpen() has said yes. The other handlers that take a controller follow the same order.
    const OrderDetailScreenGuard guard(context, controller);
    QFuture<bool> asking = showOrderCancelConfirmSheet(context);
    const bool confirmed = co_await asking;
    if (!confirmed || !guard.isOpen())
        co_return;
    QCoro::Task<std::optional<Order>> running = OrderDetailLifecycleOps::cancelOrder(guard.controller());
    co_await std::move(running);
}

QCoro::Task<void> OrderDetailCancelHandler::reactivate(QWidget *context, OrderDetailController &controller)
{
    const OrderDetailScreenGuard guard(context, controller);
    QFuture<bool> asking = showOrderReactivateConfirmSheet(context);
    const bool confirmed = co_await asking;
    if (!confirmed || !guard.isOpen())
        co_return;
    QCoro::Task<std::optional<Order>> running = OrderDetailLifecycleOps::reactivateOrder(guard.controller());
    co_await std::move(running);
}

// ---- hold ---------------------------------------------------------------------------------------

QCoro::Task<void> OrderDetailHoldHandler::setOnHold(QWidget *context, OrderDetailController &controller)
{
    const OrderDetailScreenGuard guard(context, controller);
    QCoro::Task<std::optional<OrderHoldInput>> asking = showOrderHoldSheet(context);
    const std::optional<OrderHoldInput> input = co_await std::move(asking);
    // The sheet's answer is both the confirmation and the data, so no input means that no hold is
    // set.
    if (!input || !guard.isOpen())
        co_return;
    QCoro::Task<std::optional<Order>> running =
        OrderDetailLifecycleOps::setOnHold(guard.controller(), input->notes, input->reason);
    co_await std::move(running);
}

QCoro::Task<void> OrderDetailHoldHandler::clearOnHold(QWidget *context, OrderDetailController &controller)
{
    const OrderDetailScreenGuard guard(context, controller);
    QFuture<bool> asking = showOrderHoldClearConfirmSheet(context);
    const bool confirmed = co_await asking;
    if (!confirmed || !guard.isOpen())
        co_return;
    QCoro::Task<std::optional<Order>> running = OrderDetailLifecycleOps::clearOnHold(guard.controller());
    co_await std::move(running);
}

// ---- approval -----------------------------------------------------------------------------------

QCoro::Task<bool> OrderDetailApprovalHandler::approve(QWidget *context, OrderDetailController &controller)
{
    // Ends before a sheet is shown if an approval is already running. The caller gets the same
    // false for a declined sheet, a closed screen and an approval that returned no order.
    if (controller.isApproving())
        co_return false;
    const OrderDetailScreenGuard guard(context, controller);
    QFuture<bool> asking = showOrderApproveConfirmSheet(context);
    const bool confirmed = co_await asking;
    if (!confirmed || !guard.isOpen())
        co_return false;
    // Read after the sheet has closed, so an offer that loaded while the user was deciding is
    // still passed on. It may be empty.
    const std::optional<offers::Offer> linked = guard.controller().linkedOffer();
    QCoro::Task<std::optional<Order>> running = OrderDetailWorkflowOps::approveOrder(guard.controller(), linked);
    const std::optional<Order> approved = co_await std::move(running);
    co_return approved.has_value();
}

QCoro::Task<void> OrderDetailApprovalHandler::reject(QWidget *context, OrderDetailController &controller)
{
    const OrderDetailScreenGuard guard(context, controller);
    QCoro::Task<std::optional<QString>> asking = showOrderRejectConfirmSheet(context);
    const std::optional<QString> reason = co_await std::move(asking);
    // Only an absent reason stops the rejection. An empty text that is present counts as an answer
    // and is passed on.
    if (!reason || !guard.isOpen())
        co_return;
    QCoro::Task<std::optional<Order>> running = OrderDetailWorkflowOps::rejectOrder(guard.controller(), *reason);
    co_await std::move(running);
}

// ---- production stages --------------------------------------------------------------------------

QCoro::Task<void> OrderDetailProductionHandler::completeNextStage(QWidget *context, OrderDetailController &controller)
{
    if (controller.isProductionBusy())
        co_return;
    const OrderDetailScreenGuard guard(context, controller);
    std::optional<QString> notes;
    // Earlier stages skip this block: nothing is awaited before the operation starts, and notes
    // stays empty. With three stages, the sheet appears when two are completed, but not when one
    // is.
    if (OrderProductionStageResolver::isNextStageLast(controller.order())) {
        const std::optional<QString> label = OrderProductionStageResolver::nextStageLabel(controller.order());
        if (!label)
            co_return;
        QCoro::Task<std::optional<QString>> asking = showOrderProductionCompletionNotesSheet(context, *label);
        std::optional<QString> answered = co_await std::move(asking);
        // Dismissing the sheet gives no value and ends here, while a confirmed empty note goes on.
        if (!answered || !guard.isOpen())
            co_return;
        notes = std::move(answered);
    }
    QCoro::Task<std::optional<Order>> running = OrderDetailWorkflowOps::completeProductionStage(guard.controller(), notes);
    co_await std::move(running);
}

QCoro::Task<void> OrderDetailProductionHandler::revertLastStage(QWidget *context, OrderDetailController &controller)
{
    const QList<OrderProductionStageEntry> &completed = controller.order().completedProductionStages;
    if (completed.isEmpty())
        co_return;
    // The label is copied, so the question does not depend on the list once the coroutine waits
    // and the controller's order may be replaced.
    const QString stage = completed.last().stageLabel;
    const OrderDetailScreenGuard guard(context, controller);
    QFuture<bool> asking = showOrderRevertStageConfirmSheet(context, stage);
    const bool confirmed = co_await asking;
    // A completion may have started while the question was open.
    if (!confirmed || !guard.isOpen() || guard.controller().isProductionBusy())
        co_return;
    QCoro::Task<std::optional<Order>> running = OrderDetailWorkflowOps::revertLastProductionStage(guard.controller());
    co_await std::move(running);
}

// ---- navigation ---------------------------------------------------------------------------------

QCoro::Task<void> OrderDetailNavigationHandler::openLinkedOffer(QWidget *context, offers::Offer offer)
{
    const auto &open = OrderDetailScreens::current().openLinkedOffer;
    if (!open || !context)
        co_return;
    QCoro::Task<void> opening = open(context, std::move(offer));
    co_await std::move(opening);
}

QCoro::Task<bool> OrderDetailNavigationHandler::confirmAndDelete(QWidget *context, OrderDetailController &controller)
{
    const OrderDetailScreenGuard guard(context, controller);
    // The sheet gets a callback so that it can check the screen itself between its questions. The
    // callback refers to the guard in this coroutine's frame, which stays valid because the
    // sheet's task is awaited here.
    QCoro::Task<bool> asking = showOrderDeleteConfirmSheet(context, [&guard] { return guard.isOpen(); });
    const bool confirmed = co_await std::move(asking);
    if (!confirmed || !guard.isOpen())
        co_return false;
    QCoro::Task<bool> deleting = guard.controller().deleteOrder();
    const bool deleted = co_await std::move(deleting);
    co_return deleted;
}

QCoro::Task<void> OrderDetailNavigationHandler::openAccountingDetail(QWidget *context, std::optional<FinancialRecord> record,
                                                                     Order order)
{
    // Taken as a copy, so the callback stays usable after the read below even if the registered
    // screens change meanwhile.
    const auto open = OrderDetailScreens::current().openAccounting;
    if (!open)
        co_return;
    const QPointer<QWidget> guard(context);
    if (!record) {
        QCoro::Task<std::optional<FinancialRecord>> reading =
            AppRepositoryRegistry::financialRecordRepository().getFinancialRecord(order.id, order.activeRevisionNumber);
        record = co_await std::move(reading);
    }
    // Either can be missing after the wait: the read found no record, or the widget was destroyed.
    // A null context from the start is caught here too.
    if (!record || !guard)
        co_return;
    // The order is moved only now, because its id and revision number were needed for the read.
    QCoro::Task<void> opening = open(guard.data(), std::move(order), std::move(*record));
    co_await std::move(opening);
}

QCoro::Task<void> OrderDetailNavigationHandler::openWorkOrderDetail(QWidget *context, Order order)
{
    const auto open = OrderDetailScreens::current().openWorkOrder;
    // Nothing is awaited before the callback runs, so a plain null test is enough and no guard is
    // needed.
    if (!open || !context)
        co_return;
    QCoro::Task<void> opening = open(context, std::move(order));
    co_await std::move(opening);
}

// ---- revisions ----------------------------------------------------------------------------------

QString OrderDetailRevisionHandler::historySubtitle(const OrderRevision &revision)
{
    // A blank offer number counts as missing. Revision 7 then gives "Rev.07" and 12 gives
    // "Rev.12"; two is a minimum width, so 123 stays "Rev.123".
    const QString offerNumber = revision.revisionOfferNumber.value_or(QString()).trimmed();
    const QString first = offerNumber.isEmpty()
        ? QStringLiteral("Rev.") + QStringLiteral("%1").arg(revision.revisionNumber, 2, 10, QLatin1Char('0'))
        : offerNumber;
    // The translation key is built from the stored form of the status, so each status needs an
    // entry under this prefix.
    const QString status = LabelTranslation::translate(QStringLiteral("order_revision_status_")
                                                       + OrderRevisionStatusStorage::storageValue(revision.status));
    return first + QLatin1Char('\n') + status;
}

QCoro::Task<void> OrderDetailRevisionHandler::openPendingRevision(QWidget *context, OrderDetailController &controller,
                                                                  OrderRevision revision,
                                                                  std::function<void(const Order &)> adopt)
{
    // The screens are copied because their callbacks are used after a wait. Both are required at
    // the start, since the choice between them is made only once the offer is known.
    const OrderDetailScreens screens = OrderDetailScreens::current();
    if (!screens.launchSalesOffer || !screens.openRevisionDetail)
        co_return;
    const OrderDetailScreenGuard guard(context, controller);
    std::optional<offers::Offer> offer = controller.linkedOffer();
    // The controller's own offer is preferred; the source offer is resolved only when there is
    // none.
    if (!offer) {
        QCoro::Task<std::optional<offers::Offer>> resolving = controller.resolveSourceOffer();
        offer = co_await std::move(resolving);
    }
    if (!offer || !guard.isOpen())
        co_return;
    // A user who may create the revision's offer goes to the sales offer, and anyone else to the
    // revision detail. The user is read after the wait, so the current one decides.
    if (OrderRevisionPolicy::canCreateRevisionOffer(revision, auth::AuthController::instance().currentUser())) {
        QCoro::Task<void> launching = screens.launchSalesOffer(context, guard.controller().order(), *offer, revision);
        co_await std::move(launching);
        if (!guard.isOpen())
            co_return;
        // The launched screen hands back no order, so adopt is not called on this path; the linked
        // offer is loaded again instead.
        QCoro::Task<void> reloading = guard.controller().loadLinkedOffer();
        co_await std::move(reloading);
        co_return;
    }
    // The last argument is the callback for creating a sales offer. It is empty because users who
    // may create one have already left through the branch above.
    QCoro::Task<std::optional<Order>> showing =
        screens.openRevisionDetail(context, guard.controller().order(), revision, adopt, {});
    const std::optional<Order> closedWith = co_await std::move(showing);
    // The detail screen receives adopt as well, so adopt can be called from there and again here
    // with the order it closed with.
    if (closedWith && guard.isOpen() && adopt)
        adopt(*closedWith);
}

QCoro::Task<void> OrderDetailRevisionHandler::openRevisionFromHistory(QWidget *context, Order order, OrderRevision revision,
                                                                      offers::Offer linkedOffer,
                                                                      std::function<void(const Order &)> adopt)
{
    const OrderDetailScreens screens = OrderDetailScreens::current();
    if (!screens.openRevisionDetail || !context)
        co_return;
    const QPointer<QWidget> guard(context);
    // This callback is optional here: without it the detail screen still opens, but with an empty
    // createSalesOffer.
    auto launch = screens.launchSalesOffer;
    std::function<QCoro::Task<void>()> createSalesOffer;
    if (launch) {
        // The lambda keeps its own copies because it may run long after this point. It must be
        // built before the call below, which moves order and revision away.
        createSalesOffer = [launch, guard, order, linkedOffer, revision]() -> QCoro::Task<void> {
            // The outer lambda returns a task without being a coroutine itself, so it cannot use
            // co_return. The small inner coroutine supplies a task that does nothing when the
            // widget is gone.
            if (!guard)
                return []() -> QCoro::Task<void> { co_return; }();
            return launch(guard.data(), order, linkedOffer, revision);
        };
    }
    QCoro::Task<std::optional<Order>> showing =
        screens.openRevisionDetail(context, std::move(order), std::move(revision), adopt, std::move(createSalesOffer));
    const std::optional<Order> closedWith = co_await std::move(showing);
    // Only the widget is checked before adopting, as no controller is involved on this path.
    if (closedWith && guard && adopt)
        adopt(*closedWith);
}

} // namespace features::orders
