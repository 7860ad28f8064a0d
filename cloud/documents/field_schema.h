#pragma once

#include "cloud/cloud_export.h"
#include "cloud/documents/value.h"

#include <QString>

#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <utility>

namespace cloud {

class FieldSchema;

// What one field of a client's document may hold: its kinds (one or several) and, for each, how
// large it may be. A map is either a record, whose keys are names the schema lists, or entries,
// whose keys are data (days, labels) under one shape. Immutable and cheap to copy.
//
// Judged against the stored value it replaces: a part of the value that is exactly as it was
// (a field of a record, an entry, an item at the same place of a list) is not judged again, so an
// older document keeps what it holds while the application writes the rest of it. A list or a
// map may not grow past its bound, but one that is already larger stays as it is.
class KORVALINE_CLOUD_EXPORT FieldShape {
public:
    using Check = std::function<bool(const Value &)>;

    static FieldShape flag();
    // An integer, or a double holding a whole number (older writers kept counts as reals).
    static FieldShape whole(qint64 min = std::numeric_limits<qint64>::min(), qint64 max = std::numeric_limits<qint64>::max());
    // An integer or a finite double.
    static FieldShape number();
    // At most `maxLength` UTF-16 units.
    static FieldShape text(int maxLength);
    static FieldShape time();
    // The id of a document (of a user, a firm, an order...) kept in a field.
    static FieldShape id();
    static FieldShape bytes(int maxBytes);
    static FieldShape list(const FieldShape &item, int maxItems);
    static FieldShape record(const FieldSchema &fields);
    static FieldShape entries(const FieldShape &value, int maxEntries, int maxKeyLength = 128);
    // Data whose form the back end does not read: any kinds, nested at most `depth` levels, each
    // text, list or map within `maxSize` (characters, items, entries).
    static FieldShape tree(int depth, int maxSize);

    // Null as well.
    FieldShape orNull() const;
    // Either shape; a kind both allow keeps the bounds of the left one.
    FieldShape operator|(const FieldShape &other) const;
    // A value of the kinds this shape has so far must also pass `check` (a format the kinds do
    // not say: a day key, an id of the document's own path).
    FieldShape where(Check check) const;

    // `before` is the value stored in the same place, if any.
    bool accepts(const Value &value, const Value *before) const;

    struct Form;

private:
    explicit FieldShape(std::shared_ptr<const Form> form);
    std::shared_ptr<const Form> form_;
    friend class FieldSchema;
};

// The fields a client may write into the documents of one collection (FieldShape explains how
// a write is judged), and how large such a document may grow. A name the schema does not list
// is refused, unless the schema gives a shape to every other key.
class KORVALINE_CLOUD_EXPORT FieldSchema {
public:
    static constexpr qint64 kDefaultMaxBytes = 64 * 1024;

    FieldSchema() = default;
    FieldSchema(std::initializer_list<std::pair<const char *, FieldShape>> fields);

    // More named fields (a later name replaces an earlier one).
    FieldSchema with(std::initializer_list<std::pair<const char *, FieldShape>> fields) const;
    FieldSchema with(const QString &name, const FieldShape &shape) const;
    // Every key not named takes `shape`, up to `maxKeys` of them.
    FieldSchema withOtherKeys(const FieldShape &shape, int maxKeys, int maxKeyLength = 128) const;
    // The encoded document's bound (documents within it are never refused for their size).
    FieldSchema withMaxBytes(qint64 maxBytes) const;

    qint64 maxBytes() const { return maxBytes_; }
    const FieldShape *shapeOf(const QString &name) const;

    // The fields of a written document against those it replaces (null for a new document).
    bool accepts(const MapValue &after, const MapValue *before) const;
    // The whole document: its fields and, when it grew, its encoded size.
    bool acceptsDocument(const MapValue &after, const MapValue *before) const;

private:
    std::shared_ptr<const std::map<QString, FieldShape>> named_ = std::make_shared<const std::map<QString, FieldShape>>();
    std::shared_ptr<const FieldShape> others_;
    int maxOtherKeys_ = 0;
    int maxKeyLength_ = 0;
    qint64 maxBytes_ = kDefaultMaxBytes;
};

} // namespace cloud
