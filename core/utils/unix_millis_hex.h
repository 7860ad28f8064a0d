#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace core {

// The stamp that numbers new offers and session events: milliseconds since the Unix epoch in
// upper-case hexadecimal.
class UnixMillisHex {
public:
    // `time`, or now when none is given.
    static QString encode(const std::optional<QDateTime> &time = std::nullopt);
    // Base 16, digits A-F in upper case, no prefix, no leading zeros.
    static QString encodeMillis(qint64 millis);
};

} // namespace core
