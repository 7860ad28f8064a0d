/*
 * Checks the session value code without a store or a signed-in user: the record's trip to a map
 * and back, the predicates on its two ids, the notice shown to a displaced device, the spacing of
 * foreground events and the texts of event types. The tests share no state. Most start from the
 * record that held() builds and change a field or two, so a changed default there also changes
 * what the expectations further down must say.
 */
#include "cloud/documents/timestamp.h"
#include "features/auth/controllers/session_controller.h"
#include "features/auth/domain/active_session.h"
#include "features/auth/models/session_event_type.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace features;
using namespace features::auth;

namespace {

QDateTime utc(qint64 millis)
{
    return QDateTime::fromMSecsSinceEpoch(millis, QTimeZone::utc());
}

// The padded device name matters: the notice test expects " Office PC " to come out as "Office
// PC". The two later times lie 100 seconds after createdAt, so a mix-up between them and the
// creation time shows in a comparison.
ActiveSession held(const QString &deviceId, const QString &sessionId = QStringLiteral("claim-1"))
{
    ActiveSession session;
    session.deviceId = deviceId;
    session.sessionId = sessionId;
    session.deviceName = QStringLiteral(" Office PC ");
    session.os = QStringLiteral("Windows 23H2");
    session.appVersion = QStringLiteral("2.4.1");
    session.ip = QStringLiteral("198.51.100.10");
    session.lastSeenAt = utc(1'700'000'100'000);
    session.createdAt = utc(1'700'000'000'000);
    session.updatedAt = utc(1'700'000'100'000);
    return session;
}

TEST(ActiveSessionTest, WritesTheNineKeysAndReadsItsOwnWritingBack)
{
    const ActiveSession session = held(QStringLiteral("device-a"));
    const cloud::MapValue map = session.toMap();
    QStringList keys;
    for (const auto &[key, value] : map)
        keys << key;
    QStringList expected;
    for (const char *key : ActiveSession::kKeys)
        expected << QString::fromLatin1(key);
    // The map is walked in key order, so the declared keys are sorted before the comparison. A
    // missing, additional or renamed key makes the two lists differ.
    expected.sort();
    EXPECT_EQ(keys, expected);
    EXPECT_TRUE(map.at(QStringLiteral("lastSeenAt")).isTimestamp());
    // Timestamps count microseconds: 1,700,000,000,000 ms times 1000 gives the expected number.
    EXPECT_EQ(map.at(QStringLiteral("createdAt")).toTimestamp().microsecondsSinceEpoch(), 1'700'000'000'000'000);
    EXPECT_EQ(ActiveSession::fromMap(map), session);

    ActiveSession withoutIp = session;
    // An absent ip is written as a null value under its key, not left out, and null reads back as
    // absent.
    withoutIp.ip.reset();
    EXPECT_TRUE(withoutIp.toMap().at(QStringLiteral("ip")).isNull());
    EXPECT_EQ(ActiveSession::fromMap(withoutIp.toMap()), withoutIp);
}

TEST(ActiveSessionTest, ReadsRecordsOfOlderOrForeignWriters)
{
    const QDateTime epoch = utc(0);
    // Each entry tries one fallback. A null sessionId and a numeric os read as empty text, a
    // createdAt that is text and a missing updatedAt read as the epoch, and a key the record does
    // not know is ignored.
    const cloud::MapValue foreign{
        {QStringLiteral("deviceId"), QStringLiteral("device-a")},
        {QStringLiteral("sessionId"), nullptr},
        {QStringLiteral("os"), 7},
        {QStringLiteral("ip"), nullptr},
        {QStringLiteral("lastSeenAt"), cloud::Timestamp::fromMillisecondsSinceEpoch(1'700'000'000'000)},
        {QStringLiteral("createdAt"), QStringLiteral("yesterday")},
        {QStringLiteral("revokedByUserId"), QStringLiteral("admin")},
    };
    const ActiveSession read = ActiveSession::fromMap(foreign);
    EXPECT_EQ(read.deviceId, QStringLiteral("device-a"));
    EXPECT_EQ(read.sessionId, QString());
    EXPECT_EQ(read.deviceName, QString());
    EXPECT_EQ(read.os, QString());
    EXPECT_FALSE(read.ip.has_value());
    EXPECT_EQ(read.lastSeenAt, utc(1'700'000'000'000));
    // QDateTime compares instants whatever their time zone, so the equality above would also hold
    // for a local time. The UTC form needs its own check.
    EXPECT_EQ(read.lastSeenAt.timeSpec(), Qt::UTC);
    EXPECT_EQ(read.createdAt, epoch);
    EXPECT_EQ(read.updatedAt, epoch);

    const ActiveSession empty = ActiveSession::fromMap({});
    EXPECT_TRUE(empty.deviceId.isEmpty() && !empty.ip);
    EXPECT_EQ(empty.createdAt, epoch);
}

TEST(ActiveSessionTest, PredicatesReadTheMarkersOnEitherId)
{
    const QString released = QString::fromLatin1(ActiveSession::kReleasedMarker);
    const QString revoked = QString::fromLatin1(ActiveSession::kRevokedMarker);
    struct Case {
        const char *name;
        std::optional<ActiveSession> session;
        QString deviceId;
        bool owned;
        bool isReleased;
        bool isRevoked;
    };
    // Ownership goes by device id, so another claim id on the same device still counts as owned.
    // Two empty ids do not match each other. For a released or revoked record, the marker on one
    // of the two ids is enough.
    const std::vector<Case> cases = {
        {"held by this device", held(QStringLiteral("device-a")), QStringLiteral("device-a"), true, false, false},
        {"another claim of this device", held(QStringLiteral("device-a"), QStringLiteral("claim-2")), QStringLiteral("device-a"), true, false, false},
        {"held by another device", held(QStringLiteral("device-b")), QStringLiteral("device-a"), false, false, false},
        {"absent", std::nullopt, QStringLiteral("device-a"), false, false, false},
        {"empty device ids", held(QString()), QString(), false, false, false},
        {"released", held(released, released), QStringLiteral("device-a"), false, true, false},
        {"released device id only", held(released), QStringLiteral("device-a"), false, true, false},
        {"revoked", held(revoked, revoked), QStringLiteral("device-a"), false, false, true},
        {"revoked session id only", held(QStringLiteral("device-a"), revoked), QStringLiteral("device-b"), false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isSessionOwnedByDevice(c.session, c.deviceId), c.owned);
        // The two marker predicates take a record, not an optional, so the absent case tests
        // ownership alone.
        if (c.session) {
            EXPECT_EQ(isReleasedSession(*c.session), c.isReleased);
            EXPECT_EQ(isAdminRevokedSession(*c.session), c.isRevoked);
        }
    }
}

// A seat taken by another device yields its trimmed name and its ip. A name of spaces becomes no
// name, and a missing seat still gives the other-device reason. The revoked marker changes the
// reason and drops name and ip, though the record built here has both.
TEST(SessionNoticeTest, NamesTheTakingDeviceOrTheAdministrator)
{
    const auto other = [](std::optional<QString> name, std::optional<QString> ip) {
        return SessionRevocationNotice{SessionRevocationReason::otherDeviceLogin, std::move(name), std::move(ip)};
    };
    ActiveSession blank = held(QStringLiteral("device-b"));
    blank.deviceName = QStringLiteral("   ");
    blank.ip.reset();
    ActiveSession revoked = held(QString::fromLatin1(ActiveSession::kRevokedMarker));

    EXPECT_EQ(resolveSessionRevocationNotice(held(QStringLiteral("device-b"))),
              other(QStringLiteral("Office PC"), QStringLiteral("198.51.100.10")));
    EXPECT_EQ(resolveSessionRevocationNotice(blank), other(std::nullopt, std::nullopt));
    EXPECT_EQ(resolveSessionRevocationNotice(std::nullopt), other(std::nullopt, std::nullopt));
    // The parentheses around the braced value keep the macro from splitting it at its commas.
    EXPECT_EQ(resolveSessionRevocationNotice(revoked),
              (SessionRevocationNotice{SessionRevocationReason::adminRevoked, std::nullopt, std::nullopt}));
}

// Times are in microseconds, so a minute is 60,000,000 and the limit 900,000,000. The limit itself
// passes: 899,999,999 after the last event is refused, 900,000,000 is accepted. With no earlier
// event there is nothing to wait for.
TEST(SessionNoticeTest, ForegroundEventsAreAtLeastFifteenMinutesApart)
{
    const qint64 minute = 60'000'000;
    const qint64 last = 1'700'000'000'000'000;
    EXPECT_TRUE(shouldRecordForegroundEvent(std::nullopt, last));
    EXPECT_FALSE(shouldRecordForegroundEvent(last, last + 15 * minute - 1));
    EXPECT_TRUE(shouldRecordForegroundEvent(last, last + 15 * minute));
}

// The texts are spelled out so that renaming an enumerator cannot quietly change what is stored.
// The last two differ from their enumerators in form.
TEST(SessionNoticeTest, EventTypesKeepTheirStoredTexts)
{
    EXPECT_EQ(sessionEventTypeStoredText(SessionEventType::login), QStringLiteral("login"));
    EXPECT_EQ(sessionEventTypeStoredText(SessionEventType::foreground), QStringLiteral("foreground"));
    EXPECT_EQ(sessionEventTypeStoredText(SessionEventType::logout), QStringLiteral("logout"));
    EXPECT_EQ(sessionEventTypeStoredText(SessionEventType::sessionRevoked), QStringLiteral("session_revoked"));
    EXPECT_EQ(sessionEventTypeStoredText(SessionEventType::adminRevoked), QStringLiteral("admin_revoked"));
}

} // namespace
