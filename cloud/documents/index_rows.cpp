/*
 * Turns a document's fields into the rows its index holds, as the collection's plan asks.
 * indexRowsOf walks the stored fields, then the computed ones, and last builds the pair rows,
 * which draw on both; sortedIndexRows puts that list in the form in which two versions can be
 * compared. The text body is worked out apart from these rows. No state is kept here between
 * calls.
 */
#include "cloud/documents/index_rows.h"

#include "cloud/documents/index_key_encoder.h"

#include <map>

namespace cloud {

namespace {

// Whether the plan names a field inside the map at `field`.
bool namesBelow(const IndexPlan::Collection &plan, const QString &field)
{
    // With the dot, `address` is above `address.city` but not above `addressee`.
    const QString start = field + QLatin1Char('.');
    return std::any_of(plan.fields.begin(), plan.fields.end(), [&](const QString &f) { return f.startsWith(start); });
}

// Descends into maps, building the dotted path on the way, but not into array elements, whose row
// holds the whole element. With a plan that names just a.b, the document {a: {b: 1, c: 2}} gives
// one row, for a.b.
void collectIndexRows(const Value &value, const QString &field, const IndexPlan::Collection *plan, std::vector<IndexRow> &rows)
{
    if (!plan || plan->indexes(field)) {
        rows.push_back({field, IndexRow::kValue, indexKeyOf(value)});
        if (value.isArray()) {
            for (const Value &element : value.toArray())
                rows.push_back({field, IndexRow::kElement, indexKeyOf(element)});
        }
    }
    if (value.isMap() && (!plan || namesBelow(*plan, field))) {
        for (const auto &[key, item] : value.toMap())
            collectIndexRows(item, field + QLatin1Char('.') + key, plan, rows);
    }
}

// The value at a dotted field path, or nullptr.
const Value *valueAt(const MapValue &fields, const QString &path)
{
    const MapValue *map = &fields;
    const Value *found = nullptr;
    for (const QString &segment : path.split(QLatin1Char('.'))) {
        if (!map)
            return nullptr;
        const auto it = map->find(segment);
        if (it == map->end())
            return nullptr;
        found = &it->second;
        // A value that is not a map ends the walk: for a.b with a = 5 the next turn has no map and
        // gives nullptr.
        map = found->isMap() ? &found->toMap() : nullptr;
    }
    return found;
}

} // namespace

QByteArray indexKeyOf(const Value &value)
{
    return IndexKeyEncoder::truncated(IndexKeyEncoder::encode(value));
}

std::optional<QString> textIndexBody(const MapValue &fields, const IndexPlan::Collection *plan)
{
    if (!plan || plan->textField.isEmpty())
        return std::nullopt;
    // A computed field decides alone: when it gives no value, a stored field of the same name is
    // not tried.
    if (const IndexPlan::Computed *computed = plan->computedField(plan->textField)) {
        const std::optional<Value> value = computed->compute(fields);
        return value ? IndexPlan::textBody(*value) : std::nullopt;
    }
    const Value *value = valueAt(fields, plan->textField);
    return value ? IndexPlan::textBody(*value) : std::nullopt;
}

QString pairIndexField(const IndexPlan::Pair &pair)
{
    // A control character no field name of the application holds keeps pairs apart from fields.
    return pair.filter + QChar(0x1F) + pair.sort;
}

std::vector<IndexRow> indexRowsOf(const MapValue &fields, const IndexPlan::Collection *plan)
{
    std::vector<IndexRow> rows;
    // A stored field that bears a computed field's name is not the computed field.
    const auto shadowed = [plan](const QString &key) { return plan && IndexPlan::isComputedName(key) && plan->computedField(key); };
    for (const auto &[key, item] : fields) {
        if (!shadowed(key))
            collectIndexRows(item, key, plan, rows);
    }
    if (!plan)
        return rows;
    // Results without a value are kept too, so fieldValue() below answers nullptr for them instead
    // of falling back to a stored field. Pairs reuse these values rather than run the functions
    // again.
    std::map<QString, std::optional<Value>> computed;
    for (const IndexPlan::Computed &field : plan->computed) {
        std::optional<Value> value = field.compute(fields);
        if (value)
            collectIndexRows(*value, field.field, plan, rows);
        computed.emplace(field.field, std::move(value));
    }
    const auto fieldValue = [&](const QString &path) -> const Value * {
        const auto it = computed.find(path);
        if (it != computed.end())
            return it->second ? &*it->second : nullptr;
        return valueAt(fields, path);
    };
    for (const IndexPlan::Pair &pair : plan->pairs) {
        const Value *filter = fieldValue(pair.filter);
        const Value *sort = filter ? fieldValue(pair.sort) : nullptr;
        // A document that lacks either field has no row for the pair.
        if (!sort)
            continue;
        const QByteArray sortKey = indexKeyOf(*sort);
        const auto pairRow = [&](int kind, const Value &filterValue) {
            rows.push_back({pairIndexField(pair), kind, IndexKeyEncoder::pairPrefix(indexKeyOf(filterValue)) + sortKey});
        };
        // Equality takes an array as one value; array-contains gives tags [x, y] two rows that end
        // in the same sort key, and a non-array none.
        if (pair.match == IndexPlan::Pair::Match::Equals) {
            pairRow(IndexRow::kPair, *filter);
        } else if (filter->isArray()) {
            // Repeated elements give one row: the writers drop equal rows.
            for (const Value &element : filter->toArray())
                pairRow(IndexRow::kElementPair, element);
        }
    }
    return rows;
}

std::vector<IndexRow> sortedIndexRows(const MapValue &fields, const IndexPlan::Collection *plan)
{
    std::vector<IndexRow> rows = indexRowsOf(fields, plan);
    std::sort(rows.begin(), rows.end());
    // unique() drops only neighbours, so the sort comes first. With tags as a planned field, [x,
    // x] goes from three rows to two: the whole array and one element.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

} // namespace cloud
