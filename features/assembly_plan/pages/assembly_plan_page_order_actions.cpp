/*
 * Shows the actions dialog that fits the user's rights on an order, waits until it closes, and
 * opens the order's detail if the answer asks for it. Someone who may set or clear the assembly
 * date gets the full dialog body, someone who may just open the order gets a short one with open
 * and cancel, and someone with none of these rights gets no dialog. Changes to the date are run
 * inside the full dialog, so what comes back here is merely the answer it closed with. The page
 * can disappear during the wait, which is why it is held through a guarded pointer and tested
 * afterwards.
 */
#include "features/features_namespace.h"
#include "features/assembly_plan/pages/assembly_plan_page_actions.h"

#include "common/widgets/app_primary_button.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/vyrel_dialog_route.h"
#include "core/localization/label_translation.h"
#include "features/assembly_plan/controllers/assembly_plan_controller.h"
#include "features/assembly_plan/pages/order_actions_dialog_body.h"
#include "features/assembly_plan/utils/assembly_plan_policy.h"
#include "features/assembly_plan/widgets/assembly_vyrel_action_button_column.h"
#include "features/assembly_plan/widgets/assembly_vyrel_actions_dialog.h"
#include "features/orders/domain/rules/order_logistics_policy.h"

#include <QCoroFuture>
#include <QPointer>

namespace features::assembly_plan {

using orders::Order;
using orders::OrderLogisticsPolicy;

namespace {

// OrderActionsDialogBody closes with the same text written out as a literal, so the two must be
// changed together.
const QString kOpen = QStringLiteral("open");

// The order is taken by value, so the coroutine keeps its own copy across suspension. The
// controller is a reference and has to outlive the task.
QCoro::Task<void> openDetail(QPointer<QWidget> context, AssemblyPlanController &controller, Order order)
{
    if (!context)
        co_return;
    QCoro::Task<void> opening = controller.openOrderDetail(context, order);
    co_await std::move(opening);
}

} // namespace

QCoro::Task<void> AssemblyPlanPageOrderActions::openOrderActions(QWidget *context, AssemblyPlanController &controller, Order order)
{
    const QPointer<QWidget> guard(context);
    const std::optional<auth::AppUser> user = controller.environment().currentUser();
    OrderActionsDialogBody::Rights rights;
    rights.mayOpen = AssemblyPlanPolicy::canOpenOrderDetail(order, user);
    rights.maySet = OrderLogisticsPolicy::canSetAssemblyDate(order, user);
    rights.mayClear = OrderLogisticsPolicy::canClearAssemblyDate(order, user);
    // Without a right to change the date, the full dialog would have nothing to offer beyond
    // opening.
    if (!rights.maySet && !rights.mayClear) {
        if (rights.mayOpen) {
            QCoro::Task<void> showing = showLinkedOrderDialog(context, controller, order);
            co_await std::move(showing);
        }
        co_return;
    }
    // The builder holds copies of the order and the rights but refers to the controller, which
    // therefore has to live as long as the dialog does.
    QFuture<QVariant> closed = showAssemblyVyrelActionsDialog(
        context, order.customerTitle, [order, rights, &controller, guard](VyrelDialogRoute *route) -> QWidget * {
            return new OrderActionsDialogBody(order, rights, controller, guard, route);
        });
    const QVariant answer = co_await closed;
    // A completed change closes the dialog with true, which reads as "true" here and so ends the
    // flow, just as cancelling does.
    if (!guard || answer.toString() != kOpen)
        co_return;
    QCoro::Task<void> opening = openDetail(guard, controller, order);
    co_await std::move(opening);
}

QCoro::Task<void> AssemblyPlanPageOrderActions::showLinkedOrderDialog(QWidget *context, AssemblyPlanController &controller,
                                                                      Order order)
{
    const QPointer<QWidget> guard(context);
    // Tested here as well, so that a direct call shows no dialog to someone who may not open the
    // order.
    if (!AssemblyPlanPolicy::canOpenOrderDetail(order, controller.environment().currentUser()))
        co_return;
    QFuture<QVariant> closed = showAssemblyVyrelActionsDialog(context, order.customerTitle, [](VyrelDialogRoute *route) -> QWidget * {
        auto *open = new AppPrimaryButton([route] { route->close(kOpen); },
                                          LabelTranslation::translateTitleCase(QStringLiteral("assembly_plan_open_order_action")));
        open->setObjectName(QStringLiteral("assemblyPlanOrderOpen"));
        auto *cancel = new AppSecondaryButton([route] { route->close(); }, LabelTranslation::translateTitleCase(QStringLiteral("cancel")),
                                              std::nullopt, false, true, 44);
        cancel->setObjectName(QStringLiteral("assemblyPlanOrderActionsCancel"));
        return new AssemblyVyrelActionButtonColumn({open, cancel});
    });
    const QVariant answer = co_await closed;
    if (!guard || answer.toString() != kOpen)
        co_return;
    QCoro::Task<void> opening = openDetail(guard, controller, order);
    co_await std::move(opening);
}

} // namespace features::assembly_plan
