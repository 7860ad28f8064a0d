#pragma once

#include "cloud/documents/value.h"

#include <QByteArray>

namespace cloud {

// The compact binary form in which document fields are stored. Lossless for every value type,
// integers and doubles included; versioned by a leading byte so the form can change later.
class ValueCodec {
public:
    static QByteArray encodeFields(const MapValue &fields);
    // Fails with "failed-precondition" when the bytes are not a valid encoding (a damaged store).
    static MapValue decodeFields(const char *data, qsizetype size);
};

} // namespace cloud
