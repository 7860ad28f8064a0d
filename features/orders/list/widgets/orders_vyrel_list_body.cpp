/*
 * Shows the orders as one of several stacked pages: a skeleton while loading, the list of cards,
 * or an empty page. setState() takes a whole snapshot, picks the page and turns each shown order
 * into an OrdersListRow, from which the list's builder makes a card. shown_ records the current
 * page and must change along with the stack, because loading more orders and redrawing the empty
 * page after a theme change both depend on it.
 */
#include "features/orders/list/widgets/orders_vyrel_list_body.h"

#include "common/lists/list_end_watcher.h"
#include "common/lists/app_refresh_indicator.h"
#include "common/lists/app_vyrel_animated_item_list.h"
#include "common/lists/app_vyrel_list_empty_state.h"
#include "common/lists/app_vyrel_list_skeleton.h"
#include "common/lists/app_vyrel_scroll_to_top_overlay.h"
#include "core/utils/detached_task.h"
#include "features/orders/list/orders_list_controller.h"
#include "features/orders/detail/order_actor_display_name.h"
#include "features/orders/list/widgets/order_vyrel_list_card.h"
#include "ui/glass/app_view_insets.h"
#include "ui/shell/app_scroll_notifier.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace features::orders {

namespace {

constexpr char32_t kOrdersEmptyGlyph = 0xE375;  // the orders tab's clipboard: a work order
constexpr char32_t kOrdersSearchGlyph = 0xE3C7; // search
constexpr int kOrdersTopGap = 4;

// A free function that captures no widget, shared by the pull-to-refresh indicator and the empty
// page.
QCoro::Task<> refreshOrdersList()
{
    QCoro::Task<void> refresh = OrdersListController::instance().refreshOrders();
    co_await std::move(refresh);
}

} // namespace

// What one card is drawn from: a card is rebuilt exactly when something it shows changed.
struct OrdersListRow {
    Order order;
    QString languageCode;
    bool hasPendingRevision = false;
    // Kept as a flag, not as the whole set of revised ids, so a revision of another order leaves
    // this row equal.
    bool isRevised = false;
    bool showCreator = false;
    QString creatorName;
    // The firm's users have not arrived yet: the name is not known, not unknown.
    bool creatorPending = false;
    bool tappable = false;

    // Being defaulted, it takes in new fields by itself; whatever a card shows has to be a field
    // here for a change to be noticed.
    bool operator==(const OrdersListRow &) const = default;
};

using OrdersAnimatedList = AppVyrelAnimatedItemList<OrdersListRow>;

OrdersVyrelListBody::OrdersVyrelListBody(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ordersListBody"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedLayout;
    outer->addLayout(stack_);

    skeleton_ = new QWidget;
    skeleton_->setObjectName(QStringLiteral("ordersSkeleton"));
    auto *skeletonColumn = new QVBoxLayout(skeleton_);
    skeletonColumn->setContentsMargins(0, kOrdersTopGap, 0, 0);
    skeletonColumn->addWidget(new AppVyrelListSkeleton);
    skeletonColumn->addStretch(1);
    stack_->addWidget(skeleton_);

    // The first function gives a row's identity, the order id; the second builds its card.
    auto *list = new OrdersAnimatedList(
        [](const OrdersListRow &row) { return row.order.id; },
        [this](const OrdersListRow &row, int) -> QWidget * {
            OrderVyrelListCard::Options card;
            card.order = row.order;
            card.languageCode = row.languageCode;
            card.hasPendingRevision = row.hasPendingRevision;
            // The card asks about its own order, so a set holding just that id is enough.
            if (row.isRevised)
                card.revisedOrderIds = {row.order.id};
            card.showCreator = row.showCreator;
            card.creatorPending = row.creatorPending;
            // While the users are still loading this passes an empty name, which the card ignores
            // because creatorPending comes first.
            if (row.showCreator)
                card.creatorName = row.creatorName;
            if (row.tappable) {
                // The tap can come long after this function has returned, so it keeps its own copy
                // of the order and a pointer that turns null when the body is destroyed.
                QPointer<OrdersVyrelListBody> self(this);
                const Order order = row.order;
                card.onTap = [self, order] {
                    if (self)
                        DetachedTask::start(OrdersListController::instance().openOrderDetail(self, order));
                };
            }
            return new OrderVyrelListCard(card);
        });
    list->setObjectName(QStringLiteral("ordersList"));
    list->setShowsOnlyRowsNearView(true);
    AppScrollNotifier::attach(list);
    // The list holds the pages loaded so far; the next comes as the reader nears the end.
    new ListEndWatcher(list, [this] {
        // The list still exists behind the skeleton and the empty page, where reaching its end
        // must not load anything.
        if (shown_ == Shown::list)
            OrdersListController::instance().loadMore();
    });
    listView_ = list;
    auto *indicator = new AppRefreshIndicator(&refreshOrdersList, list, 0, 40);
    indicator_ = indicator;
    listPage_ = new AppVyrelScrollToTopOverlay(indicator, list);
    stack_->addWidget(listPage_);
    stack_->setCurrentWidget(skeleton_);
    applyInsets();
    // showEmpty() is given the kind already shown; it is the changed look that makes it rebuild
    // the page.
    connect(&VyrelThemeScope::instance(), &VyrelThemeScope::themeChanged, this, [this] {
        if (shown_ == Shown::empty || shown_ == Shown::noResults)
            showEmpty(shown_);
    });
}

