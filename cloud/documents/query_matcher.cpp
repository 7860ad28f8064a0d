/*
 * Decides in memory what a query means. Building a matcher checks the query, rewrites document ids
 * in its own copy and derives the full sort order; an invalid query throws, so no matcher exists
 * for it. Documents are then tested one at a time against the filters, the ordered fields and the
 * cursors, and the accepted ones are sorted and cut to the limit together. These steps read
 * document values through one lookup, so a filter, a sort key and a cursor on the same field see
 * the same value. After construction nothing here changes the matcher's state.
 */
#include "cloud/documents/query_matcher.h"

#include "cloud/back_end_exception.h"
#include "cloud/documents/document_constants.h"
#include "cloud/documents/index_plan.h"

#include <algorithm>

namespace cloud {

namespace {

using Op = QueryDefinition::Operator;

// Being [[noreturn]], a call ends validation on the spot, so the checks after it may rely on the
// condition it guarded.
[[noreturn]] void invalid(const QString &message)
{
    throw BackEndException(documents::kPlugin, codes::kInvalidArgument, QStringLiteral("Invalid query. ") + message);
}

// Walks into lists and maps, so a sentinel nested at some depth, such as in a map inside an 'in'
// list, is rejected like one at the top.
void rejectSentinels(const Value &value)
{
    if (value.isSentinel())
        invalid(QStringLiteral("A FieldValue sentinel cannot be used in a query."));
    for (const Value &item : value.toArray())
        rejectSentinels(item);
    for (const auto &entry : value.toMap())
        rejectSentinels(entry.second);
}

// Brings ids to the form sortValue() yields, the last path segment: "lists/abc" becomes "abc",
// while "abc" has no slash and is returned as it is.
Value idValue(const Value &v)
{
    // A document-id cursor or filter may name the id or a path ending in it.
    const QString s = v.toString();
    const qsizetype slash = s.lastIndexOf(QLatin1Char('/'));
    return slash >= 0 ? Value(s.mid(slash + 1)) : v;
}

// Equality is a zero from Value::compare, the same function that orders non-id sort keys, so '=='
// and a tie in the sort order agree.
bool equalsForQuery(const Value &a, const Value &b)
{
    return Value::compare(a, b) == 0;
}

bool containsValue(const ArrayValue &list, const Value &v)
{
    return std::any_of(list.begin(), list.end(), [&](const Value &item) { return equalsForQuery(item, v); });
}

// Whether a string of `v` (itself, or an element of its array) holds one of the needles.
bool containsText(const Value &v, const Value &needles)
{
    // One needle found is enough: with the needles "ab" and "xy", the text "cabin" matches through
    // "ab".
    const auto holds = [&](const QString &text) {
        if (needles.isString())
            return text.contains(needles.toString());
        const ArrayValue &list = needles.toArray();
        return std::any_of(list.begin(), list.end(), [&](const Value &needle) { return text.contains(needle.toString()); });
    };
    if (v.isString())
        return holds(v.toString());
    if (!v.isArray())
        return false;
    const ArrayValue &items = v.toArray();
    // Elements that are not strings are passed over instead of failing the whole array.
    return std::any_of(items.begin(), items.end(), [&](const Value &item) { return item.isString() && holds(item.toString()); });
}

} // namespace

// The steps build on each other: filters come first because they set inequalityField_, which the
// derived order may need, and cursors come last because they are checked against that order.
// definition_ is a copy, and definition() returns it with its ids already rewritten.
QueryMatcher::QueryMatcher(const QueryDefinition &definition)
    : definition_(definition)
{
    if (!definition_.collection.isCollection())
        invalid(QStringLiteral("A query needs a collection path."));

    int arrayFilters = 0;
    int disjunctions = 0;
    int textFilters = 0;
    bool hasNotIn = false;
    bool hasNotEqual = false;
    for (QueryDefinition::Filter &filter : definition_.filters) {
        if (filter.field.isEmpty())
            invalid(QStringLiteral("A filter needs a field."));
        rejectSentinels(filter.value);
        const Op op = filter.op;
        // Proves the value is a non-empty list, which the id branch below relies on when it walks
        // the elements.
        if (QueryDefinition::isDisjunctive(op)) {
            if (!filter.value.isArray() || filter.value.toArray().empty())
                invalid(QStringLiteral("'in', 'not-in' and 'array-contains-any' need a non-empty list of values."));
            if (int(filter.value.toArray().size()) > documents::kMaxDisjunctionValues)
                invalid(QStringLiteral("'in', 'not-in' and 'array-contains-any' take at most %1 values.").arg(documents::kMaxDisjunctionValues));
            ++disjunctions;
        }
        // 'array-contains-any' counts here and as a disjunction. So 'array-contains' with 'in'
        // passes (one of each), but 'array-contains-any' with 'in' fails with two disjunctions.
        if (QueryDefinition::isArrayOperator(op))
            ++arrayFilters;
        if (op == Op::ContainsText) {
            ++textFilters;
            if (filter.field.isDocumentId())
                invalid(QStringLiteral("'text-contains' cannot look in the document id."));
            // Either a single string or a non-empty list made up of strings, within the size
            // limit, is accepted. containsText() relies on this, as it reads each needle with
            // toString() without checking its type.
            const bool one = filter.value.isString();
            const bool list = filter.value.isArray() && !filter.value.toArray().empty()
                && int(filter.value.toArray().size()) <= documents::kMaxTextNeedles
                && std::all_of(filter.value.toArray().begin(), filter.value.toArray().end(), [](const Value &v) { return v.isString(); });
            if (!one && !list)
                invalid(QStringLiteral("'text-contains' needs a string or a list of at most %1 strings.").arg(documents::kMaxTextNeedles));
        }
        // Looks at the filter's value itself, not inside it: a null within an 'in' or 'not-in'
        // list passes this check.
        if ((filter.value.isNull() || filter.value.isNaN()) && op != Op::Equal && op != Op::NotEqual)
            invalid(QStringLiteral("null and NaN can only be compared with '==' and '!='."));
        if (op == Op::NotIn)
            hasNotIn = true;
        if (op == Op::NotEqual)
            hasNotEqual = true;
        // Ids are compared as plain last segments later, so each id operand must be a string and
        // is rewritten here, inside the stored filter.
        if (filter.field.isDocumentId()) {
            if (QueryDefinition::isArrayOperator(op))
                invalid(QStringLiteral("The document id is not an array."));
            if (QueryDefinition::isDisjunctive(op)) {
                ArrayValue ids;
                for (const Value &item : filter.value.toArray()) {
                    if (!item.isString())
                        invalid(QStringLiteral("Document ids must be strings."));
                    ids.push_back(idValue(item));
                }
                filter.value = Value(std::move(ids));
            } else {
                if (!filter.value.isString())
                    invalid(QStringLiteral("Document ids must be strings."));
                filter.value = idValue(filter.value);
            }
        }
        // '!=' and 'not-in' count as inequalities too. "a > 1" with "a < 9" passes, while "a > 1"
        // with "b != 2" fails.
        if (QueryDefinition::isInequality(op)) {
            if (inequalityField_ && !(*inequalityField_ == filter.field))
                invalid(QStringLiteral("All inequality filters must be on the same field, not on \"%1\" and \"%2\".")
                            .arg(inequalityField_->toString(), filter.field.toString()));
            inequalityField_ = filter.field;
        }
    }
    if (arrayFilters > 1)
        invalid(QStringLiteral("Only one 'array-contains' or 'array-contains-any' filter is allowed."));
    if (disjunctions > 1)
        invalid(QStringLiteral("Only one 'in', 'not-in' or 'array-contains-any' filter is allowed."));
    if (textFilters > 1)
        invalid(QStringLiteral("Only one 'text-contains' filter is allowed."));
    if (hasNotIn && hasNotEqual)
        invalid(QStringLiteral("'not-in' cannot be combined with '!='."));

    for (const QueryDefinition::Order &order : definition_.orderBy) {
        if (order.field.isEmpty())
            invalid(QStringLiteral("orderBy needs a field."));
    }
    // An inequality may be on another field than the order (a list of a period in the list's own
    // order): the engines walk the order and test the inequality on the way, or walk the
    // inequality's rows and sort what they find.
    if (definition_.limit && *definition_.limit <= 0)
        invalid(QStringLiteral("The limit must be positive."));
    // With both checks passed, a limit is at least 1, which lets finish() convert it to size_t
    // without a sign problem.
    if (definition_.limit && *definition_.limit > documents::kMaxQueryLimit)
        invalid(QStringLiteral("The limit may be at most %1.").arg(documents::kMaxQueryLimit));
    if (definition_.limitType == QueryDefinition::LimitType::Last && definition_.orderBy.empty())
        invalid(QStringLiteral("limitToLast needs at least one orderBy."));

    // Example: a filter "age > 5" without orderBy gives age, then id, both ascending; orderBy name
    // descending gives name, then id, both descending. The id takes the direction of the key
    // before it and breaks ties between documents with equal keys. An order that already ends in
    // the id gets no second one.
    order_ = definition_.orderBy;
    if (order_.empty() && inequalityField_)
        order_.push_back({*inequalityField_, false});
    if (order_.empty() || !order_.back().field.isDocumentId())
        order_.push_back({FieldPath::documentId(), order_.empty() ? false : order_.back().descending});

    // The size is checked against order_, implicit keys included: with the order name, id a cursor
    // may hold one or two values, and three fail. This bound is what makes indexing order_ by
    // cursor position valid in compareToBound().
    for (std::optional<QueryDefinition::Bound> *bound : {&definition_.startAt, &definition_.endAt}) {
        if (!*bound)
            continue;
        if ((*bound)->position.empty() || (*bound)->position.size() > order_.size())
            invalid(QStringLiteral("A cursor needs between one value and one value per orderBy."));
        for (size_t i = 0; i < (*bound)->position.size(); ++i) {
            rejectSentinels((*bound)->position[i]);
            if (order_[i].field.isDocumentId()) {
                if (!(*bound)->position[i].isString())
                    invalid(QStringLiteral("A document id cursor must be a string."));
                (*bound)->position[i] = idValue((*bound)->position[i]);
            }
        }
    }
}

// Returns null when the document has no such value. Otherwise the pointer leads either into `doc`
// or to `scratch`, so it holds only while both live and `scratch` is not reused; two values needed
// at once need two scratches. `field` must not be empty, since its first segment is read without a
// check.
const Value *QueryMatcher::sortValue(const StoredDocument &doc, const FieldPath &field, Value &scratch)
{
    if (field.isDocumentId()) {
        scratch = Value(doc.path.lastSegment());
        return &scratch;
    }
    if (IndexPlan::isComputedName(field.segments().front())) {
        // The collection's id, without making the parent path.
        const QStringList &segments = doc.path.segments();
        // The collection is the second last segment: for "lists/a/items/b" that is "items".
        const QString collectionId = segments.size() >= 2 ? segments.at(segments.size() - 2) : QString();
        std::optional<Value> computed = IndexPlan::computeInApplication(collectionId, field.segments().front(), doc.fields);
        if (!computed)
            return nullptr;
        if (field.size() == 1) {
            scratch = std::move(*computed);
            return &scratch;
        }
        const Value *inside = computed->find(FieldPath(field.segments().mid(1)));
        if (!inside)
            return nullptr;
        // `inside` points into `computed`, which is gone when this method returns, so the value is
        // copied out before its address is handed back.
        Value found = *inside;
        scratch = std::move(found);
        return &scratch;
    }
    const auto it = doc.fields.find(field.segments().front());
    if (it == doc.fields.end())
        return nullptr;
    if (field.size() == 1)
        return &it->second;
    return it->second.find(FieldPath(field.segments().mid(1)));
}

// Expects a filter as the constructor leaves it: an id operand still written as a path would be
// compared whole with the bare id. Because a missing field fails first, even '!=' and 'not-in'
// leave out documents without the field.
bool QueryMatcher::matchesFilter(const QueryDefinition::Filter &filter, const StoredDocument &doc)
{
    Value scratch;
    const Value *v = sortValue(doc, filter.field, scratch);
    if (!v)
        return false; // a missing field never matches
    switch (filter.op) {
    case Op::Equal:
        return equalsForQuery(*v, filter.value);
    case Op::NotEqual:
        return !equalsForQuery(*v, filter.value);
    case Op::LessThan:
    case Op::LessThanOrEqual:
    case Op::GreaterThan:
    case Op::GreaterThanOrEqual: {
        // Ranges stay within one type: "> 5" does not match a string, whatever order
        // Value::compare gives mixed types.
        if (typeRank(*v) != typeRank(filter.value) || v->isNaN())
            return false;
        const int c = Value::compare(*v, filter.value);
        switch (filter.op) {
        case Op::LessThan:
            return c < 0;
        case Op::LessThanOrEqual:
            return c <= 0;
        case Op::GreaterThan:
            return c > 0;
        default:
            return c >= 0;
        }
    }
    case Op::In:
        return containsValue(filter.value.toArray(), *v);
    case Op::NotIn:
        // A null in the list makes 'not-in' match no document at all, whatever else the list
        // holds.
        if (containsValue(filter.value.toArray(), Value()))
            return false;
        return !containsValue(filter.value.toArray(), *v);
    case Op::ArrayContains:
        return v->isArray() && containsValue(v->toArray(), filter.value);
    case Op::ArrayContainsAny:
        if (!v->isArray())
            return false;
        for (const Value &wanted : filter.value.toArray()) {
            if (containsValue(v->toArray(), wanted))
                return true;
        }
        return false;
    case Op::ContainsText:
        return containsText(*v, filter.value);
    }
    return false;
}

// Filters are joined by "and"; a query without filters accepts each document here.
bool QueryMatcher::matchesFilters(const StoredDocument &doc) const
{
    for (const QueryDefinition::Filter &filter : definition_.filters) {
        if (!matchesFilter(filter, doc))
            return false;
    }
    return true;
}

bool QueryMatcher::matches(const StoredDocument &doc) const
{
    if (!matchesFilters(doc))
        return false;
    Value scratch;
    // Checking the explicit keys is enough: an implicit inequality key has already been found
    // present by its own filter, and the document id comes from the path.
    for (const QueryDefinition::Order &order : definition_.orderBy) {
        if (!sortValue(doc, order.field, scratch))
            return false; // ordering by a field leaves out documents without it
    }
    return withinBounds(doc);
}

int QueryMatcher::compare(const StoredDocument &a, const StoredDocument &b) const
{
    // Two scratches, because both pointers are in use at the same time and may each lead to a
    // computed value or an id.
    Value sa, sb;
    for (const QueryDefinition::Order &order : order_) {
        const Value *va = sortValue(a, order.field, sa);
        const Value *vb = sortValue(b, order.field, sb);
        int c;
        // A missing value sorts before a present one when ascending: 0 - 1 gives -1. finish()
        // repeats these key rules on its cached keys, so a change here must be made there too.
        if (!va || !vb)
            c = (va ? 1 : 0) - (vb ? 1 : 0);
        else if (order.field.isDocumentId())
            c = compareUtf8Order(va->toString(), vb->toString());
        else
            c = Value::compare(*va, *vb);
        if (c != 0)
            return order.descending ? -c : c;
    }
    return 0;
}

// Negative means the document comes before the cursor in the query's order, descending keys
// included: with age descending and a cursor at 30, age 40 compares as greater and is flipped to
// negative. Only the keys the cursor names are compared, so a cursor of just "Bob" ties with each
// document of that name.
int QueryMatcher::compareToBound(const StoredDocument &doc, const QueryDefinition::Bound &bound) const
{
    Value scratch;
    for (size_t i = 0; i < bound.position.size(); ++i) {
        const QueryDefinition::Order &order = order_[i];
        const Value *v = sortValue(doc, order.field, scratch);
        int c = v ? Value::compare(*v, bound.position[i]) : -1;
        if (c != 0)
            return order.descending ? -c : c;
    }
    return 0;
}

bool QueryMatcher::withinBounds(const StoredDocument &doc) const
{
    // A tie is kept only by an inclusive cursor. So with one value given, startAfter skips the
    // whole group sharing that value, not a single document.
    if (definition_.startAt) {
        const int c = compareToBound(doc, *definition_.startAt);
        if (c < 0 || (c == 0 && !definition_.startAt->inclusive))
            return false;
    }
    if (definition_.endAt) {
        const int c = compareToBound(doc, *definition_.endAt);
        if (c > 0 || (c == 0 && !definition_.endAt->inclusive))
            return false;
    }
    return true;
}

std::vector<StoredDocument> QueryMatcher::finish(std::vector<StoredDocument> matched) const
{
    // Each document's keys once: a computed key is worked out from the document's fields, which a
    // comparison would do again every time.
    struct Keyed {
        std::vector<std::optional<Value>> keys;
        // Position in `matched`. The sort moves only these small records, and the documents follow
        // once afterwards.
        size_t at = 0;
    };
    std::vector<Keyed> keyed(matched.size());
    for (size_t i = 0; i < matched.size(); ++i) {
        keyed[i].at = i;
        keyed[i].keys.reserve(order_.size());
        for (const QueryDefinition::Order &order : order_) {
            Value scratch;
            const Value *v = sortValue(matched[i], order.field, scratch);
            // The value is copied because it may sit in `scratch`, which ends with this pass of
            // the loop.
            keyed[i].keys.push_back(v ? std::optional<Value>(*v) : std::nullopt);
        }
    }
    const auto before = [this](const Keyed &a, const Keyed &b) {
        for (size_t k = 0; k < order_.size(); ++k) {
            const std::optional<Value> &va = a.keys[k];
            const std::optional<Value> &vb = b.keys[k];
            int c;
            if (!va || !vb)
                c = (va ? 1 : 0) - (vb ? 1 : 0);
            else if (order_[k].field.isDocumentId())
                c = compareUtf8Order(va->toString(), vb->toString());
            else
                c = Value::compare(*va, *vb);
            if (c != 0)
                return (order_[k].descending ? -c : c) < 0;
        }
        return false;
    };
    // A page read along an index arrives in order already: one pass tells, instead of a sort.
    if (!std::is_sorted(keyed.begin(), keyed.end(), before)) {
        std::sort(keyed.begin(), keyed.end(), before);
        std::vector<StoredDocument> sorted;
        // Each position occurs once in `keyed`, so no document is moved from twice.
        sorted.reserve(matched.size());
        for (const Keyed &k : keyed)
            sorted.push_back(std::move(matched[k.at]));
        matched = std::move(sorted);
    }
    // Must follow the sort, as the cut goes by position. With five documents and a limit of 2,
    // First keeps the first two, and Last erases the first three and keeps the other two, still in
    // the query's order.
    if (definition_.limit && qint64(matched.size()) > *definition_.limit) {
        const size_t keep = size_t(*definition_.limit);
        if (definition_.limitType == QueryDefinition::LimitType::First)
            matched.resize(keep);
        else
            matched.erase(matched.begin(), matched.end() - qsizetype(keep));
    }
    return matched;
}

} // namespace cloud
