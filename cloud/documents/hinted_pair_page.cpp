/*
 * Finds declared index pairs for limited, sorted pages and reads a page narrowed by hints as
 * several smaller queries. pagePair looks for a filter of the query that has a pair with the sort
 * field. readHintedPairPage first makes sure that every hint has such a pair, then runs one query
 * per hint through the caller's function and merges the results. An empty optional means the
 * engine must read the page itself; an empty vector is a finished, empty page.
 */
#include "cloud/documents/hinted_pair_page.h"

#include "cloud/back_end_exception.h"

#include <QSet>

namespace cloud {

PagePair pagePair(const QueryDefinition &definition, const FieldPath &sortField, const IndexPlan::Collection *plan)
{
    if (!plan)
        return {};
    for (size_t i = 0; i < definition.filters.size(); ++i) {
        const QueryDefinition::Filter &f = definition.filters[i];
        if (f.field.isDocumentId())
            continue;
        const IndexPlan::Pair *pair = nullptr;
        if (f.op == QueryDefinition::Operator::Equal)
            pair = plan->pair(f.field.toString(), sortField.toString(), IndexPlan::Pair::Match::Equals);
        else if (f.op == QueryDefinition::Operator::ArrayContains)
            pair = plan->pair(f.field.toString(), sortField.toString(), IndexPlan::Pair::Match::ArrayContains);
        if (pair)
            return {pair, int(i)};
    }
    return {};
}

std::optional<std::vector<StoredDocument>> readHintedPairPage(
    const QueryMatcher &matcher, const ListRestriction &restriction, const IndexPlan::Collection *plan,
    const std::function<std::vector<StoredDocument>(const QueryMatcher &, const ListRestriction &)> &run)
{
    const QueryDefinition &definition = matcher.definition();
    if (!plan || !definition.limit || !restriction.hinted())
        return std::nullopt;
    const QueryDefinition::Order &first = matcher.normalizedOrder().front();
    if (first.field.isDocumentId())
        return std::nullopt;
    // All or nothing: a hint without a pair would leave its documents out of the union, so this is
    // settled before any query runs.
    for (const IndexHint &hint : restriction.anyOf) {
        const auto match = hint.kind == IndexHint::Kind::ArrayContains ? IndexPlan::Pair::Match::ArrayContains : IndexPlan::Pair::Match::Equals;
        if (!plan->pair(hint.field.toString(), first.field.toString(), match))
            return std::nullopt;
    }
    // Each part's filter already says which hint it meets; the predicate still decides.
    const ListRestriction predicateOnly{restriction.predicate, {}};
    std::vector<std::vector<StoredDocument>> parts;
    for (const IndexHint &hint : restriction.anyOf) {
        // The copy keeps the order and the limit. With limit 10 and two hints, up to 20 documents
        // are merged, and the page's 10 are among them because each is within the first 10 of its
        // own part.
        QueryDefinition part = definition;
        part.filters.push_back(hint.asFilter());
        std::optional<QueryMatcher> partMatcher;
        try {
            partMatcher.emplace(part);
        } catch (const BackEndException &) {
            // The query's own filters leave no room for the hint's (a second array filter).
            return std::nullopt;
        }
        parts.push_back(run(*partMatcher, predicateOnly));
    }
    // A document meeting several hints is in several parts.
    std::vector<StoredDocument> merged;
    QSet<QString> seen;
    for (std::vector<StoredDocument> &part : parts) {
        for (StoredDocument &doc : part) {
            QString key = doc.path.toString();
            if (seen.contains(key))
                continue;
            seen.insert(std::move(key));
            merged.push_back(std::move(doc));
        }
    }
    return matcher.finish(std::move(merged));
}

} // namespace cloud
