/*
 * Builds up to two buttons from options fixed at construction, so a changed date or right needs a
 * new widget. A press starts pick() or clear() as a detached task, which asks the user in a sheet
 * and then awaits the matching callback; storing the date is the callback's work. The busy flag
 * blocks both paths and is raised while a clear runs.
 */
#include "features/features_namespace.h"
#include "features/orders/detail/widgets/order_date_field_actions.h"

#include "common/widgets/app_loading_destructive_secondary_button.h"
#include "common/widgets/app_secondary_button.h"
#include "core/localization/label_translation.h"
#include "core/utils/detached_task.h"
#include "core/utils/while_alive.h"
#include "features/orders/detail/pages/order_action_sheets.h"
#include "features/orders/detail/widgets/order_assembly_date_picker.h"

#include <QCoroFuture>
#include <QVBoxLayout>

namespace features::orders {

OrderDateFieldActions::OrderDateFieldActions(Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
{
    setObjectName(QStringLiteral("orderDateFieldActions"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // With no date, canEdit and canClear both true give the set button alone. With a date and only
    // canClear true, the clear button stands alone.
    const bool offersSet = options_.canEdit;
    const bool offersClear = options_.hasDate && options_.canClear;
    if (offersSet) {
        const QString key = options_.hasDate ? QStringLiteral("order_change_assembly_date_action")
                                             : QStringLiteral("order_set_assembly_date_action");
        set_ = new AppSecondaryButton([this] { DetachedTask::start(pick()); }, LabelTranslation::translate(key),
                                      OrderDetailActionIcons::calendar(), false, true, 44);
        set_->setLabelKey(key);
        set_->setObjectName(QStringLiteral("orderSetAssemblyDateButton"));
        column->addWidget(set_);
    }
    if (offersClear) {
        clear_ = new AppLoadingDestructiveSecondaryButton(
            false, [this] { DetachedTask::start(clear()); },
            LabelTranslation::translate(QStringLiteral("order_clear_assembly_date_action")),
            OrderDetailActionIcons::deleteOrder());
        clear_->setLabelKey(QStringLiteral("order_clear_assembly_date_action"));
        clear_->setExpanded(true);
        clear_->setObjectName(QStringLiteral("orderClearAssemblyDateButton"));
        column->addWidget(clear_);
    }
    // A hidden widget takes no room in its parent's layout, so an empty group leaves no gap.
    if (!offersSet && !offersClear)
        hide();
}

// Either button may be null when it was not offered, hence the checks.
void OrderDateFieldActions::setBusy(bool busy)
{
    busy_ = busy;
    if (clear_)
        clear_->setBusy(busy, QStringLiteral("please_wait"));
    if (set_)
        set_->setEnabled(!busy);
    // This stops the mouse for the whole group but not keys or direct calls, so pick() and clear()
    // also test busy_ themselves.
    setAttribute(Qt::WA_TransparentForMouseEvents, busy);
}

QCoro::Task<void> OrderDateFieldActions::pick()
{
    if (busy_ || !options_.canEdit)
        co_return;
    const QString title = LabelTranslation::translateTitleCase(
        options_.hasDate ? QStringLiteral("order_change_assembly_date_action") : QStringLiteral("order_set_assembly_date_action"));
    QCoro::Task<std::optional<QDate>> asking = showOrderAssemblyDatePicker(this, title, options_.initialDate);
    const std::optional<QDate> chosen = co_await whileAlive(this, std::move(asking));
    if (!chosen || !options_.onPicked)
        co_return;
    // Copied into the frame because the callback may lead to this widget being replaced, which
    // destroys options_ while the callback's coroutine still needs its captures. Nothing after the
    // await touches the widget.
    const auto onPicked = options_.onPicked;
    QCoro::Task<void> setting = onPicked(*chosen);
    co_await std::move(setting);
}

QCoro::Task<void> OrderDateFieldActions::clear()
{
    if (busy_ || !options_.canClear)
        co_return;
    QFuture<bool> asking = showOrderClearAssemblyDateConfirmSheet(this);
    const bool confirmed = co_await whileAlive(this, asking);
    if (!confirmed || !options_.onCleared)
        co_return;
    // Raised only after the confirmation, so a cancelled sheet has no busy state to undo.
    setBusy(true);
    const auto onCleared = options_.onCleared;
    // The order may be redrawn without this widget while the clear runs; the pointer then turns
    // null and the reset is skipped.
    const QPointer<OrderDateFieldActions> self(this);
    std::exception_ptr failure;
    try {
        QCoro::Task<void> clearing = onCleared();
        co_await std::move(clearing);
    } catch (...) {
        // Kept rather than passed on at once, so that the busy state is lifted after a failure as
        // well as a success. The exception then goes on to whoever awaits clear().
        failure = std::current_exception();
    }
    if (self)
        self->setBusy(false);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace features::orders
