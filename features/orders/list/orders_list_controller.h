#pragma once

#include "core/firebase/paged_list_tally.h"
#include "core/firebase/paged_watch.h"
#include "core/utils/completer.h"
#include "features/auth/domain/app_user.h"
#include "features/auth/repositories/user_watch.h"
#include "features/features_namespace.h"
#include "features/orders/domain/order.h"
#include "features/orders/domain/order_list_query.h"
#include "features/orders/domain/order_list_status_filter.h"
#include "features/orders/store/order_watch.h"
#include "features/orders/domain/rules/order_search_filter.h"
#include "features/orders/domain/rules/unreadable_assembly_days_log.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace features::orders {

// The state of the orders tab: the live list of the orders the signed-in user may see, the
// firm's users, the revision badge sets, the search text and the status filter. One per process;
// the shell starts it when the tab opens, sign-out resets it. Screens read the cells and redraw
// on `changed`.
//
// The list holds what the screen shows: the back end answers the status filter and the search
// for every order and hands the list out a page at a time (OrderRepository::watchOrderPages);
// the screen asks for the next page as it scrolls near the end (`loadMore`), and `totalCount` is
// the back end's count of the whole list. A new selection or search text asks the back end again;
// the list shown stays, narrowed by the same rules in memory, until the new first page arrives.
class OrdersListController : public QObject {
    Q_OBJECT

public:
    // What the list needs of screens and features it must not depend on; each is optional.
    struct Hooks {
        // Pushes the order's screen and completes when it is closed; every order the screen
        // saves goes to `onOrderUpdated`. Without it the cards are not tappable.
        std::function<QCoro::Task<void>(QWidget *context, Order order, std::function<void(const Order &)> onOrderUpdated)>
            openOrderDetail;
    };

    static OrdersListController &instance();
    // Tests: the next instance() is a fresh controller (running watches are cancelled).
    static void resetInstanceForTesting();
    static void setHooks(Hooks hooks);
    static const Hooks &hooks();

    ~OrdersListController() override;

    // ---- cells ----
    const QList<Order> &orders() const { return orders_; }
    const QList<auth::AppUser> &users() const { return users_; }
    // Whether `users` holds the firm's list yet (a reload empties it until the list comes).
    bool usersLoaded() const { return usersLoaded_; }
    const QSet<QString> &pendingRevisionOrderIds() const { return pendingRevisionOrderIds_; }
    const QSet<QString> &revisedOrderIds() const { return revisedOrderIds_; }
    bool isLoading() const { return isLoading_; }
    // While set the orders tab takes no input.
    bool isBusy() const { return isBusy_; }
    const QString &searchQuery() const { return searchQuery_; }
    const OrderListStatusFilterSelection &statusFilterSelection() const { return statusFilterSelection_; }
    // Whether no order follows the last one loaded.
    bool isAtEnd() const { return tally_.atEnd(); }
    // How many orders the selection and the search find in all, loaded or not; none until the
    // back end has counted them.
    const std::optional<qint64> &totalCount() const { return tally_.count(); }
    // Whether the user has any order at all, whatever the selection and the search: the screen
    // tells "no orders yet" from "nothing found" by it.
    bool hasAnyOrders() const { return !orders_.isEmpty() || anyOrders_; }

    void setSearchQuery(const QString &query);
    void clearSearchQuery();
    // Stores the selection on the device when it changed, without waiting for the store.
    void setStatusFilterSelection(const OrderListStatusFilterSelection &selection);

    // ---- screen tests ----
    // The cells as the watches would leave them, without a back end.
    void setOrdersForTesting(QList<Order> orders, QList<auth::AppUser> users = {},
                             QSet<QString> pendingRevisionOrderIds = {}, QSet<QString> revisedOrderIds = {})
    {
        setUsers(std::move(users));
        setBadgeSets(std::move(pendingRevisionOrderIds), std::move(revisedOrderIds));
        setOrders(std::move(orders));
    }
    void setLoadingForTesting(bool loading) { setLoading(loading); }

