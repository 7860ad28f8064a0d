#pragma once

#include "cloud/documents/field_path.h"
#include "cloud/documents/resource_path.h"
#include "cloud/documents/value.h"

#include <optional>
#include <vector>

namespace cloud {

// What a query asks for, independent of any engine: the collection, the filters, the order, the
// cursors and the limit, as the caller built them.
struct QueryDefinition {
    // ContainsText: the field's string, or one string of its array, holds the value (a string)
    // or one of the values (a list of strings) as a substring, compared as stored (callers fold
    // both sides alike). The collection's text field answers it from its substring index.
    enum class Operator { LessThan, LessThanOrEqual, Equal, NotEqual, GreaterThanOrEqual, GreaterThan, ArrayContains, ArrayContainsAny, In, NotIn,
                          ContainsText };
    enum class LimitType { First, Last };

    struct Filter {
        FieldPath field;
        Operator op = Operator::Equal;
        Value value;
    };
    struct Order {
        FieldPath field;
        bool descending = false;
    };
    // A cursor: values for the leading sort keys (the document id, as a string, stands for the
    // final key). `inclusive` is startAt/endAt, otherwise startAfter/endBefore.
    struct Bound {
        std::vector<Value> position;
        bool inclusive = true;
    };

    ResourcePath collection;
    std::vector<Filter> filters;
    std::vector<Order> orderBy;
    std::optional<qint64> limit;
    LimitType limitType = LimitType::First;
    std::optional<Bound> startAt;
    std::optional<Bound> endAt;

    static bool isInequality(Operator op)
    {
        return op == Operator::LessThan || op == Operator::LessThanOrEqual || op == Operator::GreaterThan
            || op == Operator::GreaterThanOrEqual || op == Operator::NotEqual || op == Operator::NotIn;
    }
    static bool isRange(Operator op)
    {
        return op == Operator::LessThan || op == Operator::LessThanOrEqual || op == Operator::GreaterThan
            || op == Operator::GreaterThanOrEqual;
    }
    static bool isArrayOperator(Operator op) { return op == Operator::ArrayContains || op == Operator::ArrayContainsAny; }
    static bool isDisjunctive(Operator op) { return op == Operator::In || op == Operator::NotIn || op == Operator::ArrayContainsAny; }
};

} // namespace cloud
