/*
 * Builds the buttons that the rights and the order's present date allow, and runs the change
 * behind each. The date and days buttons first ask through a picker, while clearing goes straight
 * to the write. All three end in runChange, which blocks the body, waits for the write through
 * AssemblyPlanWriteGuard and closes the route on success. Opening the order is not done here: the
 * route closes with "open" and the caller acts on it. Since the dialog may be destroyed during any
 * wait, members are touched afterwards only through a guarded pointer.
 */
#include "features/features_namespace.h"
#include "features/assembly_plan/pages/order_actions_dialog_body.h"

#include "common/widgets/app_destructive_secondary_button.h"
#include "common/widgets/app_primary_button.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/vyrel_dialog_route.h"
#include "core/localization/label_translation.h"
#include "core/utils/detached_task.h"
#include "features/assembly_plan/controllers/assembly_plan_controller.h"
#include "features/assembly_plan/pages/assembly_plan_write_guard.h"
#include "features/assembly_plan/services/assembly_plan_placement_ops.h"
#include "features/assembly_plan/services/assembly_plan_reservation_ops.h"
#include "features/assembly_plan/widgets/assembly_plan_occupancy_picker.h"
#include "features/assembly_plan/widgets/assembly_vyrel_action_button_column.h"
#include "features/assembly_plan/widgets/assembly_vyrel_date_picker.h"
#include "features/orders/domain/rules/assembly_plan_date_codec.h"
#include "features/orders/domain/rules/order_assembly_occupancy.h"

#include <QVBoxLayout>

namespace features::assembly_plan {

using orders::AssemblyPlanDateCodec;
using orders::Order;
using orders::OrderAssemblyOccupancy;

namespace {

AppSecondaryButton *secondary(const QString &text, const QString &objectName, std::function<void()> onPressed)
{
    auto *button = new AppSecondaryButton(std::move(onPressed), text, std::nullopt, false, true, 44);
    button->setObjectName(objectName);
    return button;
}

} // namespace

// Used for the button and again as the picker's title, so both name the same action.
QString OrderActionsDialogBody::dateActionKey(const Order &order)
{
    return order.plannedAssemblyDate ? QStringLiteral("order_change_assembly_date_action")
                                     : QStringLiteral("order_set_assembly_date_action");
}

QString OrderActionsDialogBody::daysActionKey(const Order &order)
{
    return OrderAssemblyOccupancy::isMultiDay(order) ? QStringLiteral("assembly_plan_edit_assembly_days_action")
                                                     : QStringLiteral("assembly_plan_spread_across_days_action");
}

OrderActionsDialogBody::OrderActionsDialogBody(Order order, Rights rights, AssemblyPlanController &controller,
                                               QWidget *pageContext, VyrelDialogRoute *route, QWidget *parent)
    : QWidget(parent)
    , order_(std::move(order))
    , rights_(rights)
    , controller_(controller)
    , pageContext_(pageContext)
    , route_(route)
{
    setObjectName(QStringLiteral("assemblyPlanOrderActions"));
    // Spreading and clearing need a date to work on. With all rights, an order without a date
    // shows three buttons (open, set date, cancel) and one with a date shows five.
    const bool hasDate = order_.plannedAssemblyDate.has_value();
    QList<QWidget *> buttons;
    if (rights_.mayOpen) {
        auto *open = new AppPrimaryButton(
            [this] {
                // Closing now would take the dialog away from under a running write, and its
                // result could no longer close or re-enable it.
                if (busy_)
                    return;
                // The detail opens over the page once the dialog has gone.
                route_->close(QStringLiteral("open"));
            },
            LabelTranslation::translateTitleCase(QStringLiteral("assembly_plan_open_order_action")));
        open->setObjectName(QStringLiteral("assemblyPlanOrderOpen"));
        buttons << open;
    }
    if (rights_.maySet) {
        // A button callback cannot await, so the coroutine is started detached. Its own check of
        // busy_ turns away a second start during a write.
        buttons << secondary(LabelTranslation::translate(dateActionKey(order_)), QStringLiteral("assemblyPlanOrderDate"),
                             [this] { DetachedTask::start(pickDate()); });
        if (hasDate)
            buttons << secondary(LabelTranslation::translateTitleCase(daysActionKey(order_)), QStringLiteral("assemblyPlanOrderDays"),
                                 [this] { DetachedTask::start(spreadAcrossDays()); });
    }
    if (rights_.mayClear && hasDate) {
        auto *clear = new AppDestructiveSecondaryButton(
            [this] { DetachedTask::start(clearDate()); },
            LabelTranslation::translate(QStringLiteral("order_clear_assembly_date_action")));
        clear->setObjectName(QStringLiteral("assemblyPlanOrderClear"));
        buttons << clear;
    }
    buttons << secondary(LabelTranslation::translateTitleCase(QStringLiteral("cancel")), QStringLiteral("assemblyPlanOrderActionsCancel"),
                         [this] {
                             if (!busy_)
                                 route_->close();
                         });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new AssemblyVyrelActionButtonColumn(buttons));
}

