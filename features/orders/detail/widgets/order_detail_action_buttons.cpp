/*
 * Builds the order screen's action controls from a State and a table that maps action ids to
 * callbacks. The constructor walks the layout lists: shortcuts become links, primary ids become
 * full-width buttons, and a non-empty sheet list adds a button that opens the sheet. The sheet
 * runs no action itself: it closes with the chosen id as its route result, and the coroutine that
 * awaited the close looks the id up in a copy of the table and calls it. Busy flags in the State
 * switch single controls to their loading form.
 */
#include "features/features_namespace.h"
#include "features/orders/detail/widgets/order_detail_action_buttons.h"

#include "common/selection/app_shortcut_group.h"
#include "common/selection/app_shortcut_link.h"
#include "common/widgets/app_destructive_secondary_button.h"
#include "common/widgets/app_loading_destructive_secondary_button.h"
#include "common/widgets/app_loading_primary_button.h"
#include "common/widgets/app_loading_secondary_button.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/sheets/app_adaptive_vyrel_sheet.h"
#include "common/widgets/sheets/app_shrink_wrapped_sheet_body.h"
#include "common/widgets/vyrel_text_label.h"
#include "core/localization/label_translation.h"
#include "core/utils/detached_task.h"
#include "features/orders/detail/pages/order_action_sheets.h"
#include "features/orders/revisions/widgets/order_revision_request_button.h"
#include "ui/navigation/app_navigator.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QCoroFuture>
#include <QLabel>
#include <QVBoxLayout>

namespace features::orders {

namespace {

constexpr qreal kMaxHeightRatio = 0.92;

QString translated(const char *key) { return LabelTranslation::translate(QString::fromLatin1(key)); }

// Supplies the suffix of the buttons' object names, so deleteOrder gives "moreAction_delete" in
// the sheet. The switch has no default, which lets a compiler warn when an enumerator is added
// without a name here; a value outside the enum falls through to the empty string.
QString actionName(OrderDetailActionId id)
{
    switch (id) {
    case OrderDetailActionId::viewLinkedOffer: return QStringLiteral("viewLinkedOffer");
    case OrderDetailActionId::workOrder: return QStringLiteral("workOrder");
    case OrderDetailActionId::accounting: return QStringLiteral("accounting");
    case OrderDetailActionId::approve: return QStringLiteral("approve");
    case OrderDetailActionId::openPendingRevision: return QStringLiteral("openPendingRevision");
    case OrderDetailActionId::reactivate: return QStringLiteral("reactivate");
    case OrderDetailActionId::clearHold: return QStringLiteral("clearHold");
    case OrderDetailActionId::requestRevision: return QStringLiteral("requestRevision");
    case OrderDetailActionId::recordAccess: return QStringLiteral("recordAccess");
    case OrderDetailActionId::reject: return QStringLiteral("reject");
    case OrderDetailActionId::setHold: return QStringLiteral("setHold");
    case OrderDetailActionId::cancel: return QStringLiteral("cancel");
    case OrderDetailActionId::deleteOrder: return QStringLiteral("delete");
    }
    return QString();
}

// Content of the sheet. It holds no callbacks from the page: a press only pops the route with an
// action id, or with no value for the cancel button, and showOrderDetailMoreActionsSheet acts on
// that result. The buttons follow the order of the list passed in.
class OrderDetailMoreActionsSheet : public QWidget {
public:
    OrderDetailMoreActionsSheet(const QList<OrderDetailActionId> &actions, bool isDeleting)
    {
        setObjectName(QStringLiteral("orderDetailMoreActionsSheet"));
        const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        QLabel *title = makeVyrelLabel(translated("more_actions_title"),
                                       theme.typography.step(4).withSize(17).withWeight(600));
        title->setObjectName(QStringLiteral("moreActionsTitle"));
        VyrelThemeScope::colorLabel(title, &VyrelColorScheme::foreground);
        column->addWidget(title);
        column->addSpacing(4);
        for (OrderDetailActionId action : actions) {
            // buttonFor returns null for ids that have no place in the sheet, such as approve, so
            // those leave no gap in the column.
            if (QWidget *button = buttonFor(action, isDeleting))
                column->addWidget(button);
        }
        column->addSpacing(4);
        auto *cancel = new AppSecondaryButton([this] { AppNavigator::popRouteOf(this); }, translated("cancel"),
                                              std::nullopt, false, true, 44);
        cancel->setObjectName(QStringLiteral("moreActionsCancel"));
        column->addWidget(cancel);
    }

private:
    // The id travels as a QVariant holding an OrderDetailActionId. The awaiting coroutine tests
    // for exactly that type, so wrapping it as an int or a string here would make each choice look
    // like a dismissal.
    std::function<void()> choose(OrderDetailActionId action)
    {
        return [this, action] { AppNavigator::popRouteOf(this, QVariant::fromValue(action)); };
    }

