#pragma once

#include "cloud/documents/value.h"
#include "features/features_namespace.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

namespace features::auth {

// Who holds a user's single seat: the device that claimed it last, with what that device
// reported about itself, or one of the two markers for a seat given up at sign-out or revoked by
// an administrator. Stored whole as the user's active-session document; every write replaces it.
struct ActiveSession {
    static constexpr const char *kReleasedMarker = "__released__";
    static constexpr const char *kRevokedMarker = "__revoked__";

    static constexpr const char *kDeviceIdKey = "deviceId";
    static constexpr const char *kSessionIdKey = "sessionId";
    static constexpr const char *kDeviceNameKey = "deviceName";
    static constexpr const char *kOsKey = "os";
    static constexpr const char *kAppVersionKey = "appVersion";
    static constexpr const char *kIpKey = "ip";
    static constexpr const char *kLastSeenAtKey = "lastSeenAt";
    static constexpr const char *kCreatedAtKey = "createdAt";
    static constexpr const char *kUpdatedAtKey = "updatedAt";
    // The document's keys in the order the record lists them. The store keeps a map's keys
    // sorted, so the order matters only to readers of this list.
    static constexpr std::array<const char *, 9> kKeys = {kDeviceIdKey,     kSessionIdKey, kDeviceNameKey,
                                                          kOsKey,           kAppVersionKey, kIpKey,
                                                          kLastSeenAtKey,   kCreatedAtKey, kUpdatedAtKey};
    // Written only by an administrator's revocation, beside the nine keys above.
    static constexpr const char *kRevokedByUserIdKey = "revokedByUserId";
    static constexpr const char *kRevokedByNameKey = "revokedByName";

    QString deviceId;
    QString sessionId;
    QString deviceName;
    QString os;
    QString appVersion;
    std::optional<QString> ip;
    QDateTime lastSeenAt; // all three in UTC
    QDateTime createdAt;
    QDateTime updatedAt;

    // The nine keys; times as store timestamps, a missing ip as null.
    cloud::MapValue toMap() const;
    // Tolerates records of older or foreign writers: a missing or null text reads as empty, a
    // missing or null ip as none, and a time that is not a timestamp as the epoch. Keys it does
    // not know are ignored.
    static ActiveSession fromMap(const cloud::MapValue &map);

    friend bool operator==(const ActiveSession &, const ActiveSession &) = default;
};

// True only for a present record whose device id is not empty and equals `deviceId`. The claim id
// is not compared: every claim made from one device is that device's own.
bool isSessionOwnedByDevice(const std::optional<ActiveSession> &session, const QString &deviceId);
// Given up by its holder at sign-out: either id carries the released marker.
bool isReleasedSession(const ActiveSession &session);
// Revoked by an administrator: either id carries the revoked marker.
bool isAdminRevokedSession(const ActiveSession &session);

} // namespace features::auth
