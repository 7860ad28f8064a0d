#pragma once

#include "cloud/documents/value.h"

#include <QByteArray>

#include <vector>

namespace cloud {

// The compact binary form in which document fields are stored. Lossless for every value type,
// integers and doubles included; versioned by a leading byte so the form can change later.
class ValueCodec {
public:
    static QByteArray encodeFields(const MapValue &fields);
    // Fails with "failed-precondition" when the bytes are not a valid encoding (a damaged store).
    static MapValue decodeFields(const char *data, qsizetype size);
    // Only the top-level fields named in `wanted` (their names as UTF-8); the others are checked
    // as above but never built, so damaged bytes fail the same way.
    static MapValue decodeFields(const char *data, qsizetype size, const std::vector<QByteArray> &wanted);
    // Whether encodeFields(decodeFields(bytes)) surely gives the bytes back, so they may stand for
    // the decoded fields. Not when they hold a byte-order mark anywhere: decoding drops it from the
    // start of a text.
    static bool decodesAsStored(const char *data, qsizetype size);
};

} // namespace cloud
