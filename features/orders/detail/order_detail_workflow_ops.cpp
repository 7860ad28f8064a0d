#include "features/orders/detail/order_detail_workflow_ops.h"
#include "features/features_namespace.h"

#include "cloud/back_end_exception.h"
#include "cloud/documents/document_snapshot.h"
#include "core/utils/caught.h"
#include "features/orders/detail/order_detail_controller.h"
#include "features/orders/backend/order_approval_functions.h"
#include "features/orders/domain/order_json.h"
#include "features/orders/domain/orders_errors.h"
#include "features/orders/store/back_end_refusal.h"
#include "features/orders/domain/rules/order_approval_policy.h"
#include "features/orders/domain/rules/order_production_stage_policy.h"
#include "features/orders/domain/rules/order_production_stage_resolver.h"

#include <exception>
#include <memory>

namespace features::orders {

namespace {

// Clears a controller's busy flag on every way out of an operation.
class BusyScope {
public:
    BusyScope(OrderDetailController &controller, void (OrderDetailController::*setter)(bool))
        : controller_(controller)
        , setter_(setter)
    {
        (controller_.*setter_)(true);
    }
    ~BusyScope() { (controller_.*setter_)(false); }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    OrderDetailController &controller_;
    void (OrderDetailController::*setter_)(bool);
};

QString ownerOf(OrderDetailController &controller)
{
    return controller.environment().ownerId(controller.environment().currentUser()).value_or(QString());
}

// The stage progress the screen showed: a stage operation applies to that and to nothing else.
bool sameProgress(const Order &shown, const Order &stored)
{
    return OrderProductionStageResolver::activeRun(shown) == OrderProductionStageResolver::activeRun(stored);
}

// The order as the back end stores it now; none when it is gone.
QCoro::Task<std::optional<Order>> storedOrder(OrderDetailController &controller)
{
    QCoro::Task<core::FirestorePathResolver> scoping = controller.environment().scope();
    const core::FirestorePathResolver paths = co_await std::move(scoping);
    QCoro::Task<cloud::DocumentSnapshot> reading = paths.ordersCollection().doc(controller.order().id).get();
    const cloud::DocumentSnapshot doc = co_await std::move(reading);
    if (!doc.exists())
        co_return std::nullopt;
    co_return OrderJson::fromDocument(doc);
}

} // namespace

QCoro::Task<std::optional<Order>> OrderDetailWorkflowOps::approveOrder(OrderDetailController &controller,
                                                                       std::optional<offers::Offer> offer)
{
    if (controller.isApproving())
        co_return std::nullopt;
    const BusyScope busy(controller, &OrderDetailController::setApproving);
    const std::optional<auth::AppUser> user = controller.environment().currentUser();
    if (!user || !OrderApprovalPolicy::canApproveOrder(controller.order(), *user))
        co_return std::nullopt;
    if (!offer)
        offer = controller.linkedOffer();
    if (!offer)
        offer = co_await controller.resolveSourceOffer();
    if (!offer)
        co_return std::nullopt;

    // The back end takes the number, files the record from the offer as it stores it and stamps
    // its own time, all in one transaction: nothing of an approval is this computer's to say.
    // Named before it is awaited: see rejectOrder().
    QCoro::Task<core::Caught<cloud::MapValue>> calling = core::caught(
        controller.environment().callFunction(OrderApprovalFunctions::kApproveOrder, OrderApprovalFunctions::approveOrderData(controller.order().id)));
    const core::Caught<cloud::MapValue> answer = co_await std::move(calling);
    if (answer.error) {
        if (!isStateRefusal(answer.error))
            std::rethrow_exception(answer.error);
        const QString code = backEndCode(answer.error);
        // The order moved on meanwhile (another approval, a cancellation), or is gone: the screen
        // shows it as stored. An order still there whose offer is gone is simply not approved.
        QCoro::Task<std::optional<Order>> reading = storedOrder(controller);
        const std::optional<Order> stored = co_await std::move(reading);
        if (stored && code == QLatin1String(cloud::codes::kNotFound) && OrderApprovalPolicy::canApproveOrder(*stored, *user))
            co_return std::nullopt;
        if (stored)
            controller.publish(*stored);
        throw OrderStaleStateError(stored);
    }
    const QList<Order> approved = OrderApprovalFunctions::ordersOf(*answer.value);
    if (approved.isEmpty())
        throw cloud::BackEndException(QStringLiteral("functions"), QStringLiteral("internal"), QStringLiteral("The back end answered no order."));
    controller.publish(approved.first());
    co_return approved.first();
}

QCoro::Task<std::optional<Order>> OrderDetailWorkflowOps::rejectOrder(OrderDetailController &controller, QString reason)
{
    const std::optional<auth::AppUser> user = controller.environment().currentUser();
    const QString owner = ownerOf(controller);
    const cloud::Timestamp now = OrderDetailController::now();
    const OrderDetailController::Change change = [owner, now, reason](const Order &order, const auth::AppUser &u) {
        return rejected(order, u, owner, reason, now);
    };
    if (!user || !change(controller.order(), *user))
        co_return std::nullopt;
    // Named before it is awaited and returned: GCC 12 destroys a temporary of a co_await
    // expression (the change copied into the call) a second time, and so a coroutine's
    // parameters when it ends in `co_return co_await`.
    QCoro::Task<Order> changing = controller.changeStoredOrder(change);
    const Order changed = co_await changing;
    co_return changed;
}

QCoro::Task<std::optional<Order>> OrderDetailWorkflowOps::completeProductionStage(OrderDetailController &controller,
                                                                                  std::optional<QString> notes)
{
    if (controller.isProductionBusy())
        co_return std::nullopt;
    const BusyScope busy(controller, &OrderDetailController::setProductionBusy);
    const std::optional<auth::AppUser> user = controller.environment().currentUser();
    const QString owner = ownerOf(controller);
    const cloud::Timestamp now = OrderDetailController::now();
    const Order shown = controller.order();
    if (!user || !stageCompleted(shown, *user, owner, notes, now))
        co_return std::nullopt;
    const OrderDetailController::Change change = [=](const Order &stored, const auth::AppUser &u) -> std::optional<Order> {
        if (!sameProgress(shown, stored))
            return std::nullopt;
        return stageCompleted(stored, u, owner, notes, now);
    };
    // Named before it is awaited and returned: see rejectOrder().
    QCoro::Task<Order> changing = controller.changeStoredOrder(change);
    const Order changed = co_await changing;
    co_return changed;
}

QCoro::Task<std::optional<Order>> OrderDetailWorkflowOps::revertLastProductionStage(OrderDetailController &controller)
{
    if (controller.isProductionBusy())
        co_return std::nullopt;
    const BusyScope busy(controller, &OrderDetailController::setProductionBusy);
    const std::optional<auth::AppUser> user = controller.environment().currentUser();
    const Order shown = controller.order();
    if (!user || !stageReverted(shown, *user))
        co_return std::nullopt;
    const OrderDetailController::Change change = [=](const Order &stored, const auth::AppUser &u) -> std::optional<Order> {
        if (!sameProgress(shown, stored))
            return std::nullopt;
        return stageReverted(stored, u);
    };
    // Named before it is awaited and returned: see rejectOrder().
    QCoro::Task<Order> changing = controller.changeStoredOrder(change);
    const Order changed = co_await changing;
    co_return changed;
}

} // namespace features::orders
