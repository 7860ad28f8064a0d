#pragma once

#include "core/utils/completer.h"
#include "features/auth/models/app_user.h"
#include "features/auth/repositories/user_watch.h"
#include "features/features_namespace.h"
#include "features/orders/models/order.h"
#include "features/orders/models/order_list_status_filter.h"
#include "features/orders/repositories/order_watch.h"
#include "features/orders/utils/order_search_filter.h"
#include "features/orders/utils/unreadable_assembly_days_log.h"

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
class OrdersListController : public QObject {
    Q_OBJECT

public:
    // What the list needs of screens and features it must not depend on; each is optional.
    struct Hooks {
        // Pushes the order's screen and completes when it is closed; every order the screen
        // saves goes to `onOrderUpdated`. Without it the cards are not tappable.
        std::function<QCoro::Task<void>(QWidget *context, Order order, std::function<void(const Order &)> onOrderUpdated)>
            openOrderDetail;
        // The offers that have an order that is not cancelled, for the offers list's marks and
        // its "approved" filter.
        std::function<void(QSet<QString> offerIds)> activeOrderOfferIdsChanged;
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
    // Orders, badge sets and users read once (after orders were created on this device).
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
    void startSideWatchers(const std::optional<auth::AppUser> &user);
    void cancelSubscriptions();
    QCoro::Task<void> runRefresh(core::Completer<void> done);
    QCoro::Task<void> reloadOrdersFromStorage(std::optional<auth::AppUser> user);
    QCoro::Task<void> reloadForRefresh();
    QCoro::Task<void> refreshRevisionBadgeOrderIds();
    void replaceOrder(const Order &order);
    void syncOffersListActiveOrderIds(const QList<Order> &orders);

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
    std::optional<OrderWatch> ordersWatch_;
    std::optional<OrderWatch> badgesWatch_;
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
