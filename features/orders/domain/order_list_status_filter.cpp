/*
 * Keeps the set of order statuses that a list is narrowed to, and turns it into a label, a hash
 * and a stored text and back. One table ties each filter to its name and label key. The value all
 * is a choice but not a status: the methods here turn it into the full set or leave it out, and
 * never insert it. Toggling returns a new selection and leaves the current one as it was.
 */
#include "features/orders/domain/order_list_status_filter.h"

#include "core/localization/label_translation.h"

#include <QHashFunctions>
#include <QStringList>

namespace features::orders {

namespace {

struct StatusFilterName {
    OrderListStatusFilter filter;
    const char *name;
    const char *labelKey;
};

// The row for all must stay first, because statusFilterEntry falls back to it. The names are also
// what storageValue writes, so after a rename a selection stored under the old name no longer
// reads back.
constexpr StatusFilterName kStatusFilterNames[] = {
    {OrderListStatusFilter::all, "all", "orders_filter_all"},
    {OrderListStatusFilter::pendingApproval, "pendingApproval", "orders_filter_pending_approval"},
    {OrderListStatusFilter::onHold, "onHold", "orders_filter_on_hold"},
    {OrderListStatusFilter::inProduction, "inProduction", "orders_filter_in_production"},
    {OrderListStatusFilter::completed, "completed", "orders_filter_completed"},
    {OrderListStatusFilter::cancelled, "cancelled", "orders_filter_cancelled"},
};

const StatusFilterName &statusFilterEntry(OrderListStatusFilter filter)
{
    for (const StatusFilterName &entry : kStatusFilterNames) {
        if (entry.filter == filter)
            return entry;
    }
    return kStatusFilterNames[0];
}

} // namespace

QString OrderListStatusFilterNames::name(OrderListStatusFilter filter)
{
    return QString::fromLatin1(statusFilterEntry(filter).name);
}

std::optional<OrderListStatusFilter> OrderListStatusFilterNames::fromName(const QString &name)
{
    for (const StatusFilterName &entry : kStatusFilterNames) {
        if (name == QLatin1String(entry.name))
            return entry.filter;
    }
    return std::nullopt;
}

QString OrderListStatusFilterNames::labelKey(OrderListStatusFilter filter)
{
    return QString::fromLatin1(statusFilterEntry(filter).labelKey);
}

const QList<OrderListStatusFilter> &OrderListStatusFilterNames::values()
{
    static const QList<OrderListStatusFilter> all{OrderListStatusFilter::all,        OrderListStatusFilter::pendingApproval,
                                                  OrderListStatusFilter::onHold,     OrderListStatusFilter::inProduction,
                                                  OrderListStatusFilter::completed, OrderListStatusFilter::cancelled};
    return all;
}

const QList<OrderListStatusFilter> &OrderListStatusFilterNames::statuses()
{
    // Drops the first entry of values(), so all has to stay at the front of that list.
    static const QList<OrderListStatusFilter> statuses = values().mid(1);
    return statuses;
}

OrderListStatusFilterSelection::OrderListStatusFilterSelection()
{
    for (OrderListStatusFilter status : OrderListStatusFilterNames::statuses())
        filters_.insert(status);
}

OrderListStatusFilterSelection OrderListStatusFilterSelection::only(OrderListStatusFilter filter)
{
    // The empty braces call the default constructor, which selects all five statuses.
    if (filter == OrderListStatusFilter::all)
        return {};
    OrderListStatusFilterSelection selection;
    selection.filters_ = {filter};
    return selection;
}

OrderListStatusFilterSelection OrderListStatusFilterSelection::of(const QList<OrderListStatusFilter> &filters)
{
    OrderListStatusFilterSelection selection;
    // A new selection starts out full, so it is emptied before the given filters go in. Duplicates
    // merge, and an empty list leaves an empty selection.
    selection.filters_.clear();
    for (OrderListStatusFilter filter : filters) {
        if (filter != OrderListStatusFilter::all)
            selection.filters_.insert(filter);
    }
    return selection;
}

bool OrderListStatusFilterSelection::isAllSelected() const
{
    // Comparing sizes is enough, because the set holds no duplicates and all is never inserted.
    return filters_.size() == OrderListStatusFilterNames::statuses().size();
}

QList<OrderListStatusFilter> OrderListStatusFilterSelection::filters() const
{
    // Walking statuses() instead of the set gives a fixed order, so the label and the stored text
    // do not depend on the order in which filters were picked.
    QList<OrderListStatusFilter> ordered;
    for (OrderListStatusFilter status : OrderListStatusFilterNames::statuses()) {
        if (filters_.contains(status))
            ordered.append(status);
    }
    return ordered;
}

OrderListStatusFilterSelection OrderListStatusFilterSelection::toggle(OrderListStatusFilter filter) const
{
    if (filter == OrderListStatusFilter::all)
        return {};
    // From the full selection, toggling onHold narrows to onHold alone instead of removing it.
    // Toggling completed next gives both, and toggling onHold again leaves completed.
    if (isAllSelected())
        return only(filter);
    OrderListStatusFilterSelection next = *this;
    if (!filters_.contains(filter)) {
        next.filters_.insert(filter);
        return next;
    }
    // An empty selection would show nothing and offer no way back but the all row.
    if (filters_.size() == 1)
        return *this;
    next.filters_.remove(filter);
    return next;
}

QString OrderListStatusFilterSelection::summaryLabel() const
{
    if (isAllSelected())
        return LabelTranslation::translate(OrderListStatusFilterNames::labelKey(OrderListStatusFilter::all));
    QStringList labels;
    for (OrderListStatusFilter status : filters())
        labels.append(LabelTranslation::translate(OrderListStatusFilterNames::labelKey(status)));
    return labels.join(QStringLiteral(", "));
}

size_t qHash(const OrderListStatusFilterSelection &selection, size_t seed)
{
    using F = OrderListStatusFilter;
    // The flags go in by a fixed order, so two selections with the same statuses hash alike under
    // the same seed, however they were built.
    return qHashMulti(seed, selection.contains(F::pendingApproval), selection.contains(F::onHold),
                      selection.contains(F::inProduction), selection.contains(F::completed), selection.contains(F::cancelled));
}

QString OrderListStatusFilterSelectionStorage::storageValue(const OrderListStatusFilterSelection &selection)
{
    // The full selection is written as the single word all; onHold and completed together become
    // "onHold,completed". An empty selection gives an empty text, which fromStorageValue reads as
    // none.
    if (selection.isAllSelected())
        return OrderListStatusFilterNames::name(OrderListStatusFilter::all);
    QStringList names;
    for (OrderListStatusFilter status : selection.filters())
        names.append(OrderListStatusFilterNames::name(status));
    return names.join(QLatin1Char(','));
}

std::optional<OrderListStatusFilterSelection>
OrderListStatusFilterSelectionStorage::fromStorageValue(const std::optional<QString> &value)
{
    if (!value || value->isEmpty())
        return std::nullopt;
    // Without a comma the text is one name, and this is the only form in which all is accepted.
    if (!value->contains(QLatin1Char(','))) {
        const std::optional<OrderListStatusFilter> filter = OrderListStatusFilterNames::fromName(*value);
        if (!filter)
            return std::nullopt;
        if (*filter == OrderListStatusFilter::all)
            return OrderListStatusFilterSelection();
        return OrderListStatusFilterSelection::only(*filter);
    }
    QList<OrderListStatusFilter> filters;
    for (const QString &piece : value->split(QLatin1Char(','))) {
        const std::optional<OrderListStatusFilter> filter = OrderListStatusFilterNames::fromName(piece.trimmed());
        // One unknown name rejects the whole text rather than giving a partial selection. So
        // "onHold," gives none because of its empty last piece, and "all,onHold" gives none as
        // well.
        if (!filter || *filter == OrderListStatusFilter::all)
            return std::nullopt;
        filters.append(*filter);
    }
    // Order and duplicates do not matter here: the five statuses listed in any order make the full
    // selection, which storageValue then writes as all.
    const OrderListStatusFilterSelection selection = OrderListStatusFilterSelection::of(filters);
    if (selection.isEmpty())
        return std::nullopt;
    return selection;
}

} // namespace features::orders
