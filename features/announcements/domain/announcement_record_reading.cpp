#include "features/announcements/domain/announcement_record_reading.h"

#include "core/utils/format_exception.h"

#include <cmath>

namespace features::announcements {

namespace {

const cloud::Value *find(const cloud::MapValue &data, const char *key)
{
    const auto found = data.find(QString::fromLatin1(key));
    if (found == data.end() || found->second.isNull())
        return nullptr;
    return &found->second;
}

} // namespace

std::optional<QString> AnnouncementRecordReading::optionalText(const cloud::MapValue &data, const char *key)
{
    const cloud::Value *value = find(data, key);
    if (!value)
        return std::nullopt;
    if (!value->isString())
        throw core::FormatException(QStringLiteral("The field \"%1\" is not text.").arg(QLatin1String(key)));
    return value->toString();
}

int AnnouncementRecordReading::integer(const cloud::MapValue &data, const char *key, int fallback)
{
    const cloud::Value *value = find(data, key);
    if (!value)
        return fallback;
    if (value->isInteger())
        return int(value->toInteger());
    if (value->isDouble() && std::isfinite(value->toDouble()))
        return int(std::trunc(value->toDouble()));
    throw core::FormatException(QStringLiteral("The field \"%1\" is not a number.").arg(QLatin1String(key)));
}

QStringList AnnouncementRecordReading::stringList(const cloud::MapValue &data, const char *key)
{
    QStringList result;
    const cloud::Value *value = find(data, key);
    if (!value || !value->isArray())
        return result;
    for (const cloud::Value &element : value->toArray()) {
        if (element.isString())
            result << element.toString();
    }
    return result;
}

std::optional<QDateTime> AnnouncementRecordReading::dateTime(const cloud::MapValue &data, const char *key)
{
    const cloud::Value *value = find(data, key);
    if (!value)
        return std::nullopt;
    if (value->isTimestamp())
        return value->toTimestamp().toDateTime();
    const QString text = value->isString() ? value->toString() : value->toDebugString();
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

} // namespace features::announcements
