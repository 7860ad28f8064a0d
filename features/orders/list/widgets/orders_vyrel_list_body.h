#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/orders/domain/order.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

class QStackedLayout;

namespace features::orders {

struct OrdersListRow;

// The orders tab's body: the skeleton while the list loads, the shown orders as animated cards
// that can be pulled to refresh (or refreshed with F5), or the empty state (no orders at all, or
// none that matches). The page hands it the cells it draws from after every change.
class OrdersVyrelListBody : public QWidget {
    Q_OBJECT

public:
    struct State {
        QString languageCode;
        QList<Order> orders;
        QList<Order> shownOrders;
        // The user has orders, though the selection or the search may find none of them.
        bool hasAnyOrders = false;
        bool isLoading = false;
        QSet<QString> pendingRevisionOrderIds;
        QSet<QString> revisedOrderIds;
        QList<auth::AppUser> users;
        // Whether `users` is the firm's list yet, or still empty for want of it.
        bool usersLoaded = false;
        bool showCreator = false;

        bool operator==(const State &) const = default;
    };

    enum class Shown { skeleton, list, empty, noResults };

    explicit OrdersVyrelListBody(QWidget *parent = nullptr);
    ~OrdersVyrelListBody() override;

    void setState(State state);
    Shown shown() const { return shown_; }
    // The animated list (also while it is not shown).
    QWidget *list() const { return listView_; }
    QWidget *currentView() const;
    // Starts the same refresh as a pull or F5.
    void refresh();

protected:
    bool event(QEvent *event) override;

private:
    void applyInsets();
    void showEmpty(Shown kind);

    QStackedLayout *stack_;
    QWidget *skeleton_;
    QWidget *listPage_;
    QWidget *listView_;
    QWidget *indicator_;
    QPointer<QWidget> empty_;
    QString emptyLook_;
    Shown shown_ = Shown::skeleton;
    State state_;
    bool hasState_ = false;
};

} // namespace features::orders
