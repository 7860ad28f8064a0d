#pragma once

#include "cloud/documents/value.h"
#include "features/features_namespace.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace features::announcements {

// The reading rules shared by the announcement records: typed fields fail on a wrong kind,
// lists and dates fall back.
class AnnouncementRecordReading {
public:
    // Text, none when absent or null; FormatException for another kind.
    static std::optional<QString> optionalText(const cloud::MapValue &data, const char *key);
    // A number truncated to an integer, `fallback` when absent or null; FormatException else.
    static int integer(const cloud::MapValue &data, const char *key, int fallback);
    // The text elements of a list in order; an empty list for anything that is no list.
    static QStringList stringList(const cloud::MapValue &data, const char *key);
    // A timestamp or an ISO 8601 text; none for anything else.
    static std::optional<QDateTime> dateTime(const cloud::MapValue &data, const char *key);
};

} // namespace features::announcements
