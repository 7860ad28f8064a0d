#pragma once

#include "cloud/documents/field_path.h"
#include "cloud/documents/query_definition.h"
#include "cloud/documents/query_matcher.h"
#include "cloud/documents/value.h"

#include <vector>

namespace cloud {

// One condition on a single field that an engine can answer from its index: the field equals
// the value, or the array in the field holds it.
struct IndexHint {
    enum class Kind { Equals, ArrayContains };

    FieldPath field;
    Kind kind = Kind::Equals;
    Value value;

    static IndexHint equals(const QString &field, Value value) { return {FieldPath({field}), Kind::Equals, std::move(value)}; }
    static IndexHint arrayContains(const QString &field, Value value) { return {FieldPath({field}), Kind::ArrayContains, std::move(value)}; }

    // The same condition as a query filter, for engines that already narrow filters by index.
    QueryDefinition::Filter asFilter() const
    {
        return {field, kind == Kind::ArrayContains ? QueryDefinition::Operator::ArrayContains : QueryDefinition::Operator::Equal, value};
    }
};

// How the access rules narrow a list they allow. `predicate` decides: when set, a document is
// in the result only if it passes. `anyOf` only helps an engine find candidates sooner: a
// document can pass the predicate only if it meets at least one of these conditions, so an
// engine may skip every document that meets none; it may as well ignore them. Without a
// predicate the conditions mean nothing and are never applied. With `hintsDecide` the rule says
// more: a document passes the predicate exactly when it meets one of `anyOf`, so an engine may
// count the list from the hints' index rows without judging a document.
struct ListRestriction {
    DocumentPredicate predicate;
    std::vector<IndexHint> anyOf;
    bool hintsDecide = false;

    bool admits(const StoredDocument &doc) const { return !predicate || predicate(doc); }
    bool hinted() const { return predicate && !anyOf.empty(); }
};

} // namespace cloud
