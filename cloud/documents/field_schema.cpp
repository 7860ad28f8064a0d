/*
 * Judges the data a client writes against declared shapes. A FieldShape holds a shared, immutable
 * Form: a bit mask of allowed kinds, their bounds and extra checks. A FieldSchema maps names to
 * shapes, and the shape of a map holds a schema in turn, so the two accepts methods call each
 * other down through nested data and pass along the stored value of the same place. Builders such
 * as where, orNull and with change a copy, so existing shapes and schemas keep their meaning.
 * acceptsDocument is the outermost step and adds the bound on the encoded size.
 */
#include "cloud/documents/field_schema.h"

#include "cloud/documents/document_constants.h"
#include "cloud/documents/value_codec.h"

#include <cmath>
#include <vector>

namespace cloud {

namespace {

// One bit per kind, so a set of kinds is a single mask, joined with | and tested with &. The
// numeric value of a type must stay below the bit width of unsigned.
unsigned bitOf(Value::Type type)
{
    return 1u << unsigned(type);
}

// Every bit but the sentinel's, so a tree refuses a sentinel at its top; withinTree refuses one
// deeper down.
constexpr unsigned kEveryKind = ~(1u << unsigned(Value::Type::Sentinel));

// A value of data the back end never reads: bounded in depth and in the size of every part.
bool withinTree(const Value &value, int depth, int maxSize)
{
    switch (value.type()) {
    case Value::Type::String:
        return value.toString().size() <= maxSize;
    case Value::Type::Bytes:
        return value.toBytes().size() <= maxSize;
    case Value::Type::Array: {
        const ArrayValue &items = value.toArray();
        // Each list or map uses up one level: with depth 2 a list of lists of numbers passes, and
        // a third list inside is refused even when empty. Scalars need no level, so depth 0 still
        // takes them.
        if (depth <= 0 || qsizetype(items.size()) > maxSize)
            return false;
        for (const Value &item : items) {
            if (!withinTree(item, depth - 1, maxSize))
                return false;
        }
        return true;
    }
    case Value::Type::Map: {
        const MapValue &entries = value.toMap();
        if (depth <= 0 || qsizetype(entries.size()) > maxSize)
            return false;
        for (const auto &[key, item] : entries) {
            if (key.size() > maxSize || !withinTree(item, depth - 1, maxSize))
                return false;
        }
        return true;
    }
    case Value::Type::Sentinel:
        return false;
    default:
        return true;
    }
}

} // namespace

// The rules behind one shape. A bound is read only when the bit of its kind is set in kinds, so
// the zero defaults of unused bounds refuse nothing. A treeDepth of -1 marks a shape that is no
// tree, since 0 is a real depth that allows scalars only.
struct FieldShape::Form {
    unsigned kinds = 0;
    qint64 minWhole = std::numeric_limits<qint64>::min();
    qint64 maxWhole = std::numeric_limits<qint64>::max();
    // A double counts only when it holds a whole number within the bounds.
    bool doubleMustBeWhole = false;
    int maxText = 0;
    int maxBytes = 0;
    std::shared_ptr<const FieldShape> item;
    int maxItems = 0;
    std::shared_ptr<const FieldSchema> record;
    // Set for a tree: every kind, bounded as a whole.
    int treeDepth = -1;
    int treeSize = 0;
    std::vector<std::pair<unsigned, FieldShape::Check>> checks;
};

FieldShape::FieldShape(std::shared_ptr<const Form> form)
    : form_(std::move(form))
{
}

namespace {

template<typename Fill>
std::shared_ptr<const FieldShape::Form> formOf(unsigned kinds, Fill fill)
{
    auto form = std::make_shared<FieldShape::Form>();
    form->kinds = kinds;
    fill(*form);
    return form;
}

} // namespace

FieldShape FieldShape::flag()
{
    return FieldShape(formOf(bitOf(Value::Type::Boolean), [](Form &) {}));
}

FieldShape FieldShape::whole(qint64 min, qint64 max)
{
    return FieldShape(formOf(bitOf(Value::Type::Integer) | bitOf(Value::Type::Double), [=](Form &s) {
        s.minWhole = min;
        s.maxWhole = max;
        s.doubleMustBeWhole = true;
    }));
}

FieldShape FieldShape::number()
{
    return FieldShape(formOf(bitOf(Value::Type::Integer) | bitOf(Value::Type::Double), [](Form &) {}));
}

FieldShape FieldShape::text(int maxLength)
{
    return FieldShape(formOf(bitOf(Value::Type::String), [=](Form &s) { s.maxText = maxLength; }));
}

FieldShape FieldShape::time()
{
    return FieldShape(formOf(bitOf(Value::Type::Timestamp), [](Form &) {}));
}

FieldShape FieldShape::id()
{
    return text(documents::kMaxIdBytes);
}

FieldShape FieldShape::bytes(int maxBytes)
{
    return FieldShape(formOf(bitOf(Value::Type::Bytes), [=](Form &s) { s.maxBytes = maxBytes; }));
}

FieldShape FieldShape::list(const FieldShape &item, int maxItems)
{
    return FieldShape(formOf(bitOf(Value::Type::Array), [&](Form &s) {
        s.item = std::make_shared<const FieldShape>(item);
        s.maxItems = maxItems;
    }));
}

FieldShape FieldShape::record(const FieldSchema &fields)
{
    return FieldShape(formOf(bitOf(Value::Type::Map), [&](Form &s) { s.record = std::make_shared<const FieldSchema>(fields); }));
}

FieldShape FieldShape::entries(const FieldShape &value, int maxEntries, int maxKeyLength)
{
    return record(FieldSchema().withOtherKeys(value, maxEntries, maxKeyLength));
}

FieldShape FieldShape::tree(int depth, int maxSize)
{
    return FieldShape(formOf(kEveryKind, [=](Form &s) {
        s.treeDepth = depth;
        s.treeSize = maxSize;
    }));
}

FieldShape FieldShape::orNull() const
{
    return *this | FieldShape(formOf(bitOf(Value::Type::Null), [](Form &) {}));
}

FieldShape FieldShape::operator|(const FieldShape &other) const
{
    const Form &a = *form_;
    const Form &b = *other.form_;
    // Starts from the left form, so its bounds stand; the steps below take the other's bounds only
    // for kinds the left one lacks. text(20) | whole(0, 5) keeps 20 and gains 0 to 5, while
    // text(20) | text(50) stays at 20.
    auto merged = std::make_shared<Form>(a);
    merged->kinds = a.kinds | b.kinds;
    const auto adds = [&](std::initializer_list<Value::Type> types) {
        for (Value::Type type : types) {
            if ((b.kinds & bitOf(type)) && !(a.kinds & bitOf(type)))
                return true;
        }
        return false;
    };
    if (adds({Value::Type::Integer, Value::Type::Double})) {
        merged->minWhole = b.minWhole;
        merged->maxWhole = b.maxWhole;
        merged->doubleMustBeWhole = b.doubleMustBeWhole;
    }
    if (adds({Value::Type::String}))
        merged->maxText = b.maxText;
    if (adds({Value::Type::Bytes}))
        merged->maxBytes = b.maxBytes;
    if (adds({Value::Type::Array})) {
        merged->item = b.item;
        merged->maxItems = b.maxItems;
    }
    if (adds({Value::Type::Map}))
        merged->record = b.record;
    if (b.treeDepth >= 0 && a.treeDepth < 0) {
        merged->treeDepth = b.treeDepth;
        merged->treeSize = b.treeSize;
    }
    for (const auto &check : b.checks) {
        // A check of the other shape binds only the kinds it brings.
        const unsigned brought = check.first & ~a.kinds;
        if (brought)
            merged->checks.emplace_back(brought, check.second);
    }
    return FieldShape(std::move(merged));
}

FieldShape FieldShape::where(Check check) const
{
    auto form = std::make_shared<Form>(*form_);
    // The check is tied to the kinds held at this moment, so the order of calls matters:
    // text(10).where(c).orNull() lets null pass without c, while text(10).orNull().where(c) hands
    // null to c as well.
    form->checks.emplace_back(form->kinds, std::move(check));
    return FieldShape(std::move(form));
}

bool FieldShape::accepts(const Value &value, const Value *before) const
{
    if (before && *before == value)
        return true;
    const Form &s = *form_;
    const unsigned bit = bitOf(value.type());
    if (!(s.kinds & bit))
        return false;
    bool within = true;
    if (s.treeDepth >= 0) {
        within = withinTree(value, s.treeDepth, s.treeSize);
    } else {
        switch (value.type()) {
        case Value::Type::Integer:
            within = value.toInteger() >= s.minWhole && value.toInteger() <= s.maxWhole;
            break;
        case Value::Type::Double: {
            const double d = value.toDouble();
            within = std::isfinite(d);
            // whole(0, 10) takes 3.0 but not 3.5, whose truncation is 3. Infinity equals its own
            // truncation, so the finite test has to come first.
            if (within && s.doubleMustBeWhole)
                within = std::trunc(d) == d && d >= double(s.minWhole) && d <= double(s.maxWhole);
            break;
        }
        case Value::Type::String:
            within = value.toString().size() <= s.maxText;
            break;
        case Value::Type::Bytes:
            within = value.toBytes().size() <= s.maxBytes;
            break;
        case Value::Type::Array: {
            const ArrayValue &items = value.toArray();
            const ArrayValue *old = before && before->isArray() ? &before->toArray() : nullptr;
            // With maxItems 10 and 12 items stored, a write of 11 or 12 goes on to the item checks
            // and one of 13 is refused.
            if (qsizetype(items.size()) > s.maxItems && (!old || items.size() > old->size()))
                return false;
            // Items are matched by position: putting one at the front shifts the rest, and each
            // item that differs from the old one in its new place is judged again.
            for (size_t i = 0; i < items.size() && within; ++i)
                within = s.item->accepts(items[i], old && i < old->size() ? &(*old)[i] : nullptr);
            break;
        }
        case Value::Type::Map:
            // A nested record goes through accepts and not acceptsDocument, so a byte limit set on
            // its schema plays no part here.
            within = s.record->accepts(value.toMap(), before && before->isMap() ? &before->toMap() : nullptr);
            break;
        case Value::Type::Sentinel:
            within = false;
            break;
        default:
            break;
        }
    }
    if (!within)
        return false;
    // Runs last, so a check only sees values whose kind and bounds have already passed.
    for (const auto &[kinds, check] : s.checks) {
        if ((kinds & bit) && !check(value))
            return false;
    }
    return true;
}

FieldSchema::FieldSchema(std::initializer_list<std::pair<const char *, FieldShape>> fields)
{
    *this = with(fields);
}

FieldSchema FieldSchema::with(std::initializer_list<std::pair<const char *, FieldShape>> fields) const
{
    FieldSchema copy = *this;
    auto named = std::make_shared<std::map<QString, FieldShape>>(*named_);
    for (const auto &[name, shape] : fields)
        named->insert_or_assign(QString::fromUtf8(name), shape);
    copy.named_ = std::move(named);
    return copy;
}

FieldSchema FieldSchema::with(const QString &name, const FieldShape &shape) const
{
    FieldSchema copy = *this;
    auto named = std::make_shared<std::map<QString, FieldShape>>(*named_);
    named->insert_or_assign(name, shape);
    copy.named_ = std::move(named);
    return copy;
}

FieldSchema FieldSchema::withOtherKeys(const FieldShape &shape, int maxKeys, int maxKeyLength) const
{
    FieldSchema copy = *this;
    copy.others_ = std::make_shared<const FieldShape>(shape);
    copy.maxOtherKeys_ = maxKeys;
    copy.maxKeyLength_ = maxKeyLength;
    return copy;
}

FieldSchema FieldSchema::withMaxBytes(qint64 maxBytes) const
{
    FieldSchema copy = *this;
    copy.maxBytes_ = maxBytes;
    return copy;
}

const FieldShape *FieldSchema::shapeOf(const QString &name) const
{
    const auto it = named_->find(name);
    return it == named_->end() ? nullptr : &it->second;
}

bool FieldSchema::accepts(const MapValue &after, const MapValue *before) const
{
    int otherKeys = 0;
    // Only keys present after the write are looked at, so a missing or removed field is no reason
    // to refuse.
    for (const auto &[key, value] : after) {
        const FieldShape *shape = shapeOf(key);
        // Counted before unchanged values are skipped, because the limit is on all unnamed keys
        // and not just on the changed ones.
        if (!shape)
            ++otherKeys;
        const Value *old = nullptr;
        if (before) {
            const auto it = before->find(key);
            if (it != before->end())
                old = &it->second;
        }
        if (old && *old == value)
            continue;
        if (shape) {
            if (!shape->accepts(value, old))
                return false;
            continue;
        }
        if (!others_ || key.isEmpty() || key.size() > maxKeyLength_ || !others_->accepts(value, old))
            return false;
    }
    // With a limit of 3 and 5 unnamed keys stored, a write that keeps 5 passes and one with 6 is
    // refused. The stored keys are counted only once the limit is exceeded.
    if (otherKeys > maxOtherKeys_) {
        int before_ = 0;
        if (before) {
            for (const auto &entry : *before)
                before_ += shapeOf(entry.first) ? 0 : 1;
        }
        if (otherKeys > before_)
            return false;
    }
    return true;
}

bool FieldSchema::acceptsDocument(const MapValue &after, const MapValue *before) const
{
    if (!accepts(after, before))
        return false;
    const qint64 size = ValueCodec::encodeFields(after).size();
    // The old fields are encoded only when the new size is over the limit. With the default of
    // 65536, a stored document of 70000 bytes may be written again at 70000 or less, but not at
    // 70001.
    return size <= maxBytes_ || (before && size <= ValueCodec::encodeFields(*before).size());
}

} // namespace cloud
