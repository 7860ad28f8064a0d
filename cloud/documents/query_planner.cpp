/*
 * Turns a query into a ScanPlan and into the SQL conditions that carry it out over index rows.
 * planQuery settles the order first, then a text, range or pair walk, then tries a page from the
 * hints' pairs, and only after that picks a driving filter. narrowingFilters, sortKeyBounds and
 * firstWindow read the finished plan, so they come after it. The condition builders grow one SQL
 * text and one SqlParams together, and what they select is only a set of candidates that the
 * matcher still decides on.
 */
#include "cloud/documents/query_planner.h"

#include "cloud/documents/index_key_encoder.h"
#include "cloud/documents/index_rows.h"

#include <QDebug>
#include <QStringList>

#include <algorithm>

namespace cloud {

using Op = QueryDefinition::Operator;

QString SqlParams::add(Value value)
{
    // The value goes in before the size is read, so numbering starts at 1: the first call returns
    // ?1 or $1, and the value sits at index 0 for set().
    values_.push_back(std::move(value));
    return (style_ == Style::Sqlite ? QStringLiteral("?%1") : QStringLiteral("$%1")).arg(values_.size());
}

bool isSelective(QueryDefinition::Operator op)
{
    // Each value of an `array-contains-any` is one look-up like an `in`'s; a document holding two
    // of them is read once all the same.
    return op == Op::Equal || op == Op::In || op == Op::ArrayContains || op == Op::ArrayContainsAny;
}

// Every piece starts with " AND ", so the text must already hold a condition when this is called.
void valueCondition(const QueryDefinition::Filter &filter, const QString &column, QString &sql, SqlParams &params, const QByteArray &prefix)
{
    switch (filter.op) {
    case Op::Equal:
    case Op::ArrayContains:
        sql += QStringLiteral(" AND %1 = %2").arg(column, params.add(prefix + indexKeyOf(filter.value)));
        break;
    case Op::In:
    case Op::ArrayContainsAny: {
        QStringList marks;
        for (const Value &v : filter.value.toArray())
            marks.append(params.add(prefix + indexKeyOf(v)));
        // PostgreSQL has no empty list; SQLite's means the same as this.
        if (marks.isEmpty())
            sql += QStringLiteral(" AND 1 = 0");
        else
            sql += QStringLiteral(" AND %1 IN (%2)").arg(column, marks.join(QLatin1Char(',')));
        break;
    }
    case Op::LessThan:
    case Op::LessThanOrEqual: {
        // A range stays inside the type of the filter's value: "< 5" becomes at least the type's
        // lowest key and at most the key of 5. A document holding exactly 5 is therefore a
        // candidate, and the matcher drops it. Separate statements also fix the parameter numbers,
        // which two add calls in one argument list would leave to the compiler.
        const QString low = params.add(prefix + IndexKeyEncoder::typeLowerBound(filter.value));
        const QString high = params.add(prefix + indexKeyOf(filter.value));
        sql += QStringLiteral(" AND %1 >= %2 AND %1 <= %3").arg(column, low, high);
        break;
    }
    case Op::GreaterThan:
    case Op::GreaterThanOrEqual: {
        const QString low = params.add(prefix + indexKeyOf(filter.value));
        const QString high = params.add(prefix + IndexKeyEncoder::typeUpperBound(filter.value));
        // The type's upper bound is exclusive, while the filter's own bound stays inclusive even
        // for a strict "greater than".
        sql += QStringLiteral(" AND %1 >= %2 AND %1 < %3").arg(column, low, high);
        break;
    }
    case Op::NotEqual:
    case Op::NotIn:
        // Only presence narrows: a missing field never matches.
        break;
    case Op::ContainsText:
        // A substring index answers it where there is one, never the field's rows.
        break;
    }
}

// Unlike valueCondition, the text begins without " AND ", so the caller supplies the joining word.
bool indexCondition(const QueryDefinition::Filter &filter, const IndexTable &table, const QString &alias, QString &sql, SqlParams &params)
{
    if (filter.field.isDocumentId())
        return false;
    // Equal and ArrayContains produce the same key comparison; the row kind alone tells a field's
    // own value from an element of its array.
    const int kind = QueryDefinition::isArrayOperator(filter.op) ? IndexRow::kElement : IndexRow::kValue;
    sql += QStringLiteral("%1.field = %2 AND %1.kind = %3").arg(alias, params.add(filter.field.toString())).arg(kind);
    valueCondition(filter, alias + QLatin1Char('.') + table.keyColumn, sql, params);
    return true;
}

// The filter must not be on the document id: indexCondition then adds nothing, and the subquery
// would end in a bare AND.
QString rowExists(const QueryDefinition::Filter &filter, const IndexTable &table, const QString &alias, const QString &collParam, const QString &docExpr,
                  SqlParams &params, const char *joiner)
{
    QString cond;
    indexCondition(filter, table, alias, cond, params);
    return QStringLiteral("%1 (SELECT 1 FROM %2 %3 WHERE %3.coll = %4 AND %3.doc = %5 AND %6)")
        .arg(QLatin1String(joiner), table.name, alias, collParam, docExpr, cond);
}

QString hintCondition(const ListRestriction &restriction, const std::function<bool(const FieldPath &)> &hasRows, const IndexTable &table,
                      const QString &collParam, const QString &docExpr, SqlParams &params)
{
    if (!restriction.hinted())
        return {};
    // Decided before any parameter is added, so the early return leaves none behind that the
    // statement does not use. It also keeps document id hints away from rowExists.
    if (!std::all_of(restriction.anyOf.begin(), restriction.anyOf.end(), [&](const IndexHint &hint) { return hasRows(hint.field); }))
        return {};
    QStringList any;
    for (size_t i = 0; i < restriction.anyOf.size(); ++i)
        any.append(rowExists(restriction.anyOf[i].asFilter(), table, QStringLiteral("h%1").arg(i), collParam, docExpr, params));
    // The parentheses keep the ORs from loosening the conditions before them. Two hints give " AND
    // (EXISTS (... h0 ...) OR EXISTS (... h1 ...))".
    return QStringLiteral(" AND (%1)").arg(any.join(QStringLiteral(" OR ")));
}

bool IndexedFields::has(const IndexPlan::Collection *plan, const ResourcePath &collection, const FieldPath &field)
{
    if (field.isDocumentId())
        return false;
    if (!plan)
        return true;
    const QString name = field.toString();
    if (plan->indexes(name))
        return true;
    // emplace reports an insertion only the first time. The key is the last path segment, so
    // collections of the same name under different parents share one message.
    if (reported_.emplace(collection.lastSegment(), name).second) {
        qDebug().noquote() << QStringLiteral("The index plan of %1 names no %2: queries on it check the collection's documents one by one.")
                                  .arg(collection.lastSegment(), name);
    }
    return false;
}

namespace {

ScanPlan planScan(const QueryMatcher &matcher, const IndexPlan::Collection *plan, bool textDrives, const ScanQuestions &ask)
{
    const QueryDefinition &definition = matcher.definition();
    ScanPlan scan;
    // The plan keeps a pointer into the matcher's order, so the matcher must outlive the plan.
    scan.first = &matcher.normalizedOrder().front();
    const FieldPath &sortField = scan.first->field;
    scan.byId = sortField.isDocumentId();
    scan.textDrives = textDrives;
    // No limit gives 0 here, so whether the query is a page must be read from definition.limit or
    // scan.limited, not from this number.
    scan.pageLimit = std::clamp<qint64>(definition.limit.value_or(0), 0, documents::kMaxQueryLimit);
    // A range on another field than the order (a list's period) that holds few documents: its
    // rows name the candidates, and the page is sorted from them.
    for (size_t i = 0; i < definition.filters.size() && definition.limit && !scan.byId && !scan.narrowed(); ++i) {
        const QueryDefinition::Filter &f = definition.filters[i];
        // The tests run from cheap to costly, as drivesPage may count rows. The first range that
        // passes ends the loop, because narrowed() then holds.
        if (QueryDefinition::isRange(f.op) && !(f.field == sortField) && ask.hasRows(f.field) && ask.drivesPage(f, *definition.limit)) {
            scan.driver = int(i);
            scan.rangeDrives = true;
        }
    }
    if (definition.limit && !scan.byId && !scan.narrowed()) {
        const PagePair chosen = pagePair(definition, sortField, plan);
        scan.pair = chosen.pair;
        scan.pairFilter = chosen.filter;
    }
    // A page sorted on a field without index rows is read like a whole list; QueryMatcher::finish
    // sorts it and cuts the page.
    scan.limited = definition.limit.has_value() && (scan.byId || scan.pair || ask.hasRows(sortField));
    // Either a descending order or limitToLast turns the walk around, and both together cancel
    // out: ascending with limitToLast walks descending, descending with limitToLast walks
    // ascending.
    scan.scanDescending = scan.first->descending != (definition.limitType == QueryDefinition::LimitType::Last);
    return scan;
}

void chooseDriver(ScanPlan &scan, const QueryDefinition &definition, const ScanQuestions &ask)
{
    if (scan.pair || scan.narrowed())
        return;
    const FieldPath &sortField = scan.first->field;
    // A selective filter drives when it matches few rows (or when the whole result is needed
    // anyway); otherwise the sort key's own rows do.
    for (size_t i = 0; i < definition.filters.size() && scan.driver < 0; ++i) {
        const QueryDefinition::Filter &f = definition.filters[i];
        // On a page walked by the sort field's rows, a filter on that same field is no driver.
        // sortKeyBounds turns it into bounds of the walk, or narrowingFilters takes it if it is an
        // array operator.
        if (isSelective(f.op) && ask.hasRows(f.field) && !(scan.limited && !scan.byId && f.field == sortField))
            scan.driver = int(i);
    }
    // Ranges are considered only when the whole result is read and no selective filter was found.
    for (size_t i = 0; i < definition.filters.size() && scan.driver < 0 && !scan.limited; ++i) {
        const QueryDefinition::Filter &f = definition.filters[i];
        if (QueryDefinition::isRange(f.op) && ask.hasRows(f.field))
            scan.driver = int(i);
    }
    // Only the first selective filter is put to this question. If it matches too many rows, the
    // sort key's rows drive and the other filters are left to narrowingFilters. A limited plan
    // always has a limit, so the dereference holds.
    if (scan.driver >= 0 && scan.limited && !ask.drivesPage(definition.filters[size_t(scan.driver)], *definition.limit))
        scan.driver = -1;
}

} // namespace

PlannedQuery planQuery(const QueryMatcher &matcher, const ListRestriction &restriction, const IndexPlan::Collection *plan, bool textDrives,
                       const ScanQuestions &ask, DocumentEngine::Reader &reader)
{
    PlannedQuery planned{planScan(matcher, plan, textDrives, ask), std::nullopt};
    if (planned.scan.mayReadHintedPairs()) {
        planned.page = readHintedPairPage(matcher, restriction, plan,
                                          [&reader](const QueryMatcher &part, const ListRestriction &narrowed) { return reader.query(part, narrowed); });
        if (planned.page)
            return planned;
    }
    // This may count index rows, so it waits until no ready page has come back.
    chooseDriver(planned.scan, matcher.definition(), ask);
    return planned;
}

// Returns positions in definition.filters. On a page walked by price, with the filters price > 5
// and tag == "x", price is skipped as a bound of the walk and the result is {1}.
std::vector<int> narrowingFilters(const ScanPlan &scan, const QueryDefinition &definition, int textFilter,
                                  const std::function<bool(const FieldPath &)> &hasRows)
{
    std::vector<int> narrowing;
    for (size_t i = 0; i < definition.filters.size(); ++i) {
        const QueryDefinition::Filter &f = definition.filters[i];
        if (int(i) == scan.driver || int(i) == scan.pairFilter || int(i) == textFilter)
            continue;
        // The excluded operators put no condition on the key, so a row check for them would test
        // no more than that the field has a row.
        if (f.op == Op::NotEqual || f.op == Op::NotIn || f.op == Op::ContainsText || !hasRows(f.field))
            continue;
        // Bounds of the walked key (sortKeyBounds).
        if (scan.limited && !scan.byId && f.field == scan.first->field && !QueryDefinition::isArrayOperator(f.op))
            continue;
        narrowing.push_back(int(i));
    }
    return narrowing;
}

void sortKeyBounds(const ScanPlan &scan, const QueryDefinition &definition, const QString &keyExpr, const QByteArray &prefix, QString &sql,
                   SqlParams &params)
{
    if (!scan.limited || scan.byId)
        return;
    for (const QueryDefinition::Filter &f : definition.filters) {
        // The same test as in narrowingFilters, with the opposite outcome. Keep the two in step,
        // or a filter on the sort key is applied twice or narrows nothing.
        if (f.field == scan.first->field && !QueryDefinition::isArrayOperator(f.op))
            valueCondition(f, keyExpr, sql, params, prefix);
    }
    const auto cursorBound = [&](const std::optional<QueryDefinition::Bound> &bound, bool isStart) {
        if (!bound || bound->position.empty())
            return;
        // The bound follows the query's order, not the direction of the walk. A start at 10 means
        // key >= 10 when ascending and key <= 10 when descending. It stays inclusive because
        // documents that tie on the first value may still belong to the page.
        const bool lower = isStart != scan.first->descending;
        sql += (lower ? QStringLiteral(" AND %1 >= %2") : QStringLiteral(" AND %1 <= %2")).arg(keyExpr, params.add(prefix + indexKeyOf(bound->position.front())));
    };
    cursorBound(definition.startAt, true);
    cursorBound(definition.endAt, false);
}

qint64 firstWindow(const ScanPlan &scan, const QueryDefinition &definition, const ListRestriction &restriction)
{
    // A pair's rows already decide its own filter, so one filter is allowed for there and none
    // otherwise.
    const bool acceptsEvery = definition.filters.size() == (scan.pair ? 1u : 0u) && !definition.startAt && !definition.endAt && !restriction.predicate;
    // The extra row lets PageCollector close the page. With a limit of 20 and a window of 20, a
    // full window would look unfinished and be read again with 160. When candidates may be
    // refused, a limit of 20 gives 84 and a limit of 100 gives 200. The result is at least 1, so
    // it never means readWindows' unlimited walk.
    return acceptsEvery ? scan.pageLimit + 1 : std::max<qint64>(2 * scan.pageLimit, scan.pageLimit + 64);
}

} // namespace cloud
