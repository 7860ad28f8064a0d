#pragma once

#include "cloud/documents/query_definition.h"
#include "cloud/documents/stored_document.h"

#include <functional>
#include <vector>

namespace cloud {

using DocumentPredicate = std::function<bool(const StoredDocument &)>;

// The exact meaning of a query, applied to documents in memory: validation, filters, the full
// sort order (explicit keys, then the implicit ones), cursors and limits. Engines narrow the
// candidates with their indexes and let this class decide.
class QueryMatcher {
public:
    // Validates the query; an invalid combination fails with "invalid-argument".
    explicit QueryMatcher(const QueryDefinition &definition);

    const QueryDefinition &definition() const { return definition_; }
    // Explicit orderBy, then the inequality field when nothing else orders, then the document id.
    const std::vector<QueryDefinition::Order> &normalizedOrder() const { return order_; }
    // The field of the inequality filters, if any.
    const std::optional<FieldPath> &inequalityField() const { return inequalityField_; }

    // Filters, presence of every ordered field, and both cursors.
    bool matches(const StoredDocument &doc) const;
    bool matchesFilters(const StoredDocument &doc) const;
    // Negative when `a` comes first in the query's order.
    int compare(const StoredDocument &a, const StoredDocument &b) const;
    // Sorts matched documents and applies the limit; the result is in the query's order.
    std::vector<StoredDocument> finish(std::vector<StoredDocument> matched) const;

    // The value a document holds for one sort key (its id for the document-id key).
    static const Value *sortValue(const StoredDocument &doc, const FieldPath &field, Value &scratch);
    static bool matchesFilter(const QueryDefinition::Filter &filter, const StoredDocument &doc);

private:
    bool withinBounds(const StoredDocument &doc) const;
    int compareToBound(const StoredDocument &doc, const QueryDefinition::Bound &bound) const;

    QueryDefinition definition_;
    std::vector<QueryDefinition::Order> order_;
    std::optional<FieldPath> inequalityField_;
};

} // namespace cloud