    QWidget *buttonFor(OrderDetailActionId action, bool isDeleting)
    {
        VyrelButton *button = nullptr;
        switch (action) {
        case OrderDetailActionId::recordAccess:
            button = new AppSecondaryButton(choose(action), translated("record_access_grant_action"),
                                            OrderDetailActionIcons::recordAccess(), false, true, 44);
            break;
        case OrderDetailActionId::reject:
            button = new AppDestructiveSecondaryButton(choose(action), translated("order_reject_action"),
                                                       OrderDetailActionIcons::reject());
            break;
        case OrderDetailActionId::setHold:
            button = new AppDestructiveSecondaryButton(choose(action), translated("order_hold_action"),
                                                       OrderDetailActionIcons::hold());
            break;
        case OrderDetailActionId::cancel:
            button = new AppDestructiveSecondaryButton(choose(action), translated("order_cancel_action"),
                                                       OrderDetailActionIcons::cancel());
            break;
        case OrderDetailActionId::deleteOrder:
            // While a delete is running the button is given an empty callback as well as the
            // loading flag, so a press has no choice to report and a second delete can't start
            // from here.
            button = new AppLoadingDestructiveSecondaryButton(isDeleting, isDeleting ? std::function<void()>() : choose(action),
                                                              translated("order_delete_action"),
                                                              OrderDetailActionIcons::deleteOrder());
            break;
        default:
            return nullptr;
        }
        // Reached only with a button set, since the default case has already returned. A new case
        // must assign button before its break, or this line dereferences null.
        button->setExpanded(true);
        button->setObjectName(QStringLiteral("moreAction_") + actionName(action));
        return button;
    }
};

// Shows the sheet and returns a future for its route result. The builder lambda keeps its own
// copies of the list and the flag, because actions is only a reference to the caller's list and
// the builder must not depend on how long that lives.
QFuture<QVariant> openSheet(QWidget *context, const QList<OrderDetailActionId> &actions, bool isDeleting)
{
    return AppAdaptiveVyrelSheet::show(context, [actions, isDeleting](QWidget *sheetContext) -> QWidget * {
        auto *body = new OrderDetailMoreActionsSheet(actions, isDeleting);
        const QWidget *window = sheetContext ? sheetContext->window() : nullptr;
        AppShrinkWrappedSheetBodyOptions wrap;
        // Caps the body relative to the window that hosts the sheet: for a window 800 high, 800 *
        // 0.92 - 32 = 704. Without a window, or before it has a height, the option keeps its
        // default, as the formula would give a negative limit for height 0.
        if (window && window->height() > 0)
            wrap.maxHeight = window->height() * kMaxHeightRatio - 32;
        wrap.scrollObjectName = QStringLiteral("orderMoreActionsScroll");
        wrap.topAligned = AppAdaptiveVyrelSheet::isSideSheet(sheetContext);
        return appShrinkWrappedSheetBody(body, wrap);
    });
}

} // namespace

// All parameters are taken by value so that the coroutine frame owns them while it is suspended;
// references could dangle by the time the sheet closes. context is used only before the co_await,
// so the widget that opened the sheet may be replaced while it is up and the chosen action still
// runs from the copied table.
QCoro::Task<void> showOrderDetailMoreActionsSheet(QList<OrderDetailActionId> sheetActions, QWidget *context,
                                                  bool isDeleting,
                                                  QHash<OrderDetailActionId, std::function<void()>> actions)
{
    QFuture<QVariant> closed = openSheet(context, sheetActions, isDeleting);
    const QVariant chosen = co_await closed;
    // The cancel button closes the route without a value, and such a result ends here. Without the
    // type test, value() would return a default-constructed id, which could match an entry in the
    // table and run an action nobody chose.
    if (chosen.metaType() != QMetaType::fromType<OrderDetailActionId>())
        co_return;
    const auto found = actions.constFind(chosen.value<OrderDetailActionId>());
    // An id that is missing from the table and an id with an empty std::function both end quietly;
    // calling an empty one would throw std::bad_function_call.
    if (found != actions.constEnd() && *found)
        (*found)();
}

// Everything is laid out once, from state_ and actions_ as they were moved in, and no method
// updates the controls afterwards. The code below reads state_, not the moved-from parameter.
// Shortcuts come first, then the primary buttons, then the button for the sheet.
OrderDetailActionButtons::OrderDetailActionButtons(State state, QHash<OrderDetailActionId, std::function<void()>> actions,
                                                   QWidget *parent)
    : QWidget(parent)
    , state_(std::move(state))
    , actions_(std::move(actions))
{
    setObjectName(QStringLiteral("orderDetailActionButtons"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(12);
    const OrderDetailActionLayout &layout = state_.layout;
    // An explicit hide keeps the widget hidden when its parent is shown, so the 12 pixel top
    // margin takes no room on a screen without actions.
    if (layout.isEmpty())
        hide();
    if (!layout.shortcuts.isEmpty()) {
        QList<QWidget *> links;
        for (OrderDetailActionId id : layout.shortcuts)
            links << shortcut(id);
        auto *group = new AppShortcutGroup(links, true);
        group->setObjectName(QStringLiteral("orderDetailShortcuts"));
        column->addWidget(group);
    }
    for (OrderDetailActionId id : layout.primary) {
        if (QWidget *button = primary(id))
            column->addWidget(button);
    }
    if (layout.hasSheet()) {
        auto *more = new AppSecondaryButton([this] { openMoreActions(); }, translated("more_actions_action"), std::nullopt,
                                            false, true, 44);
        more->setObjectName(QStringLiteral("moreActionsButton"));
        column->addWidget(more);
    }
}

// Wraps the callback of an id so that the result can always be called: value() yields an empty
// std::function for an unknown id, and the wrapper then does nothing. The callback is captured by
// copy, so the control doesn't reach back into actions_ when pressed.
std::function<void()> OrderDetailActionButtons::action(OrderDetailActionId id) const
{
    const auto callback = actions_.value(id);
    return [callback] {
        if (callback)
            callback();
    };
}

QWidget *OrderDetailActionButtons::shortcut(OrderDetailActionId id)
{
    AppShortcutLink *link = nullptr;
    const Order &order = state_.order;
    // Fills the {number} placeholder in both document labels. QString::number adds no group
    // separators, so 10423 stays "10423"; an order without a number shows "-".
    const QString number = order.workOrderNumber ? QString::number(*order.workOrderNumber) : QStringLiteral("-");
    switch (id) {
    case OrderDetailActionId::viewLinkedOffer:
        link = new AppShortcutLink(OrderDetailActionIcons::linkedOffer(), translated("order_view_linked_offer"), action(id));
        break;
    case OrderDetailActionId::workOrder:
        link = new AppShortcutLink(OrderDetailActionIcons::workOrder(),
                                   translated("order_work_order_pdf_action").replace(QStringLiteral("{number}"), number),
                                   state_.isOpeningWorkOrder ? std::function<void()>() : action(id),
                                   state_.isOpeningWorkOrder);
        break;
    case OrderDetailActionId::accounting:
        link = new AppShortcutLink(OrderDetailActionIcons::accounting(),
                                   translated("order_accounting_detail_action").replace(QStringLiteral("{number}"), number),
                                   state_.isOpeningAccounting ? std::function<void()>() : action(id),
                                   state_.isOpeningAccounting);
        break;
    default:
        return nullptr;
    }
    link->setObjectName(QStringLiteral("orderShortcut_") + actionName(id));
    return link;
}

// Maps an id to its button, or to null for ids that aren't primary, which the constructor skips.
// Only approve and the two revision actions take a loading flag; reactivate and clearHold are
// plain buttons.
QWidget *OrderDetailActionButtons::primary(OrderDetailActionId id)
{
    VyrelButton *button = nullptr;
    switch (id) {
    case OrderDetailActionId::approve:
        button = new AppLoadingPrimaryButton(state_.isApproving, action(id), translated("order_approve_action"),
                                             OrderDetailActionIcons::approve());
        break;
    case OrderDetailActionId::openPendingRevision: {
        // The same id carries two labels: a pending revision in status pendingOffer asks to create
        // the offer, while another status, or no revision at all, reads as opening the pending
        // one. The callback is the same in both cases.
        const bool pendingOffer =
            state_.pendingRevision && state_.pendingRevision->status == OrderRevisionStatus::pendingOffer;
        button = new AppLoadingPrimaryButton(state_.isStartingRevision, action(id),
                                             translated(pendingOffer ? "order_revision_create_offer_action"
                                                                     : "order_revision_open_pending"),
                                             OrderDetailActionIcons::pendingRevision());
        break;
    }
    case OrderDetailActionId::reactivate:
        button = new AppPrimaryButton(action(id), translated("order_reactivate_action"), OrderDetailActionIcons::reactivate());
        break;
    case OrderDetailActionId::clearHold:
        button = new AppPrimaryButton(action(id), translated("order_hold_clear_action"), OrderDetailActionIcons::clearHold());
        break;
    case OrderDetailActionId::requestRevision:
        button = new OrderRevisionRequestButton(state_.isStartingRevision, action(id));
        break;
    default:
        return nullptr;
    }
    button->setExpanded(true);
    button->setObjectName(QStringLiteral("orderPrimary_") + actionName(id));
    return button;
}

// Public, so it can be called without the button being there; the guard keeps an empty sheet from
// opening. The task is started detached, so this returns while the sheet is still up, and it is
// handed copies of the list and the callbacks.
void OrderDetailActionButtons::openMoreActions()
{
    if (!state_.layout.hasSheet())
        return;
    DetachedTask::start(showOrderDetailMoreActionsSheet(state_.layout.sheet, this, state_.isDeleting, actions_));
}

} // namespace features::orders
