/*
 * Checks the data of a write and computes the fields a document has after it. Validation comes
 * first: it throws on malformed data, and the apply step relies on it, for instance when it
 * dereferences the value of a merge field without a null test. The apply step copies the document
 * as it was and sets or removes one path at a time in the copy. Sentinels are resolved against the
 * fields before the mutation, not against the half-changed copy, so one field's result never feeds
 * another's.
 */
#include "cloud/documents/mutation_applier.h"

#include "cloud/back_end_exception.h"
#include "cloud/documents/field_value.h"
#include "cloud/documents/document_constants.h"

#include <limits>

namespace cloud {

namespace {

[[noreturn]] void invalid(const QString &message)
{
    throw BackEndException(documents::kPlugin, codes::kInvalidArgument, message);
}

bool isDelete(const Value &v)
{
    return v.isSentinel() && v.sentinel()->kind() == FieldValue::Kind::Delete;
}

// Walks the value recursively and throws at the first violation. `depth` counts the levels from
// the document's root, so a top-level field starts at 1, and `inArray` stays true for everything
// below an array, maps included: a sentinel in a map in an array is refused too.
void validateValue(const Value &value, const QString &where, int depth, bool inArray)
{
    if (depth > documents::kMaxNestingDepth)
        invalid(QStringLiteral("The data at \"%1\" is nested deeper than %2 levels.").arg(where).arg(documents::kMaxNestingDepth));
    switch (value.type()) {
    case Value::Type::Sentinel:
        if (inArray)
            invalid(QStringLiteral("A FieldValue cannot be placed inside an array (at \"%1\").").arg(where));
        // The elements a sentinel carries will become array items, so they are checked as such: an
        // array union whose elements hold another sentinel is refused.
        for (const Value &element : value.sentinel()->elements())
            validateValue(element, where, depth + 1, true);
        return;
    case Value::Type::Array:
        for (const Value &element : value.toArray())
            validateValue(element, where, depth + 1, true);
        return;
    case Value::Type::Map:
        for (const auto &[key, item] : value.toMap()) {
            if (key.isEmpty())
                invalid(QStringLiteral("A field name must not be empty (in \"%1\").").arg(where));
            if (inArray && item.isSentinel())
                invalid(QStringLiteral("A FieldValue cannot be placed inside an array (at \"%1\").").arg(where));
            validateValue(item, where.isEmpty() ? key : where + QLatin1Char('.') + key, depth + 1, inArray);
        }
        return;
    default:
        return;
    }
}

// Delete markers may only stand where a whole field is removed: as an update's value or as a
// leaf of merged data, never inside a map value that is written as a whole.
void rejectNestedDeletes(const Value &value, const QString &where)
{
    if (!value.isMap())
        return;
    for (const auto &[key, item] : value.toMap()) {
        if (isDelete(item))
            invalid(QStringLiteral("FieldValue.delete() can only stand for a whole field (at \"%1\").").arg(where + QLatin1Char('.') + key));
        rejectNestedDeletes(item, where + QLatin1Char('.') + key);
    }
}

// Returns a pointer into `fields`, or null when the path leads nowhere. It is valid only while
// that map stays unchanged, and the path must have at least one segment.
const Value *lookup(const MapValue &fields, const FieldPath &path)
{
    const auto it = fields.find(path.segments().front());
    if (it == fields.end())
        return nullptr;
    if (path.size() == 1)
        return &it->second;
    FieldPath rest(path.segments().mid(1));
    return it->second.find(rest);
}

// Sets the value at a nested path by copying each map on the way down, changing the copy and
// storing it back on the way up. Missing levels are created, and a value that is no map gives way
// to one: setting `a.b` to 1 where `a` is 5 leaves `a` as {b: 1}.
void setPath(MapValue &fields, const QStringList &segments, qsizetype index, Value value)
{
    const QString &key = segments[index];
    if (index == segments.size() - 1) {
        fields[key] = std::move(value);
        return;
    }
    auto it = fields.find(key);
    MapValue child = (it != fields.end() && it->second.isMap()) ? it->second.toMap() : MapValue();
    setPath(child, segments, index + 1, std::move(value));
    fields[key] = Value(std::move(child));
}

// Removes only the last segment of the path. When a level is missing or is no map, nothing changes
// and nothing fails. A parent emptied by this stays: removing `a.b` from {a: {b: 1}} leaves {a:
// {}}.
void removePath(MapValue &fields, const QStringList &segments, qsizetype index)
{
    const QString &key = segments[index];
    auto it = fields.find(key);
    if (it == fields.end())
        return;
    if (index == segments.size() - 1) {
        fields.erase(it);
        return;
    }
    if (!it->second.isMap())
        return;
    MapValue child = it->second.toMap();
    removePath(child, segments, index + 1);
    it->second = Value(std::move(child));
}

// A missing or non-numeric field counts as absent, so the operand itself becomes the value. Two
// integers stay an integer; if either is a double, the sum is one.
Value increment(const Value *base, const Value &operand)
{
    if (!base || !base->isNumber())
        return operand;
    if (base->isInteger() && operand.isInteger()) {
        qint64 result;
        // The sum saturates instead of wrapping: the largest qint64 plus 1 stays the largest.
        // Overflow needs both numbers on the same side of zero, so the operand's sign tells which
        // limit was passed.
        if (__builtin_add_overflow(base->toInteger(), operand.toInteger(), &result))
            result = operand.toInteger() > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
        return Value(result);
    }
    return Value(base->toDouble() + operand.toDouble());
}

Value arrayUnion(const Value *base, const ArrayValue &elements)
{
    ArrayValue result = (base && base->isArray()) ? base->toArray() : ArrayValue();
    // The search covers elements appended a moment ago, so duplicates in the operand go in once,
    // while those already stored stay: [1, 1] united with [1, 2, 2] gives [1, 1, 2].
    for (const Value &element : elements) {
        if (std::find(result.begin(), result.end(), element) == result.end())
            result.push_back(element);
    }
    return Value(std::move(result));
}

// Drops every occurrence of the listed elements and keeps the order of the rest: [1, 2, 1, 3]
// without [1] gives [2, 3]. A missing field or one that is no array becomes an empty array.
Value arrayRemove(const Value *base, const ArrayValue &elements)
{
    ArrayValue result;
    if (base && base->isArray()) {
        for (const Value &item : base->toArray()) {
            if (std::find(elements.begin(), elements.end(), item) == elements.end())
                result.push_back(item);
        }
    }
    return Value(std::move(result));
}

// Whether a transform is anywhere in `value`: most writes hold none, and are then taken as they
// are instead of rebuilt map by map with a path for every key.
bool containsSentinel(const Value &value)
{
    if (value.isSentinel())
        return true;
    // Arrays are not searched, because validation has refused any sentinel inside them.
    if (!value.isMap())
        return false;
    for (const auto &entry : value.toMap()) {
        if (containsSentinel(entry.second))
            return true;
    }
    return false;
}

// Replaces sentinels inside `value` (written at `path`) by their results against `base`.
Value resolve(const Value &value, const FieldPath &path, const MapValue &base, Timestamp now)
{
    if (value.isSentinel()) {
        const FieldValue &sentinel = *value.sentinel();
        switch (sentinel.kind()) {
        case FieldValue::Kind::ServerTimestamp:
            return Value(now);
        case FieldValue::Kind::Increment:
            // `path` is where the value will be written, so the transform finds its old operand at
            // the same place in the document before the mutation.
            return increment(lookup(base, path), sentinel.operand());
        case FieldValue::Kind::ArrayUnion:
            return arrayUnion(lookup(base, path), sentinel.elements());
        case FieldValue::Kind::ArrayRemove:
            return arrayRemove(lookup(base, path), sentinel.elements());
        case FieldValue::Kind::Delete:
            return Value(); // callers handle deletes before resolving
        }
    }
    if (value.isMap()) {
        if (!containsSentinel(value))
            return value;
        MapValue resolved;
        for (const auto &[key, item] : value.toMap())
            resolved.emplace(key, resolve(item, path.child(key), base, now));
        return Value(std::move(resolved));
    }
    return value;
}

// Maps are followed down to their entries, but an empty map is a leaf itself, or a merge would
// lose it: {a: {b: 1, c: {}}} gives `a.b` and `a.c`. Arrays and sentinels are leaves as well.
void collectLeaves(const MapValue &data, const FieldPath &prefix, std::vector<FieldPath> &out)
{
    for (const auto &[key, item] : data) {
        const FieldPath path = prefix.isEmpty() ? FieldPath(QStringList{key}) : prefix.child(key);
        if (item.isMap() && !item.toMap().empty())
            collectLeaves(item.toMap(), path, out);
        else
            out.push_back(path);
    }
}

} // namespace

std::vector<FieldPath> MutationApplier::leafPaths(const MapValue &data)
{
    std::vector<FieldPath> out;
    collectLeaves(data, FieldPath(), out);
    return out;
}

void MutationApplier::validate(const Mutation &mutation)
{
    switch (mutation.kind) {
    case Mutation::Kind::Set:
        for (const auto &[key, item] : mutation.data) {
            if (key.isEmpty())
                invalid(QStringLiteral("A field name must not be empty."));
            validateValue(item, key, 1, false);
            if (!mutation.mergeMask) {
                if (isDelete(item))
                    invalid(QStringLiteral("FieldValue.delete() can only be used with update() or set() with merge (field \"%1\").").arg(key));
                rejectNestedDeletes(item, key);
            }
        }
        // A delete may stand exactly at a listed path but not below it: with {a: {b: delete}} the
        // mask `a.b` passes, while the mask `a` is refused, since it writes the map as a whole.
        if (mutation.mergeMask) {
            for (const FieldPath &path : *mutation.mergeMask) {
                if (!lookup(mutation.data, path))
                    invalid(QStringLiteral("The merge field \"%1\" is not in the data.").arg(path.toString()));
                const Value *v = lookup(mutation.data, path);
                if (!isDelete(*v))
                    rejectNestedDeletes(*v, path.toString());
            }
        }
        return;
    case Mutation::Kind::Update:
        for (const auto &[path, item] : mutation.updates) {
            if (path.isEmpty() || path.isDocumentId())
                invalid(QStringLiteral("An update needs field paths."));
            // The path's length is the starting depth, so a value written at `a.b` starts at level
            // 2, just as it would inside the nested maps of a set.
            validateValue(item, path.toString(), path.size(), false);
            rejectNestedDeletes(item, path.toString());
        }
        // With both `a` and `a.b` in one update the result would depend on their order. Every pair
        // is tested both ways round, because the shorter path may stand first or last.
        for (size_t i = 0; i < mutation.updates.size(); ++i) {
            for (size_t j = 0; j < mutation.updates.size(); ++j) {
                if (i != j && mutation.updates[i].first.startsWith(mutation.updates[j].first)) {
                    invalid(QStringLiteral("The field paths \"%1\" and \"%2\" overlap in one update.")
                                .arg(mutation.updates[j].first.toString(), mutation.updates[i].first.toString()));
                }
            }
        }
        return;
    case Mutation::Kind::Delete:
    case Mutation::Kind::Verify:
        return;
    }
}

std::optional<MapValue> MutationApplier::apply(const MapValue *current, const Mutation &mutation, Timestamp commitTime)
{
    static const MapValue kEmpty;
    const MapValue &base = current ? *current : kEmpty;
    switch (mutation.kind) {
    case Mutation::Kind::Delete:
        return std::nullopt;
    case Mutation::Kind::Verify:
        // The expected version is not compared here; the document, or its absence, simply passes
        // through.
        return current ? std::optional<MapValue>(*current) : std::nullopt;
    case Mutation::Kind::Set: {
        if (!mutation.mergeMask) {
            MapValue result;
            // Even a plain set resolves against the old document: with {count: 5, name: "x"}
            // stored, setting `count` to an increment of 1 gives {count: 6}, and `name` is gone.
            for (const auto &[key, item] : mutation.data)
                result.emplace(key, containsSentinel(item) ? resolve(item, FieldPath(QStringList{key}), base, commitTime) : item);
            return result;
        }
        // A merge into a missing document starts from no fields and so creates it, where an update
        // fails.
        MapValue result = base;
        for (const FieldPath &path : *mutation.mergeMask) {
            const Value &item = *lookup(mutation.data, path);
            // Deletes must be caught before resolving, which would turn the marker into a default
            // value and store that instead of removing the field.
            if (isDelete(item))
                removePath(result, path.segments(), 0);
            else
                setPath(result, path.segments(), 0, resolve(item, path, base, commitTime));
        }
        return result;
    }
    case Mutation::Kind::Update: {
        if (!current) {
            throw BackEndException(documents::kPlugin, codes::kNotFound,
                                    QStringLiteral("No document to update: %1").arg(mutation.path.toString()));
        }
        MapValue result = base;
        for (const auto &[path, item] : mutation.updates) {
            if (isDelete(item))
                removePath(result, path.segments(), 0);
            else
                setPath(result, path.segments(), 0, resolve(item, path, base, commitTime));
        }
        return result;
    }
    }
    return current ? std::optional<MapValue>(*current) : std::nullopt;
}

} // namespace cloud
