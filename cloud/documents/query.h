#pragma once

#include "cloud/cloud_export.h"
#include "cloud/back_end_exception.h"
#include "cloud/documents/get_options.h"
#include "cloud/documents/listener_registration.h"
#include "cloud/documents/query_snapshot.h"
#include "cloud/documents/query_definition.h"

#include <QCoroTask>

#include <functional>
#include <memory>

namespace cloud {

class DocumentBackend;

// A read of a collection: filters, order, cursors and a limit, built step by step (each step
// returns a new query). Invalid combinations fail with "invalid-argument" when the query runs.
class KORVALINE_CLOUD_EXPORT Query {
public:
    enum class Direction { Ascending, Descending };
    using Operator = QueryDefinition::Operator;

    Query() = default;
    Query(std::shared_ptr<DocumentBackend> client, QueryDefinition definition);

    Query where(const FieldPath &field, Operator op, const Value &value) const;
    Query where(const QString &field, Operator op, const Value &value) const { return where(FieldPath::fromDotted(field), op, value); }
    Query whereEqualTo(const QString &field, const Value &value) const { return where(field, Operator::Equal, value); }
    Query whereNotEqualTo(const QString &field, const Value &value) const { return where(field, Operator::NotEqual, value); }
    Query whereLessThan(const QString &field, const Value &value) const { return where(field, Operator::LessThan, value); }
    Query whereLessThanOrEqualTo(const QString &field, const Value &value) const { return where(field, Operator::LessThanOrEqual, value); }
    Query whereGreaterThan(const QString &field, const Value &value) const { return where(field, Operator::GreaterThan, value); }
    Query whereGreaterThanOrEqualTo(const QString &field, const Value &value) const { return where(field, Operator::GreaterThanOrEqual, value); }
    Query whereArrayContains(const QString &field, const Value &value) const { return where(field, Operator::ArrayContains, value); }
    Query whereArrayContainsAny(const QString &field, const ArrayValue &values) const { return where(field, Operator::ArrayContainsAny, Value(values)); }
    Query whereIn(const QString &field, const ArrayValue &values) const { return where(field, Operator::In, Value(values)); }
    Query whereNotIn(const QString &field, const ArrayValue &values) const { return where(field, Operator::NotIn, Value(values)); }

    Query orderBy(const FieldPath &field, Direction direction = Direction::Ascending) const;
    Query orderBy(const QString &field, Direction direction = Direction::Ascending) const { return orderBy(FieldPath::fromDotted(field), direction); }
    Query limit(qint64 count) const;
    Query limitToLast(qint64 count) const;

    // Cursors by the values of the orderBy fields, in order.
    Query startAt(const ArrayValue &values) const;
    Query startAfter(const ArrayValue &values) const;
    Query endAt(const ArrayValue &values) const;
    Query endBefore(const ArrayValue &values) const;
    // Cursors at a document: its values of the orderBy fields and its id.
    Query startAt(const DocumentSnapshot &document) const;
    Query startAfter(const DocumentSnapshot &document) const;
    Query endAt(const DocumentSnapshot &document) const;
    Query endBefore(const DocumentSnapshot &document) const;

    QCoro::Task<QuerySnapshot> get(GetOptions options = {}) const;
    // How many documents get() would give without the limit, read as get() is: the access rules
    // decide which documents count.
    QCoro::Task<qint64> count() const;
    // `onNext` gets the first result and then one snapshot per committed change that alters the
    // result; `onError` at most once, after which the listener has ended.
    ListenerRegistration addSnapshotListener(std::function<void(const QuerySnapshot &)> onNext,
                                             std::function<void(const BackEndException &)> onError = {}) const;

    const QueryDefinition &definition() const { return definition_; }

protected:
    std::shared_ptr<DocumentBackend> client_;
    QueryDefinition definition_;

private:
    Query withBound(const ArrayValue &values, bool start, bool inclusive) const;
    Query withBound(const DocumentSnapshot &document, bool start, bool inclusive) const;
};

} // namespace cloud
