/*
 * Turns a saved tank geometry into a document map and back, and derives its id and its limit check
 * from the six axis values. Each read looks its key up through field(), which treats a missing key
 * and a null alike; the typed reader on top then gives a default or throws InvalidArgumentError.
 * fromFirestore() checks types but not ranges, so a caller that needs a valid tank has to ask
 * isWithinLimits() afterwards.
 */
#include "features/calculator/models/configurator_template.h"

#include "cloud/documents/field_value.h"
#include "cloud/documents/timestamp.h"
#include "core/utils/invalid_argument_error.h"

#include <cmath>

namespace features::calculator {

namespace {

// The pointer leads into `data`, so it may be used only while that map lives unchanged.
const cloud::Value *field(const cloud::MapValue &data, const char *key)
{
    const auto it = data.find(QString::fromLatin1(key));
    return it == data.end() || it->second.isNull() ? nullptr : &it->second;
}

QString readString(const cloud::MapValue &data, const char *key)
{
    const cloud::Value *v = field(data, key);
    if (!v)
        return QString();
    if (!v->isString())
        throw InvalidArgumentError(QString::fromLatin1(key), QStringLiteral("must be a string"));
    return v->toString();
}

// A missing count reads as 0. A fraction is cut towards zero, so 2.9 gives 2 and -2.9 gives -2;
// NaN and infinity are refused in the same way as text.
int readWhole(const cloud::MapValue &data, const char *key)
{
    const cloud::Value *v = field(data, key);
    if (!v)
        return 0;
    if (v->isInteger())
        return int(v->toInteger());
    if (!v->isDouble() || !std::isfinite(v->toDouble()))
        throw InvalidArgumentError(QString::fromLatin1(key), QStringLiteral("must be a number"));
    return int(std::trunc(v->toDouble()));
}

bool readFlag(const cloud::MapValue &data, const char *key)
{
    const cloud::Value *v = field(data, key);
    if (!v)
        return false;
    if (!v->isBoolean())
        throw InvalidArgumentError(QString::fromLatin1(key), QStringLiteral("must be a boolean"));
    return v->toBool();
}

// Unlike the other readers this one does not throw on a wrong type: whatever is neither a
// timestamp nor ISO date text simply gives no time.
std::optional<QDateTime> readDateTime(const cloud::MapValue &data, const char *key)
{
    const cloud::Value *v = field(data, key);
    if (!v)
        return std::nullopt;
    if (v->isTimestamp())
        return v->toTimestamp().toDateTime();
    const QDateTime parsed = QDateTime::fromString(v->isString() ? v->toString() : v->toDebugString(), Qt::ISODateWithMs);
    return parsed.isValid() ? std::optional<QDateTime>(parsed) : std::nullopt;
}

// No whole modules pass only with the half: (0, false) fails and (0, true) passes. The half is not
// counted against maxFull, so (20, true) passes for a limit of 20.
bool axisWithin(int full, bool half, int maxFull)
{
    return full >= 0 && full <= maxFull && (full >= 1 || half);
}

} // namespace

// The letters and underscores keep the numbers apart, so two different geometries cannot share an
// id. Documents are named by this text, so a change of format would no longer match the names
// already stored.
QString ConfiguratorTemplate::geometryId(int aFull, bool aHalf, int bFull, bool bHalf, int hFull, bool hHalf)
{
    return QStringLiteral("a%1_%2_b%3_%4_h%5_%6")
        .arg(aFull)
        .arg(aHalf ? 1 : 0)
        .arg(bFull)
        .arg(bHalf ? 1 : 0)
        .arg(hFull)
        .arg(hHalf ? 1 : 0);
}

// Only the height has a limit that depends on its half: 4 without a half passes and 4 with one
// fails, because the limit is then 3.
bool ConfiguratorTemplate::isWithinLimits(int aFull, bool aHalf, int bFull, bool bHalf, int hFull, bool hHalf)
{
    return axisWithin(aFull, aHalf, kMaxSideFull) && axisWithin(bFull, bHalf, kMaxSideFull)
        && axisWithin(hFull, hHalf, hHalf ? kMaxHeightFullWithHalf : kMaxHeightFull);
}

// The id is carried over, not derived again: if aFull goes from 4 to 5, the copy's id stays as it
// was while geometryIdValue() already gives the new one.
ConfiguratorTemplate ConfiguratorTemplate::copyWith(const QString &description, int aFull, bool aHalf, int bFull,
                                                    bool bHalf, int hFull, bool hHalf) const
{
    ConfiguratorTemplate copy = *this;
    copy.description = description;
    copy.aFull = aFull;
    copy.aHalf = aHalf;
    copy.bFull = bFull;
    copy.bHalf = bHalf;
    copy.hFull = hFull;
    copy.hHalf = hHalf;
    return copy;
}

// The object's own id, times and user ids are not written: both user fields get `userId`. The
// description is trimmed here, not when it is set, so the object in memory may still hold outer
// spaces.
cloud::MapValue ConfiguratorTemplate::toCreateFirestore(const QString &userId) const
{
    return {
        {QStringLiteral("description"), description.trimmed()},
        {QStringLiteral("aFull"), aFull},
        {QStringLiteral("aHalf"), aHalf},
        {QStringLiteral("bFull"), bFull},
        {QStringLiteral("bHalf"), bHalf},
        {QStringLiteral("hFull"), hFull},
        {QStringLiteral("hHalf"), hHalf},
        {QStringLiteral("createdAt"), cloud::FieldValue::serverTimestamp()},
        {QStringLiteral("updatedAt"), cloud::FieldValue::serverTimestamp()},
        {QStringLiteral("createdBy"), userId},
        {QStringLiteral("updatedBy"), userId},
        {QStringLiteral("schemaVersion"), kSchemaVersion},
    };
}

// The id comes from the caller, not from the map. An empty map gives no error but a tank with all
// counts 0 and no halves, which isWithinLimits() rejects.
ConfiguratorTemplate ConfiguratorTemplate::fromFirestore(const cloud::MapValue &data, const QString &id)
{
    ConfiguratorTemplate t;
    t.id = id;
    t.description = readString(data, "description");
    t.aFull = readWhole(data, "aFull");
    t.aHalf = readFlag(data, "aHalf");
    t.bFull = readWhole(data, "bFull");
    t.bHalf = readFlag(data, "bHalf");
    t.hFull = readWhole(data, "hFull");
    t.hHalf = readFlag(data, "hHalf");
    t.createdAt = readDateTime(data, "createdAt");
    t.updatedAt = readDateTime(data, "updatedAt");
    t.createdBy = readString(data, "createdBy");
    t.updatedBy = readString(data, "updatedBy");
    return t;
}

} // namespace features::calculator
