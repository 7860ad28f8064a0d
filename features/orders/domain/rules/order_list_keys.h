#pragma once

#include "cloud/documents/value.h"
#include "features/features_namespace.h"
#include "features/orders/domain/order_list_status_filter.h"

#include <QString>

#include <optional>

namespace features::orders {

// What the store works out from a stored order for the orders list (cloud::IndexPlan's computed
// fields), so that a page, the status filter, the search and a count read the index instead of
// every order.
//
// "@listOrder" — the list's order as one text: descending, it lists orders as
//   OrderListSort::listedBefore does (the newer first; at one instant a numbered order before an
//   unnumbered one, the higher number first, then the higher unit; unnumbered ones by id, as the
//   query's last key orders them). An order that does not read has none and is not listed.
// "@statusFilters" — the names of the five status filters the order passes
//   (OrderListFilter::matches), for a selection as one "array-contains-any".
// "@search" — the texts the list's search looks in (OrderSearchFilter::prepare), folded and each
//   beside its digits, the work-order label in every language the application speaks.
class OrderListKeys {
public:
    static inline const QString kListOrder = QStringLiteral("@listOrder");
    static inline const QString kStatusFilters = QStringLiteral("@statusFilters");
    static inline const QString kSearch = QStringLiteral("@search");
    // Raised whenever a function below gives other values for the same order.
    static inline const QString kVersion = QStringLiteral("1");

    static std::optional<cloud::Value> listOrder(const cloud::MapValue &fields);
    static std::optional<cloud::Value> statusFilters(const cloud::MapValue &fields);
    static std::optional<cloud::Value> searchTexts(const cloud::MapValue &fields);

    // The names a selection asks for; none when all five are selected (every order is listed,
    // also one that no single status describes).
    static std::optional<cloud::Value> statusNeedles(const OrderListStatusFilterSelection &selection);
    // The needle of a search for `query` (none when it folds to nothing): the folded query, or its
    // digits when it has any, since a text holding the query holds its digits too.
    static std::optional<cloud::Value> searchNeedle(const QString &query);
};

} // namespace features::orders