// The flag is what the button callbacks and coroutines test; the two widget settings keep mouse
// and keyboard input from reaching the buttons at all.
void OrderActionsDialogBody::setBusy(bool busy)
{
    busy_ = busy;
    setAttribute(Qt::WA_TransparentForMouseEvents, busy);
    setEnabled(!busy);
}

// Every change goes through here. The result has three cases: none means the write failed and the
// guard has already told the user, false means it was refused, and true means it was done. The
// first two unlock the body for another try, and only the last closes the dialog.
QCoro::Task<void> OrderActionsDialogBody::runChange(QCoro::Task<bool> change)
{
    const QPointer<OrderActionsDialogBody> self(this);
    setBusy(true);
    // A failure message is placed over the page, or over this dialog if the page is already gone.
    QCoro::Task<std::optional<bool>> writing = AssemblyPlanWriteGuard::run(pageContext_ ? pageContext_.data() : this, std::move(change));
    const std::optional<bool> done = co_await std::move(writing);
    // The write runs on to its end even if the dialog was destroyed meanwhile; there is then
    // nothing left to unlock or close.
    if (!self)
        co_return;
    self->setBusy(false);
    if (done && *done)
        self->route_->close(true);
}

QCoro::Task<void> OrderActionsDialogBody::pickDate()
{
    if (busy_)
        co_return;
    const QPointer<OrderActionsDialogBody> self(this);
    // An order without a planned date starts the picker at the current UTC time.
    const QDateTime initial = order_.plannedAssemblyDate ? order_.plannedAssemblyDate->toDateTime() : QDateTime::currentDateTimeUtc();
    QCoro::Task<std::optional<QDate>> asking =
        showAssemblyVyrelDatePicker(this, initial, LabelTranslation::translateTitleCase(dateActionKey(order_)));
    const std::optional<QDate> day = co_await std::move(asking);
    // The dialog is tested before its members are used again. No chosen day means no write, and
    // the dialog stays as it was.
    if (!self || !day)
        co_return;
    QCoro::Task<void> changing = self->runChange(
        AssemblyPlanPlacementOps::moveOrderToDate(self->controller_, self->order_, AssemblyPlanDateCodec::dateKeyFromCalendarDate(*day)));
    co_await std::move(changing);
}

QCoro::Task<void> OrderActionsDialogBody::spreadAcrossDays()
{
    if (busy_)
        co_return;
    // The picker starts from the days the order occupies now; an order that occupies none ends
    // here without a question.
    const QStringList current = OrderAssemblyOccupancy::dateKeys(order_);
    if (current.isEmpty())
        co_return;
    const QPointer<OrderActionsDialogBody> self(this);
    QCoro::Task<std::optional<QStringList>> asking =
        showAssemblyPlanOccupancyPicker(this, current, LabelTranslation::translateTitleCase(daysActionKey(order_)));
    const std::optional<QStringList> keys = co_await std::move(asking);
    // As in pickDate, a vanished dialog or an abandoned picker changes nothing.
    if (!self || !keys)
        co_return;
    QCoro::Task<void> changing = self->runChange(AssemblyPlanPlacementOps::setOrderAssemblyOccupancy(self->controller_, self->order_, *keys));
    co_await std::move(changing);
}

QCoro::Task<void> OrderActionsDialogBody::clearDate()
{
    // Tested before the write is created, so a repeated press cannot send a second clearing.
    if (busy_)
        co_return;
    QCoro::Task<void> changing = runChange(AssemblyPlanReservationOps::clearOrderAssemblyDate(controller_, order_));
    co_await std::move(changing);
}

} // namespace features::assembly_plan
