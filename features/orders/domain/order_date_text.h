#pragma once

#include "cloud/documents/timestamp.h"
#include "features/features_namespace.h"

#include <QString>

#include <optional>

namespace features::orders {

// The text in which order records keep their instants: the local date-time in ISO 8601 without
// a zone, milliseconds always and microseconds when there are any. Orders keep microseconds
// because the remote document holds its dates as timestamps of that precision, and an order read
// from the device's cache must compare equal to the same order read from the document.
class OrderDateText {
public:
    static QString format(const cloud::Timestamp &instant);
    // Date alone, or date and time separated by "T" or a space, an optional fraction and an
    // optional "Z" or numeric offset; a text without a zone is a local time. None otherwise.
    static std::optional<cloud::Timestamp> tryParse(const QString &text);
};

} // namespace features::orders
