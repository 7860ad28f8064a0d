#pragma once

#include "cloud/documents/value.h"

#include <QByteArray>

namespace cloud {

// Encodes values into byte strings whose plain byte order (memcmp, as SQLite compares BLOBs) is
// the order of `Value::compare`: equal values give equal keys (the integer 1 and the double 1.0
// included) and a smaller value a smaller key. Index rows hold these keys, so range filters and
// ordering run on an ordinary B-tree.
class IndexKeyEncoder {
public:
    static QByteArray encode(const Value &value);
    // The key cut to the length index rows keep; cutting keeps the order (a <= b gives
    // cut(a) <= cut(b)), so a range on cut keys finds every candidate, to be confirmed on the
    // document.
    static QByteArray truncated(const QByteArray &key);
    // The smallest key of the value's type, and the first key past it: [lower, upper) spans
    // exactly the type's values. Range filters only ever match values of their own type.
    static QByteArray typeLowerBound(const Value &value);
    static QByteArray typeUpperBound(const Value &value);
    // The start of every key of a (filter, sort) pair's index row whose filter field has key
    // `key`: its length, then the key, so the filter's key never runs into the sort key and within
    // one filter value the rows go in sort-key order. Every engine writes and reads pair rows
    // with this one layout.
    static QByteArray pairPrefix(const QByteArray &key);
    // The least key after every key that starts with `prefix`.
    static QByteArray prefixEnd(QByteArray prefix);
};

} // namespace cloud