OrdersVyrelListBody::~OrdersVyrelListBody() = default;

QWidget *OrdersVyrelListBody::currentView() const
{
    return stack_->currentWidget();
}

void OrdersVyrelListBody::refresh()
{
    // The cast relies on the constructor having stored an AppRefreshIndicator here.
    static_cast<AppRefreshIndicator *>(indicator_)->refresh();
}

bool OrdersVyrelListBody::event(QEvent *event)
{
    // Whichever dynamic property changed, the insets are read again; the event still goes on to
    // the base class.
    if (event->type() == QEvent::DynamicPropertyChange)
        applyInsets();
    return QWidget::event(event);
}

void OrdersVyrelListBody::applyInsets()
{
    const QMargins insets = AppViewInsets::of(this);
    if (auto *outer = qobject_cast<QVBoxLayout *>(layout()))
        outer->setContentsMargins(0, insets.top(), 0, insets.bottom());
}

void OrdersVyrelListBody::setState(State state)
{
    // A keystroke that leaves the shown orders as they are (one more letter of the same name)
    // must not walk the list's rows again.
    if (hasState_ && state == state_)
        return;
    hasState_ = true;
    state_ = std::move(state);
    // Also with orders still held from before: a reload shows its skeleton, not stale cards.
    if (state_.isLoading) {
        // The list keeps its old rows behind the skeleton; the next state that is not loading
        // replaces them.
        shown_ = Shown::skeleton;
        stack_->setCurrentWidget(skeleton_);
        return;
    }
    if (state_.shownOrders.isEmpty()) {
        // The plain empty page needs both no loaded orders and no orders at all. With 12 orders
        // loaded and none shown, or none loaded but hasAnyOrders set, the reader sees "no results"
        // instead.
        showEmpty(state_.orders.isEmpty() && !state_.hasAnyOrders ? Shown::empty : Shown::noResults);
        // Cleared after the page has changed, when shown_ is no longer list, so emptying the rows
        // cannot ask for more orders.
        static_cast<OrdersAnimatedList *>(listView_)->setItems({});
        return;
    }
    // Read once for each accepted state: a hook installed later makes the cards tappable with the
    // next state that differs.
    const bool tappable = static_cast<bool>(OrdersListController::hooks().openOrderDetail);
    QList<OrdersListRow> rows;
    rows.reserve(state_.shownOrders.size());
    for (const Order &order : std::as_const(state_.shownOrders)) {
        OrdersListRow row;
        row.order = order;
        row.languageCode = state_.languageCode;
        row.hasPendingRevision = state_.pendingRevisionOrderIds.contains(order.id);
        row.isRevised = state_.revisedOrderIds.contains(order.id);
        row.showCreator = state_.showCreator;
        // The name is looked up once the users are known; until then the row is pending and its
        // name stays empty.
        row.creatorPending = state_.showCreator && !state_.usersLoaded;
        if (state_.showCreator && state_.usersLoaded)
            row.creatorName = resolveOrderCreatedByName(order, state_.users);
        row.tappable = tappable;
        rows.append(std::move(row));
    }
    // The rows are in place before the page is brought forward, so the previous list is not shown
    // first.
    static_cast<OrdersAnimatedList *>(listView_)->setItems(rows);
    shown_ = Shown::list;
    stack_->setCurrentWidget(listPage_);
}

// Reuses the page if the kind, language and brightness are unchanged, and otherwise builds a new
// one. The look is a key such as "de:dark"; coming back from the list or the skeleton also
// rebuilds, since shown_ then differs from the kind.
void OrdersVyrelListBody::showEmpty(Shown kind)
{
    // The empty state draws its texts and colours once; a new language or theme builds it anew.
    const QString look = state_.languageCode + (VyrelThemeScope::isDark() ? QStringLiteral(":dark") : QStringLiteral(":light"));
    if (shown_ != kind || !empty_ || emptyLook_ != look) {
        emptyLook_ = look;
        if (empty_) {
            stack_->removeWidget(empty_);
            // Deletion waits for the event loop, so a page whose own refresh action led here is
            // not destroyed in the middle of the call.
            empty_->deleteLater();
        }
        const bool noResults = kind == Shown::noResults;
        auto *empty = new AppVyrelListEmptyState(
            AppIconData::duziva(noResults ? kOrdersSearchGlyph : kOrdersEmptyGlyph),
            noResults ? QStringLiteral("orders_search_no_results_title") : QStringLiteral("orders_empty_title"),
            noResults ? QStringLiteral("orders_search_no_results_message") : QStringLiteral("orders_empty_message"),
            &refreshOrdersList);
        empty->setObjectName(noResults ? QStringLiteral("ordersNoResults") : QStringLiteral("ordersEmpty"));
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        column->setContentsMargins(0, kOrdersTopGap, 0, 0);
        column->addWidget(empty);
        empty_ = page;
        stack_->addWidget(page);
    }
    // Set after the comparison above, which needs the previous value.
    shown_ = kind;
    stack_->setCurrentWidget(empty_);
}

} // namespace features::orders
