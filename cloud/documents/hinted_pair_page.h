#pragma once

#include "cloud/documents/index_plan.h"
#include "cloud/documents/list_restriction.h"
#include "cloud/documents/query_matcher.h"

#include <functional>
#include <optional>
#include <vector>

namespace cloud {

// The declared pair a limited page filtered by `definition` and sorted on `sortField` reads as one
// range, and the filter it serves; none when no equality or array-contains filter has one.
struct PagePair {
    const IndexPlan::Pair *pair = nullptr;
    int filter = -1;
};
PagePair pagePair(const QueryDefinition &definition, const FieldPath &sortField, const IndexPlan::Collection *plan);

// A page of a whole collection that the access rules narrow to documents meeting one of their
// hints (a member's own and granted records) is the newest of the union of one declared pair's
// range per hint: the page of each hint's query merged and cut again holds the page. When every
// hint has a pair on the page's sort field, `run` is called once per hint with the query that adds
// the hint as a filter, and the merged page is returned; otherwise nothing, and the engine reads
// the page its usual way.
std::optional<std::vector<StoredDocument>> readHintedPairPage(
    const QueryMatcher &matcher, const ListRestriction &restriction, const IndexPlan::Collection *plan,
    const std::function<std::vector<StoredDocument>(const QueryMatcher &, const ListRestriction &)> &run);

} // namespace cloud