    // ---- operations ----
    // Starts the live list for the signed-in user, or keeps the one running for the same user
    // and firm; completes once its first list arrived.
    QCoro::Task<void> startWatching();
    // Asks for the next page of the list; false when it is whole, a page is on its way, or no
    // list runs.
    bool loadMore();
    // The list's first page, badge sets and users read again (after orders were created on this
    // device).
    QCoro::Task<void> loadOrders();
    // One at a time: a request while one runs shares it. Shows loading for at least 400 ms; the
    // live lists' values are dropped meanwhile.
    QCoro::Task<void> refreshOrders();
    QCoro::Task<void> reset();
    void removeFromCache(const QString &orderId);
    // The orders through the status filter and the search, in the order of `orders`.
    QList<Order> filteredOrders() const;
    // Pushes the order's screen; its saved orders replace their list entries; once it closed,
    // the revision badge sets are read again.
    QCoro::Task<void> openOrderDetail(QWidget *context, Order order);

    // Empties the lists and shows loading, before a reload.
    void prepareForReload();

Q_SIGNALS:
    // Any cell changed (only when its value really changed).
    void changed();

private:
    OrdersListController() = default;

    QCoro::Task<void> ensureStatusFilterLoaded();
    OrderListQuery listQuery() const;
    // Subscribes the orders list afresh for the cells' query, keeping the shown list until the
    // new one arrives.
    void watchList(const std::optional<auth::AppUser> &user, std::optional<core::Completer<void>> firstLoad);
    void listQueryChanged();
    void recount();
    QCoro::Task<void> runCount(int generation);
    void startSideWatchers(const std::optional<auth::AppUser> &user);
    // Listens to the revisions of the loaded orders, anew when they are other orders.
    void followBadges();
    void cancelSubscriptions();
    QCoro::Task<void> runRefresh(core::Completer<void> done);
    QCoro::Task<void> reloadOrdersFromStorage(std::optional<auth::AppUser> user);
    QCoro::Task<void> reloadForRefresh();
    QCoro::Task<void> refreshRevisionBadgeOrderIds();
    void replaceOrder(const Order &order);

    void setOrders(QList<Order> orders);
    void setUsers(QList<auth::AppUser> users);
    void forgetUsers();
    void setBadgeSets(QSet<QString> pendingRevisionOrderIds, QSet<QString> revisedOrderIds);
    void setLoading(bool loading);

    QList<Order> orders_;
    UnreadableAssemblyDaysLog unreadableDays_;
    // The search texts of `orders_`, by position; made again only when the orders change.
    // The work-order label among them is in the language they were made in.
    mutable std::optional<QList<OrderSearchFilter::Prepared>> searchTexts_;
    mutable QString searchTextsLanguage_;
    // The positions in `orders_` that the last few queries found, newest first. Typing a letter
    // searches only what the shorter query found, and Backspace finds its query here.
    struct SearchMatches {
        OrderSearchFilter::Query query;
        QList<qsizetype> positions;
    };
    mutable QList<SearchMatches> recentMatches_;
    QList<qsizetype> searchMatches(const OrderSearchFilter::Query &query) const;
    QList<auth::AppUser> users_;
    bool usersLoaded_ = false;
    QSet<QString> pendingRevisionOrderIds_;
    QSet<QString> revisedOrderIds_;
    bool isLoading_ = false;
    bool isBusy_ = false;
    QString searchQuery_;
    OrderListStatusFilterSelection statusFilterSelection_;

    bool statusFilterLoaded_ = false;
    // The running list's end and count.
    core::PagedListTally tally_;
    // Counted when the selection or the search finds nothing: whether any order is there beside.
    bool anyOrders_ = false;
    int listGeneration_ = 0;
    // Why the running list ended, if it failed; a reload reports it.
    std::exception_ptr listError_;
    std::optional<core::PagedWatch> ordersWatch_;
    std::optional<OrderWatch> badgesWatch_;
    QSet<QString> badgeOrderIds_;
    std::optional<auth::UserWatch> usersWatch_;
    std::optional<QString> scopeKey_;
    std::optional<core::Completer<void>> firstLoad_;
    // Bumped by every new watch and by reset, so a late delivery of a replaced watch is dropped.
    int watchGeneration_ = 0;
    // While set, the live streams' data is dropped: the refresh's own reload decides the lists.
    bool refreshing_ = false;
    std::optional<core::Completer<void>> refreshInFlight_;
};

} // namespace features::orders
