/*
 * Turns an optional session record into the texts of a card, with a dash for whatever is absent.
 * Device name, system and app version share one path that handles a missing session, a cleared
 * record and blank text; the address and the last-seen time have their own tests. The status
 * depends on the auth release and revocation checks and on the two ids, not on the words in the
 * system field.
 */
#include "features/features_namespace.h"
#include "features/settings/utils/user_session_display.h"

#include "core/stores/app_settings.h"
#include "features/offers/utils/format_offer_date_time.h"

namespace features::settings {

namespace {

// Older writers cleared the device fields by writing these words into the system field.
bool isClearedRecord(const auth::ActiveSession &session)
{
    // The match is exact after trimming, so " released " counts as cleared but "Released" is shown
    // as a system name.
    const QString os = session.os.trimmed();
    return os == QLatin1String("released") || os == QLatin1String("admin_revoked");
}

QString orDash(const QString &text)
{
    return text.isEmpty() ? QString::fromLatin1(UserSessionDisplay::kEmpty) : text;
}

// Takes a pointer to a member so that one function serves every plain QString field. A record
// whose os is "released" gives a dash for the device name and version too, not just for the
// system.
QString deviceField(const std::optional<auth::ActiveSession> &session, QString auth::ActiveSession::*field)
{
    if (!session || isClearedRecord(*session))
        return QString::fromLatin1(UserSessionDisplay::kEmpty);
    return orDash(((*session).*field).trimmed());
}

} // namespace

bool UserSessionDisplay::isActive(const std::optional<auth::ActiveSession> &session)
{
    // The session is tested first because the later operands dereference it. Ids made of blanks
    // count as missing.
    return session && !auth::isReleasedSession(*session) && !auth::isAdminRevokedSession(*session)
        && !session->deviceId.trimmed().isEmpty() && !session->sessionId.trimmed().isEmpty();
}

QString UserSessionDisplay::statusLabel(const std::optional<auth::ActiveSession> &session)
{
    return isActive(session) ? QStringLiteral("user_session_status_active") : QStringLiteral("user_session_status_inactive");
}

QString UserSessionDisplay::lastSeenLabel(const std::optional<auth::ActiveSession> &session)
{
    // A time of 0 milliseconds is a valid QDateTime, so the epoch needs its own test to avoid
    // showing a date in 1970.
    if (!session || !session->lastSeenAt.isValid() || session->lastSeenAt.toMSecsSinceEpoch() <= 0)
        return QString::fromLatin1(kEmpty);
    return offers::formatOfferDateTime(session->lastSeenAt, AppSettings::instance().locale());
}

QString UserSessionDisplay::deviceLabel(const std::optional<auth::ActiveSession> &session)
{
    QString name = deviceField(session, &auth::ActiveSession::deviceName);
    // deviceField never returns empty text, so the first character exists. For example, "pixel 8"
    // becomes "Pixel 8", and the dash is left alone.
    if (name != QLatin1String(kEmpty))
        name[0] = name[0].toUpper();
    return name;
}

QString UserSessionDisplay::osLabel(const std::optional<auth::ActiveSession> &session)
{
    return deviceField(session, &auth::ActiveSession::os);
}

QString UserSessionDisplay::ipLabel(const std::optional<auth::ActiveSession> &session)
{
    // The address is an optional string, which deviceField's member pointer can't name, so the
    // same tests are repeated here with one more for the missing value.
    if (!session || isClearedRecord(*session) || !session->ip)
        return QString::fromLatin1(kEmpty);
    return orDash(session->ip->trimmed());
}

QString UserSessionDisplay::appVersionLabel(const std::optional<auth::ActiveSession> &session)
{
    return deviceField(session, &auth::ActiveSession::appVersion);
}

} // namespace features::settings
