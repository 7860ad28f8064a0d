#pragma once

#include "features/features_namespace.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace features::orders {

// The orders list's status choices, in the filter sheet's order; stored by name.
enum class OrderListStatusFilter { all, pendingApproval, onHold, inProduction, completed, cancelled };

class OrderListStatusFilterNames {
public:
    static QString name(OrderListStatusFilter filter);
    static std::optional<OrderListStatusFilter> fromName(const QString &name);
    // "orders_filter_all", "orders_filter_pending_approval", ...
    static QString labelKey(OrderListStatusFilter filter);
    // All six, `all` first.
    static const QList<OrderListStatusFilter> &values();
    // The five statuses a selection holds, without `all`.
    static const QList<OrderListStatusFilter> &statuses();
};

// Which statuses the list shows. `all` is never a member: holding every status means all are
// selected. A selection never becomes empty through `toggle`.
class OrderListStatusFilterSelection {
public:
    // Every status.
    OrderListStatusFilterSelection();

    static OrderListStatusFilterSelection only(OrderListStatusFilter filter);
    // Members other than `all`; an empty set stays empty.
    static OrderListStatusFilterSelection of(const QList<OrderListStatusFilter> &filters);

    bool contains(OrderListStatusFilter filter) const { return filters_.contains(filter); }
    bool isAllSelected() const;
    bool isEmpty() const { return filters_.isEmpty(); }
    // The members in the sheet's order.
    QList<OrderListStatusFilter> filters() const;

    // `all` selects every status; a status while all are selected selects it alone; otherwise
    // the status is added or removed, except that the last one stays.
    OrderListStatusFilterSelection toggle(OrderListStatusFilter filter) const;

    // "All", or the selected statuses' labels in the sheet's order joined by ", ".
    QString summaryLabel() const;

    friend bool operator==(const OrderListStatusFilterSelection &a, const OrderListStatusFilterSelection &b)
    {
        return a.filters_ == b.filters_;
    }
private:
    QSet<OrderListStatusFilter> filters_;
};

// Of the five membership flags in order, so equal selections hash equally however built.
size_t qHash(const OrderListStatusFilterSelection &selection, size_t seed = 0);

// The selection's stored text under "orders_list_status_filter".
class OrderListStatusFilterSelectionStorage {
public:
    static constexpr const char *kPreferenceKey = "orders_list_status_filter";

    // "all", or the names in the sheet's order joined by "," without spaces.
    static QString storageValue(const OrderListStatusFilterSelection &selection);
    // None for an absent or empty text and for any text that does not read cleanly: a name of
    // no status, an empty piece, "all" inside a list. Pieces of a list are trimmed, a single
    // name is not.
    static std::optional<OrderListStatusFilterSelection> fromStorageValue(const std::optional<QString> &value);
};

} // namespace features::orders
