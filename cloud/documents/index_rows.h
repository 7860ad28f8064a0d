#pragma once

#include "cloud/cloud_export.h"
#include "cloud/documents/index_plan.h"
#include "cloud/documents/value.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <iterator>
#include <optional>
#include <tuple>
#include <vector>

namespace cloud {

// The meta key under which a store records the plan its index rows follow.
inline constexpr const char *kIndexPlanKey = "index_plan";

// One index row of a document as every engine stores it: the dotted field path (or a pair's
// pairIndexField), what the row holds and its cut order-preserving key.
struct IndexRow {
    enum Kind {
        kValue = 0, // the field's value itself
        kElement = 1, // one element of an array
        kPair = 2, // a declared pair: the filter field's key (length first), then the sort field's
        kElementPair = 3, // the same for one element of an array filter field
    };

    QString field;
    int kind = kValue;
    QByteArray key;

    friend bool operator<(const IndexRow &a, const IndexRow &b) { return std::tie(a.field, a.kind, a.key) < std::tie(b.field, b.kind, b.key); }
    friend bool operator==(const IndexRow &a, const IndexRow &b) { return a.field == b.field && a.kind == b.kind && a.key == b.key; }
};

// A value's key as an index row holds it: order-preserving, cut to the longest key kept.
KORVALINE_CLOUD_EXPORT QByteArray indexKeyOf(const Value &value);
// Every index row a document with these fields has in a collection with this plan entry
// (nullptr: every field, nested map fields and array elements too); bulk loaders write the same.
KORVALINE_CLOUD_EXPORT std::vector<IndexRow> indexRowsOf(const MapValue &fields, const IndexPlan::Collection *plan = nullptr);
// The same rows sorted, each once: what two versions of a document are compared by.
KORVALINE_CLOUD_EXPORT std::vector<IndexRow> sortedIndexRows(const MapValue &fields, const IndexPlan::Collection *plan = nullptr);
// The field column of a pair's rows.
KORVALINE_CLOUD_EXPORT QString pairIndexField(const IndexPlan::Pair &pair);
// The document's row of the substring index: none where the plan names no text field or the
// document holds no string in it.
KORVALINE_CLOUD_EXPORT std::optional<QString> textIndexBody(const MapValue &fields, const IndexPlan::Collection *plan);

// The rows a write removes and adds, from the rows before and after it (both sorted, each row
// once): only the difference touches the index, so changing one field rewrites one row.
template <class Row>
struct IndexRowChange {
    std::vector<Row> gone;
    std::vector<Row> added;
    bool empty() const { return gone.empty() && added.empty(); }
};
template <class Row>
IndexRowChange<Row> indexRowChange(const std::vector<Row> &before, const std::vector<Row> &after)
{
    IndexRowChange<Row> change;
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(change.gone));
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(change.added));
    return change;
}

} // namespace cloud
