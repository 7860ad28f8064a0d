#pragma once

#include "cloud/cloud_export.h"
#include "cloud/documents/document_constants.h"
#include "cloud/documents/document_engine.h"
#include "cloud/documents/hinted_pair_page.h"
#include "cloud/documents/index_plan.h"
#include "cloud/documents/list_restriction.h"
#include "cloud/documents/query_matcher.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <limits>
#include <set>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

// How both document engines turn a query into a walk over their index rows: which rows drive
// the walk, the conditions on the rows, and the page read window by window. Each engine brings
// its own statements in its own SQL dialect; what they answer is decided here, once.
namespace cloud {

// The parameters of one statement, each named by its number: "?N" for SQLite, "$N" for
// PostgreSQL. A parameter is added only where the text uses it (PostgreSQL refuses one it cannot
// type), and numbered ones leave the text's order free.
class KORVALINE_CLOUD_EXPORT SqlParams {
public:
    using Value = std::variant<qint64, QByteArray, QString>;
    enum class Style { Sqlite, Postgres };

    explicit SqlParams(Style style)
        : style_(style)
    {
    }
    // The placeholder of `value`, a new parameter.
    QString add(Value value);
    const std::vector<Value> &values() const { return values_; }
    // For a parameter that changes between runs of the same text (a window's size).
    void set(size_t index, Value value) { values_[index] = std::move(value); }

private:
    Style style_;
    std::vector<Value> values_;
};

// An engine's index-row table as its statements name it.
struct IndexTable {
    QString name; // field_index, document_index
    QString keyColumn; // the column of the cut key: value, key
};

// Whether a filter names few documents through one index look-up per value.
KORVALINE_CLOUD_EXPORT bool isSelective(QueryDefinition::Operator op);

// Appends the condition on `column` (an index key) for a filter. Cut keys and inclusive bounds
// find a superset; QueryMatcher decides on the document. On a pair's rows every key starts with
// `prefix`, the filter value's part. An empty list matches nothing.
KORVALINE_CLOUD_EXPORT void valueCondition(const QueryDefinition::Filter &filter, const QString &column, QString &sql, SqlParams &params,
                                           const QByteArray &prefix = {});
// Appends the whole condition on index rows aliased `alias` for a filter: field, kind, key.
// False, adding nothing, when no index row answers the filter (the document id).
KORVALINE_CLOUD_EXPORT bool indexCondition(const QueryDefinition::Filter &filter, const IndexTable &table, const QString &alias, QString &sql,
                                           SqlParams &params);
// "EXISTS (...)" (or `joiner` in its place): a document `docExpr` has an index row meeting the
// filter.
KORVALINE_CLOUD_EXPORT QString rowExists(const QueryDefinition::Filter &filter, const IndexTable &table, const QString &alias, const QString &collParam,
                                         const QString &docExpr, SqlParams &params, const char *joiner = "EXISTS");
// The condition that a candidate meets one of the restriction's hints, so its predicate may pass:
// " AND (EXISTS ... OR ...)". Empty when there are no hints or one has no index rows (it could
// hold for any document: the hints narrow nothing).
KORVALINE_CLOUD_EXPORT QString hintCondition(const ListRestriction &restriction, const std::function<bool(const FieldPath &)> &hasRows,
                                             const IndexTable &table, const QString &collParam, const QString &docExpr, SqlParams &params);

// Which fields of a collection have index rows, by its plan entry (none: every field). Says once
// per collection and field when one has none, so a query the plan misses shows in the log.
class KORVALINE_CLOUD_EXPORT IndexedFields {
public:
    bool has(const IndexPlan::Collection *plan, const ResourcePath &collection, const FieldPath &field);

private:
    std::set<std::pair<QString, QString>> reported_;
};

// How an engine walks a query's candidates.
struct ScanPlan {
    const QueryDefinition::Order *first = nullptr; // the first key of the query's order
    bool byId = false; // ordered by document id first
    // A page in the order of a key the engine walks in order (the id, a pair, a field's rows):
    // the walk can stop once the page is full. Other queries read every candidate and sort them.
    bool limited = false;
    // Walk the order backwards (limitToLast keeps the tail).
    bool scanDescending = false;
    qint64 pageLimit = 0;
    // Candidates named by the engine's substring index.
    bool textDrives = false;
    // The filter whose index rows name the candidates; -1: the sort key's rows or the documents.
    int driver = -1;
    // A range on another field than the order naming few documents drives this page.
    bool rangeDrives = false;
    // An equality filter with a declared pair on the sort key: the page is one range of its rows.
    const IndexPlan::Pair *pair = nullptr;
    int pairFilter = -1;

