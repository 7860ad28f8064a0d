/*
 * Runs the dialogs behind the plan's reservations as coroutines. Creating, editing and linking
 * share one path: load the orders on offer, ask the user, then write through
 * AssemblyPlanWriteGuard. The actions dialog comes before editing, linking and deleting, and
 * passes the choice on as an int. The context widget can die during any wait, so each flow holds
 * it in a QPointer and checks it before opening the next sheet or starting the write. The
 * controller is passed by reference or plain pointer and must outlive the flow.
 */
#include "features/features_namespace.h"
#include "features/assembly_plan/pages/assembly_plan_page_actions.h"

#include "common/widgets/app_destructive_secondary_button.h"
#include "common/widgets/app_primary_button.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/vyrel_dialog_route.h"
#include "core/localization/label_translation.h"
#include "core/utils/detached_task.h"
#include "features/assembly_plan/controllers/assembly_plan_controller.h"
#include "features/assembly_plan/pages/assembly_plan_write_guard.h"
#include "features/assembly_plan/services/assembly_plan_reservation_ops.h"
#include "features/assembly_plan/utils/assembly_plan_policy.h"
#include "features/assembly_plan/widgets/assembly_plan_link_order_sheet.h"
#include "features/assembly_plan/widgets/assembly_plan_reservation_form.h"
#include "features/assembly_plan/widgets/assembly_vyrel_action_button_column.h"
#include "features/assembly_plan/widgets/assembly_vyrel_actions_dialog.h"

#include <QCoroFuture>
#include <QPointer>

