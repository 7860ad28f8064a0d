/*
 * Converts a seat record to and from its stored map and tells who holds it. Reading goes through
 * textOf and timeOf, which put a default in place of an absent or mistyped value instead of
 * throwing. The predicates then compare the record's ids with a device id or a marker.
 */
#include "features/auth/domain/active_session.h"
#include "features/features_namespace.h"

#include <QTimeZone>

namespace features::auth {

namespace {

QString textOf(const cloud::MapValue &map, const char *key)
{
    const auto it = map.find(QString::fromLatin1(key));
    return it != map.end() && it->second.isString() ? it->second.toString() : QString();
}

QDateTime timeOf(const cloud::MapValue &map, const char *key)
{
    const auto it = map.find(QString::fromLatin1(key));
    if (it != map.end() && it->second.isTimestamp())
        return it->second.toTimestamp().toDateTime().toUTC();
    // The epoch is a valid time, so a record without lastSeenAt reads as very old, not as undated.
    return QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc());
}

// An invalid time is written as the epoch and read back as a valid one, so a default-constructed
// session does not equal itself after a round trip.
cloud::Value timestampOf(const QDateTime &time)
{
    return cloud::Timestamp::fromDateTime(time.isValid() ? time : QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc()));
}

} // namespace

cloud::MapValue ActiveSession::toMap() const
{
    cloud::MapValue map;
    map[QString::fromLatin1(kDeviceIdKey)] = deviceId;
    map[QString::fromLatin1(kSessionIdKey)] = sessionId;
    map[QString::fromLatin1(kDeviceNameKey)] = deviceName;
    map[QString::fromLatin1(kOsKey)] = os;
    map[QString::fromLatin1(kAppVersionKey)] = appVersion;
    map[QString::fromLatin1(kIpKey)] = ip ? cloud::Value(*ip) : cloud::Value(nullptr);
    map[QString::fromLatin1(kLastSeenAtKey)] = timestampOf(lastSeenAt);
    map[QString::fromLatin1(kCreatedAtKey)] = timestampOf(createdAt);
    map[QString::fromLatin1(kUpdatedAtKey)] = timestampOf(updatedAt);
    return map;
}

ActiveSession ActiveSession::fromMap(const cloud::MapValue &map)
{
    ActiveSession session;
    session.deviceId = textOf(map, kDeviceIdKey);
    session.sessionId = textOf(map, kSessionIdKey);
    session.deviceName = textOf(map, kDeviceNameKey);
    session.os = textOf(map, kOsKey);
    session.appVersion = textOf(map, kAppVersionKey);
    const auto ip = map.find(QString::fromLatin1(kIpKey));
    if (ip != map.end() && ip->second.isString())
        session.ip = ip->second.toString();
    session.lastSeenAt = timeOf(map, kLastSeenAtKey);
    session.createdAt = timeOf(map, kCreatedAtKey);
    session.updatedAt = timeOf(map, kUpdatedAtKey);
    return session;
}

bool isSessionOwnedByDevice(const std::optional<ActiveSession> &session, const QString &deviceId)
{
    // Without the empty check, a record whose device id was missing would match a caller's empty
    // id.
    return session && !session->deviceId.isEmpty() && session->deviceId == deviceId;
}

bool isReleasedSession(const ActiveSession &session)
{
    const QLatin1String marker(ActiveSession::kReleasedMarker);
    // One id is enough: deviceId "__released__" beside an ordinary sessionId still counts as
    // released.
    return session.deviceId == marker || session.sessionId == marker;
}

bool isAdminRevokedSession(const ActiveSession &session)
{
    const QLatin1String marker(ActiveSession::kRevokedMarker);
    return session.deviceId == marker || session.sessionId == marker;
}

} // namespace features::auth