    // The candidates are named by something else than the sort key's rows.
    bool narrowed() const { return textDrives || rangeDrives; }
    // A page the access rules narrow to their hints may be read from their pairs.
    bool mayReadHintedPairs() const { return !pair && !narrowed(); }
};

// What the planner asks an engine.
struct ScanQuestions {
    // Whether a field has index rows (never the document id).
    std::function<bool(const FieldPath &)> hasRows;
    // Whether a filter's index rows are few enough to drive a page of `limit` rather than walking
    // the sort key's rows; may count them.
    std::function<bool(const QueryDefinition::Filter &, qint64 limit)> drivesPage;
};

// A planned query: the walk, or the page already read.
struct PlannedQuery {
    ScanPlan scan;
    std::optional<std::vector<StoredDocument>> page;
};
// Plans the walk of a query: its order, the part of the engine's substring index (`textDrives`,
// false for an engine without one), a range or a pair, then the filter that drives it. A page
// the access rules narrow to their hints is read from the hints' pairs instead, one range each
// through `reader` (the engine's own).
KORVALINE_CLOUD_EXPORT PlannedQuery planQuery(const QueryMatcher &matcher, const ListRestriction &restriction, const IndexPlan::Collection *plan,
                                              bool textDrives, const ScanQuestions &ask, DocumentEngine::Reader &reader);
// The query's result: the page planQuery read, or what `walk(scan)` finds on the walk it planned.
template <class Walk>
std::vector<StoredDocument> answerQuery(const QueryMatcher &matcher, const ListRestriction &restriction, const IndexPlan::Collection *plan,
                                        bool textDrives, const ScanQuestions &ask, DocumentEngine::Reader &reader, Walk &&walk)
{
    PlannedQuery planned = planQuery(matcher, restriction, plan, textDrives, ask, reader);
    if (planned.page)
        return std::move(*planned.page);
    return walk(planned.scan);
}
// The filters the walk has not decided that a candidate's index rows can narrow: neither the
// driver, the pair's nor the text filter, no bound of a walked sort key, none on the id.
KORVALINE_CLOUD_EXPORT std::vector<int> narrowingFilters(const ScanPlan &scan, const QueryDefinition &definition, int textFilter,
                                                         const std::function<bool(const FieldPath &)> &hasRows);
// Appends the bounds a walked sort key gets from filters on it and from the first cursor value.
KORVALINE_CLOUD_EXPORT void sortKeyBounds(const ScanPlan &scan, const QueryDefinition &definition, const QString &keyExpr, const QByteArray &prefix,
                                          QString &sql, SqlParams &params);

// The candidates of one query, offered in the walk's order, and what becomes of them: each
// document once, confirmed by the matcher and the restriction; on a page, the walk ends at the
// first row past a full page whose key differs from the last one taken (cut keys never reorder
// values, so later rows cannot belong to the page).
class KORVALINE_CLOUD_EXPORT PageCollector {
public:
    PageCollector(const QueryMatcher &matcher, const ListRestriction &restriction, bool limited, qint64 pageLimit)
        : matcher_(matcher)
        , restriction_(restriction)
        , limited_(limited)
        , pageLimit_(pageLimit)
    {
    }
    // Before a walk, again from the start.
    void restart()
    {
        matched_.clear();
        seen_.clear();
        lastAcceptedKey_.clear();
        closed_ = false;
    }
    // One candidate row: its document's number, its sort key and how its document is read.
    // False once the page is closed; the walk stops there.
    template <class Load>
    bool offer(qint64 id, QByteArrayView key, Load &&load)
    {
        if (limited_ && qint64(matched_.size()) >= pageLimit_ && key != QByteArrayView(lastAcceptedKey_)) {
            closed_ = true;
            return false;
        }
        if (!seen_.insert(id).second)
            return true;
        std::optional<StoredDocument> doc = load();
        if (!doc || !matcher_.matches(*doc) || !restriction_.admits(*doc))
            return true;
        if (limited_)
            lastAcceptedKey_ = key.toByteArray();
        matched_.push_back(std::move(*doc));
        return true;
    }
    bool closed() const { return closed_; }
    // The result in the query's order, cut to its limit.
    std::vector<StoredDocument> finish() { return matcher_.finish(std::move(matched_)); }

private:
    const QueryMatcher &matcher_;
    const ListRestriction &restriction_;
    bool limited_;
    qint64 pageLimit_;
    std::vector<StoredDocument> matched_;
    std::unordered_set<qint64> seen_;
    QByteArray lastAcceptedKey_;
    bool closed_ = false;
};

// The first window of a page read in windows: one row past the page when nothing but the rows
// walked decides, else room for candidates the matcher refuses. A cut key that lets a refused one
// in only makes the window grow.
KORVALINE_CLOUD_EXPORT qint64 firstWindow(const ScanPlan &scan, const QueryDefinition &definition, const ListRestriction &restriction);

// Reads a page window by window: `walk(window)` offers the candidates of a walk of at most
// `window` rows to `page` and says how many rows it walked. Candidates the matcher refuses can
// leave a window short of a page; then the window grows eightfold and the page is read again.
// A `window` of 0 walks every candidate once.
template <class Walk>
std::vector<StoredDocument> readWindows(PageCollector &page, qint64 window, Walk &&walk)
{
    // The limit is bounded (QueryMatcher refuses more than kMaxQueryLimit), and the window stops
    // growing where it could no longer be multiplied, so no client's limit overflows it.
    constexpr qint64 kWindowCeiling = std::numeric_limits<qint64>::max() / 8;
    for (;;) {
        page.restart();
        const qint64 rows = walk(window);
        if (window == 0 || page.closed() || rows < window || window >= kWindowCeiling)
            break;
        window *= 8;
    }
    return page.finish();
}

} // namespace cloud