namespace features::assembly_plan {

using orders::Order;

namespace {

// Starts at 1 so that 0, which an empty QVariant converts to, names no action.
enum class ReservationAction { link = 1, edit, remove };

AppIconData deleteIcon() { return AppIconData::duziva(0xE872); }

// Runs detached, after the flow that started it may have ended, so it takes its own copy of the id
// and a guarded pointer to the context.
QCoro::Task<void> deleteWithoutWaiting(QPointer<QWidget> context, AssemblyPlanController *controller, QString reservationId)
{
    QCoro::Task<std::optional<bool>> deleting = AssemblyPlanWriteGuard::run(context, AssemblyPlanReservationOps::deleteReservation(*controller, reservationId));
    co_await std::move(deleting);
}

} // namespace

// The day is taken by value because the coroutine still needs it after its waits, when the
// caller's string may be gone.
QCoro::Task<void> AssemblyPlanPageActions::createReservation(QWidget *context, AssemblyPlanController &controller, QString dateKey)
{
    const QPointer<QWidget> guard(context);
    QCoro::Task<QList<Order>> loading = AssemblyPlanReservationOps::loadLinkableOrders(controller);
    const QList<Order> offered = co_await std::move(loading);
    // The page may have been closed while the orders were loading; the form needs a living widget
    // to open over.
    if (!guard)
        co_return;
    QCoro::Task<std::optional<AssemblyPlanReservationFormResult>> asking = showAssemblyPlanReservationForm(guard, offered);
    const std::optional<AssemblyPlanReservationFormResult> result = co_await std::move(asking);
    // An empty result means the form gave no answer, so nothing is written.
    if (!guard || !result)
        co_return;
    AssemblyReservationFormInput form;
    form.customerName = result->customerName;
    form.dateKey = dateKey;
    form.note = result->note;
    form.tankInfoText = result->tankInfoText;
    form.type = result->reservationType;
    // The chosen order is passed on only when the entry is an assignment; for a placeholder or a
    // day block the field stays at its default, whatever the form returned.
    if (result->isAssignment)
        form.selectedOrderId = result->selectedOrderId;
    QCoro::Task<std::optional<bool>> saving = AssemblyPlanWriteGuard::run(guard, AssemblyPlanReservationOps::persistReservationForm(controller, form));
    co_await std::move(saving);
}

// The reservation is a copy, so a redraw of the plan while the dialog is open cannot pull it away.
// The choice therefore acts on the reservation as it was at the tap.
QCoro::Task<void> AssemblyPlanPageActions::openReservationActions(bool mayWrite, QWidget *context, AssemblyPlanController &controller,
                                                                  AssemblyReservation reservation)
{
    const QPointer<QWidget> guard(context);
    // This comes before the rights check, so a user without write rights still reaches the linked
    // order's dialog. A reservation whose order is not found goes on to its own actions below.
    if (const std::optional<Order> linked = AssemblyPlanReservationOps::orderById(controller, reservation.orderId)) {
        QCoro::Task<void> showing = AssemblyPlanPageOrderActions::showLinkedOrderDialog(context, controller, *linked);
        co_await std::move(showing);
        co_return;
    }
    // The caller's flag was taken when the tile was drawn; the rights that count are those of now.
    if (!mayWrite || !AssemblyPlanPolicy::canWriteReservations(controller.environment().currentUser()))
        co_return;
    // Only a placeholder can be linked to an order: it gets link, edit, delete and cancel, while a
    // day block gets the last three.
    const bool isPlaceholder = reservation.type == AssemblyReservationType::placeholder;
    QFuture<QVariant> closed = showAssemblyVyrelActionsDialog(
        context, LabelTranslation::translateTitleCase(QStringLiteral("assembly_plan_reservation_actions_title")),
        [isPlaceholder](VyrelDialogRoute *route) -> QWidget * {
            QList<QWidget *> buttons;
            if (isPlaceholder) {
                auto *link = new AppPrimaryButton([route] { route->close(int(ReservationAction::link)); },
                                                  LabelTranslation::translateTitleCase(QStringLiteral("assembly_plan_link_order_action")));
                link->setObjectName(QStringLiteral("assemblyPlanReservationLink"));
                buttons << link;
            }
            auto *edit = new AppSecondaryButton([route] { route->close(int(ReservationAction::edit)); },
                                                LabelTranslation::translateTitleCase(QStringLiteral("assembly_plan_edit_action")),
                                                std::nullopt, false, true, 44);
            edit->setObjectName(QStringLiteral("assemblyPlanReservationEdit"));
            auto *remove = new AppDestructiveSecondaryButton(
                [route] { route->close(int(ReservationAction::remove)); },
                LabelTranslation::translateTitleCase(QStringLiteral("assembly_plan_delete_action")), deleteIcon());
            remove->setObjectName(QStringLiteral("assemblyPlanReservationDelete"));
            // Closes without a value, so the type check after the wait tells cancelling apart from
            // an action.
            auto *cancel = new AppSecondaryButton([route] { route->close(); },
                                                  LabelTranslation::translateTitleCase(QStringLiteral("cancel")), std::nullopt,
                                                  false, true, 44);
            cancel->setObjectName(QStringLiteral("assemblyPlanReservationActionsCancel"));
            buttons << edit << remove << cancel;
            return new AssemblyVyrelActionButtonColumn(buttons);
        });
    const QVariant chosen = co_await closed;
    // Only the action buttons close with an int. Any other result ends the flow here, before the
    // cast to ReservationAction.
    if (!guard || chosen.metaType() != QMetaType::fromType<int>())
        co_return;
    switch (ReservationAction(chosen.toInt())) {
    case ReservationAction::link: {
        // Waits for the chosen flow, so this one completes only when linking has ended; editing
        // works the same way, deleting does not.
        QCoro::Task<void> linking = linkOrder(guard, controller, reservation);
        co_await std::move(linking);
        break;
    }
    case ReservationAction::edit: {
        QCoro::Task<void> editing = editReservation(guard, controller, reservation);
        co_await std::move(editing);
        break;
    }
    case ReservationAction::remove:
        // Deleting asks nothing and nobody waits for it; a failure still tells that it was not done.
        DetachedTask::start(deleteWithoutWaiting(guard, &controller, reservation.id));
        break;
    }
}

QCoro::Task<void> AssemblyPlanPageActions::editReservation(QWidget *context, AssemblyPlanController &controller,
                                                           AssemblyReservation reservation)
{
    const QPointer<QWidget> guard(context);
    // Passes the reservation along, unlike creating and linking, so that the list of orders is
    // loaded with this reservation in view.
    QCoro::Task<QList<Order>> loading = AssemblyPlanReservationOps::loadLinkableOrders(controller, reservation);
    const QList<Order> offered = co_await std::move(loading);
    if (!guard)
        co_return;
    QCoro::Task<std::optional<AssemblyPlanReservationFormResult>> asking =
        showAssemblyPlanReservationForm(guard, offered, reservation);
    const std::optional<AssemblyPlanReservationFormResult> result = co_await std::move(asking);
    if (!guard || !result)
        co_return;
    // The reservation keeps its own day: the form never moves it.
    AssemblyReservationFormInput form;
    form.customerName = result->customerName;
    form.dateKey = reservation.reservationDate;
    form.note = result->note;
    form.tankInfoText = result->tankInfoText;
    // The type comes from the form, so an edit can turn a placeholder into a day block or back.
    // The form's assignment fields are not read here.
    form.type = result->reservationType;
    // Tells the save which reservation is being edited; createReservation() leaves this field
    // unset.
    form.existingReservation = reservation;
    QCoro::Task<std::optional<bool>> saving = AssemblyPlanWriteGuard::run(guard, AssemblyPlanReservationOps::persistReservationForm(controller, form));
    co_await std::move(saving);
}

// Reached from the actions dialog for placeholders only. Closing the sheet without choosing an
// order leaves the reservation as it was.
QCoro::Task<void> AssemblyPlanPageActions::linkOrder(QWidget *context, AssemblyPlanController &controller,
                                                     AssemblyReservation reservation)
{
    const QPointer<QWidget> guard(context);
    QCoro::Task<QList<Order>> loading = AssemblyPlanReservationOps::loadLinkableOrders(controller);
    const QList<Order> offered = co_await std::move(loading);
    if (!guard)
        co_return;
    QCoro::Task<std::optional<Order>> asking = showAssemblyPlanLinkOrderSheet(guard, offered);
    const std::optional<Order> chosen = co_await std::move(asking);
    if (!guard || !chosen)
        co_return;
    // The order and the reservation go into a single operation under one guard, so the user gets
    // one answer if linking fails.
    QCoro::Task<std::optional<bool>> linking =
        AssemblyPlanWriteGuard::run(guard, AssemblyPlanReservationOps::linkOrderToReservation(controller, *chosen, reservation));
    co_await std::move(linking);
}

} // namespace features::assembly_plan
