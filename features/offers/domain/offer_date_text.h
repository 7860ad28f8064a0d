#pragma once

#include "cloud/documents/timestamp.h"
#include "features/features_namespace.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace features::offers {

// The ISO 8601 text in which offers keep their dates: "2024-05-06T08:00:00.000", milliseconds
// always, microseconds only when there are any, and a trailing "Z" only for a UTC time. A text
// without a zone designator is a local time.
class OfferDateText {
public:
    // A local time is written as local, a UTC time with "Z"; a time at any other offset is
    // written as the same instant in UTC.
    static QString format(const QDateTime &dateTime);
    // The timestamp's local date-time, down to its microseconds.
    static QString formatLocal(const cloud::Timestamp &timestamp);
    // Throws core::FormatException for a text that is not an ISO 8601 date-time. Digits finer
    // than a millisecond are dropped.
    static QDateTime parse(const QString &text);
    static std::optional<QDateTime> tryParse(const QString &text);
};

} // namespace features::offers
