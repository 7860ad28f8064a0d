/*
 * Runs the Firestore session repository against the fixture's store: one seat document per user
 * that is claimed, refreshed, released or revoked, and a collection of session events beside it. A
 * test writes through the repository, then reads the seat or the events back and compares them
 * with a record worked out by hand. Times are exact because a manual clock is installed before
 * each test and moves when tick() is called. The connectivity guard must hold a verified check for
 * calls to go through, and the last test takes that check away on purpose.
 */
#include "core/firebase/firebase_service.h"
#include "core/firebase/firestore_scope.h"
#include "features/auth/repositories/firestore_session_repository.h"
#include "tests/core/support/manual_clock.h"
#include "tests/features/auth/session_fixture.h"

#include <QTimeZone>

using namespace features;
using namespace features::auth;

namespace accounts {
namespace {

SessionDeviceContext deviceContext(const QString &id, const QString &name = QStringLiteral("Office PC"))
{
    return SessionDeviceContext{id, name, QStringLiteral("Windows 23H2"), QStringLiteral("2.4.1")};
}

// GoogleTest builds a new fixture object for each test, so clock, repository and contexts start
// afresh every time.
class SessionRepositoryTest : public SessionFixture {
protected:
    void SetUp() override
    {
        // The base set-up goes first, so the clock installed after it is the one the test body
        // runs under.
        SessionFixture::SetUp();
        clock = std::make_shared<ManualClock>();
        AppClock::setInstanceForTesting(clock);
        // Marks access as verified so that the guard lets repository calls through. tick() repeats
        // this after every move of the clock.
        FirebaseConnectivityGuard::cacheVerifiedAccess();
    }

    // Moves the clock on a whole minute; the guard's check is kept fresh.
    QDateTime tick()
    {
        // The time returned is the one after the move, so a caller can use it directly as the
        // expected stamp of the next write.
        clock->advance(std::chrono::minutes(1));
        FirebaseConnectivityGuard::cacheVerifiedAccess();
        return now();
    }
    // The clock counts microseconds and the records are compared in milliseconds. At the start
    // 1,700,000,000,000,000 / 1000 gives 1,700,000,000,000, and one tick later the result is
    // 60,000 more. Moves of whole minutes lose nothing in the division.
    QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(clock->nowMicroseconds() / 1000, QTimeZone::utc()); }

    // Shared with AppClock, so advancing it here moves the time the code under test sees.
    std::shared_ptr<ManualClock> clock;
    FirestoreSessionRepository repository;
    const SessionDeviceContext a = deviceContext(QStringLiteral("device-a"));
    const SessionDeviceContext b = deviceContext(QStringLiteral("device-b"), QStringLiteral("Laptop"));
};

// A claim asks no condition: device B takes the seat while A still holds it. What survives the
// change of holder is createdAt, which stays at the first claim while updatedAt moves on by a
// minute.
TEST_F(SessionRepositoryTest, ClaimsKeepTheFirstCreationTimeAndAlwaysWin)
{
    // No document reads as no record. That differs from the document without fields at the end of
    // this test, which reads as a record.
    EXPECT_FALSE(valueOf(repository.getActiveSession(uid)).has_value());
    const QDateTime first = now();
    succeed(repository.claimActiveSession(a, QStringLiteral("198.51.100.10"), QStringLiteral("claim-a"), uid));
    const ActiveSession claimed = *seat();
    EXPECT_EQ(claimed.deviceId, QStringLiteral("device-a"));
    EXPECT_EQ(claimed.sessionId, QStringLiteral("claim-a"));
    EXPECT_EQ(claimed.ip, QStringLiteral("198.51.100.10"));
    EXPECT_EQ(claimed.createdAt, first);
    EXPECT_EQ(claimed.lastSeenAt, first);
    EXPECT_EQ(claimed.updatedAt, first);
    EXPECT_EQ(valueOf(repository.getActiveSession(uid)), claimed);

    const QDateTime later = tick();
    succeed(repository.claimActiveSession(b, std::nullopt, QStringLiteral("claim-b"), uid));
    const ActiveSession taken = *seat();
    EXPECT_EQ(taken.deviceId, QStringLiteral("device-b"));
    EXPECT_EQ(taken.deviceName, QStringLiteral("Laptop"));
    // A claim without an ip clears the one stored by the previous holder. A refresh without an ip,
    // tested below, keeps it.
    EXPECT_FALSE(taken.ip.has_value());
    EXPECT_EQ(taken.createdAt, first);
    EXPECT_EQ(taken.updatedAt, later);

    // A document with no fields reads as a record of empty texts.
    succeed(store->doc(seatPath()).set({}));
    const std::optional<ActiveSession> blank = valueOf(repository.getActiveSession(uid));
    ASSERT_TRUE(blank.has_value());
    EXPECT_TRUE(blank->deviceId.isEmpty());
}

// Each conditional write or revocation over a seat held by device A (or over no seat), with
// what the seat must be afterwards.
TEST_F(SessionRepositoryTest, ConditionalWritesTouchOnlyTheirHoldersSeat)
{
    const QString released = QString::fromLatin1(ActiveSession::kReleasedMarker);
    const QString revoked = QString::fromLatin1(ActiveSession::kRevokedMarker);
    struct Case {
        const char *name;
        bool seatExists;
        std::function<QCoro::Task<void>(FirestoreSessionRepository &, const QString &)> write;
        // The expected seat from the one before it and the time of the write; none: untouched.
        std::function<std::optional<ActiveSession>(ActiveSession, QDateTime)> expected;
    };
    // Same device id as context a but another name, system and version. It therefore passes the
    // ownership test while every descriptive field changes.
    const SessionDeviceContext a2{QStringLiteral("device-a"), QStringLiteral("Office PC 2"), QStringLiteral("Windows 24H2"),
                                  QStringLiteral("2.5.0")};
    // The order matters at the end: the checks after the loop read the document left by the last
    // case, a revocation over no seat. With another case last, the null ip or the revoker's fields
    // would not be there.
    const std::vector<Case> cases = {
        {"release by the holder keeps what it said about itself", true,
         [](auto &r, const QString &u) { return r.releaseActiveSessionIfOwned(QStringLiteral("device-a"), u); },
         [&](ActiveSession s, QDateTime at) -> std::optional<ActiveSession> {
             // Both ids take the marker. Name, system, version, ip and createdAt stay as the
             // holder left them.
             s.deviceId = s.sessionId = released;
             s.lastSeenAt = s.updatedAt = at;
             return s;
         }},
        {"release by another device writes nothing", true,
         [](auto &r, const QString &u) { return r.releaseActiveSessionIfOwned(QStringLiteral("device-b"), u); },
         [](ActiveSession, QDateTime) -> std::optional<ActiveSession> { return std::nullopt; }},
        {"release of no seat writes nothing", false,
         [](auto &r, const QString &u) { return r.releaseActiveSessionIfOwned(QStringLiteral("device-a"), u); },
         [](ActiveSession, QDateTime) -> std::optional<ActiveSession> { return std::nullopt; }},
        {"refresh by the holder takes its new context and keeps the ip when none is given", true,
         [a2](auto &r, const QString &u) { return r.updateActiveSessionLastSeen(a2, std::nullopt, u); },
         [a2](ActiveSession s, QDateTime at) -> std::optional<ActiveSession> {
             // The claim id, createdAt and ip are left alone, so a refresh does not look like a
             // new claim.
             s.deviceName = a2.deviceName;
             s.os = a2.os;
             s.appVersion = a2.appVersion;
             s.lastSeenAt = s.updatedAt = at;
             return s;
         }},
        {"refresh with an ip stores it", true,
         [this](auto &r, const QString &u) { return r.updateActiveSessionLastSeen(a, QStringLiteral("2001:db8::7"), u); },
         [](ActiveSession s, QDateTime at) -> std::optional<ActiveSession> {
             s.ip = QStringLiteral("2001:db8::7");
             s.lastSeenAt = s.updatedAt = at;
             return s;
         }},
        {"refresh by another device writes nothing", true,
         [this](auto &r, const QString &u) { return r.updateActiveSessionLastSeen(b, QStringLiteral("203.0.113.7"), u); },
         [](ActiveSession, QDateTime) -> std::optional<ActiveSession> { return std::nullopt; }},
        {"revocation keeps the holder's device", true,
         [](auto &r, const QString &u) { return r.revokeActiveSessionByAdmin(QStringLiteral("Boss"), QStringLiteral("admin-1"), u); },
         [&](ActiveSession s, QDateTime at) -> std::optional<ActiveSession> {
             s.deviceId = s.sessionId = revoked;
             s.lastSeenAt = s.updatedAt = at;
             return s;
         }},
        {"revocation of no seat writes empty texts and no ip", false,
         [](auto &r, const QString &u) { return r.revokeActiveSessionByAdmin(QStringLiteral("Boss"), QStringLiteral("admin-1"), u); },
         [&](ActiveSession, QDateTime at) -> std::optional<ActiveSession> {
             // With no earlier record there is no creation time to keep, so all three times are
             // the moment of the revocation.
             ActiveSession s;
             s.deviceId = s.sessionId = revoked;
             s.lastSeenAt = s.createdAt = s.updatedAt = at;
             return s;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a seat, so nothing from the case before leaks in. The clock is
        // not set back; cases simply run at later minutes.
        succeed(store->doc(seatPath()).deleteDocument());
        if (c.seatExists)
            succeed(repository.claimActiveSession(a, QStringLiteral("198.51.100.10"), QStringLiteral("claim-a"), uid));
        const std::optional<ActiveSession> before = seat();
        // The claim comes before the tick, so the old stamps are a minute older than the write. A
        // write that merely renewed the times would then show up as a change.
        const QDateTime at = tick();
        succeed(c.write(repository, uid));
        // Cases without a seat get a blank record here, which their functions ignore.
        const std::optional<ActiveSession> expected = c.expected(before.value_or(ActiveSession{}), at);
        EXPECT_EQ(seat(), expected ? expected : before);
    }

    const cloud::DocumentSnapshot stored = valueOf(store->doc(seatPath()).get());
    EXPECT_EQ(stored.get(QStringLiteral("revokedByUserId")).toString(), QStringLiteral("admin-1"));
    EXPECT_EQ(stored.get(QStringLiteral("revokedByName")).toString(), QStringLiteral("Boss"));
    EXPECT_TRUE(stored.get(QStringLiteral("ip")).isNull());
}

// The release tests and writes in one transaction: another device that claims the seat after the
// release read it is never overwritten, because the commit sees the change and the test runs
// again on the new holder's record.
TEST_F(SessionRepositoryTest, AClaimBetweenTheReleasesReadAndWriteIsNeverOverwritten)
{
    succeed(repository.claimActiveSession(a, std::nullopt, QStringLiteral("claim-a"), uid));
    const cloud::DocumentReference seatRef = FirestoreScope::active().activeSessionDocument(uid);
    const cloud::DocumentStore firestore = FirebaseService::instance().firestore();

    // The same race is run against the release and then against the last-seen refresh, since both
    // test the holder before they write.
    for (const bool refresh : {false, true}) {
        SCOPED_TRACE(refresh ? "last-seen refresh" : "release");
        // The first round leaves B in the seat. A claim always wins, so this puts A back for the
        // second round.
        succeed(repository.claimActiveSession(a, std::nullopt, QStringLiteral("claim-a"), uid));
        int attempts = 0;
        QList<bool> staged;
        // The body may run more than once, so the counter and the list live outside it and are
        // captured by reference. As a coroutine it also uses the lambda's captures after each
        // suspension, which is why the lambda is a named local that outlives the transaction.
        const auto body = [&](cloud::Transaction &transaction) -> QCoro::Task<void> {
            ++attempts;
            const QDateTime at = now();
            bool wrote = false;
            if (refresh)
                wrote = co_await FirestoreSessionRepository::stageLastSeen(transaction, seatRef, a, std::nullopt, at);
            else
                wrote = co_await FirestoreSessionRepository::stageRelease(transaction, seatRef, QStringLiteral("device-a"), at);
            // Noted before the commit is decided, so attempts whose commit is then refused are in
            // the list too.
            staged << wrote;
            // B's claim goes through the repository, outside this transaction, after the staged
            // read and before the commit. It happens in the first attempt alone; repeated in each
            // one, it would disturb every commit.
            if (attempts == 1)
                co_await repository.claimActiveSession(b, QStringLiteral("203.0.113.7"), QStringLiteral("claim-b"), uid);
        };
        const ActiveSession bClaim = [&] {
            succeed(firestore.runTransaction<void>(body));
            return *seat();
        }();
        // Attempt one reads A's record and stages a write, giving true, and its commit is refused
        // because B has claimed. Attempt two reads B's record and stages nothing, giving false.
        // Two entries also prove that there were exactly two attempts.
        EXPECT_EQ(staged, QList<bool>({true, false}));
        EXPECT_EQ(bClaim.deviceId, QStringLiteral("device-b"));
        EXPECT_EQ(bClaim.sessionId, QStringLiteral("claim-b"));
    }
}

TEST_F(SessionRepositoryTest, EventsCarryTheWritersDeviceExpireAfterNinetyDaysAndNeverReplaceEachOther)
{
    // ManualClock starts at 1,700,000,000,000 ms.
    succeed(repository.appendSessionEvent(a, QStringLiteral("198.51.100.10"), SessionEventType::login, uid));
    succeed(repository.appendSessionEvent(b, std::nullopt, SessionEventType::adminRevoked, uid, QStringLiteral("admin-1"),
                                          QStringLiteral("Boss")));
    succeed(repository.appendSessionEvent(a, std::nullopt, SessionEventType::logout, uid));

    const auto docs = valueOf(store->collection(eventsPath()).get()).docs();
    ASSERT_EQ(docs.size(), 3u);
    // The id is the time in milliseconds as upper-case hexadecimal: 1,700,000,000,000 is
    // 18BCFE56800. The clock stands still during the three calls, so the second and third would
    // collide with the first and take the next free numbers instead.
    EXPECT_EQ(docs[0].id(), QStringLiteral("18BCFE56800"));
    EXPECT_EQ(docs[1].id(), QStringLiteral("18BCFE56801"));
    EXPECT_EQ(docs[2].id(), QStringLiteral("18BCFE56802"));
    EXPECT_EQ(events(), QStringList({"login by device-a", "admin_revoked by device-b", "logout by device-a"}));

    const cloud::MapValue &login = docs[0].data();
    const qint64 at = 1'700'000'000'000'000;
    EXPECT_EQ(login.at(QStringLiteral("timestamp")).toTimestamp().microsecondsSinceEpoch(), at);
    // Ninety days in microseconds: 90 times 86,400 seconds times 1,000,000 is 7,776,000,000,000.
    EXPECT_EQ(login.at(QStringLiteral("expiresAt")).toTimestamp().microsecondsSinceEpoch(), at + 7'776'000'000'000);
    EXPECT_EQ(login.at(QStringLiteral("deviceName")).toString(), QStringLiteral("Office PC"));
    EXPECT_EQ(login.at(QStringLiteral("os")).toString(), QStringLiteral("Windows 23H2"));
    EXPECT_EQ(login.at(QStringLiteral("ip")).toString(), QStringLiteral("198.51.100.10"));
    // Without an initiator both keys are still written, as null, and they count among the nine
    // below.
    EXPECT_TRUE(login.at(QStringLiteral("initiatedByUserId")).isNull());
    EXPECT_TRUE(login.at(QStringLiteral("initiatedByName")).isNull());
    EXPECT_EQ(login.size(), 9u);

    const cloud::MapValue &revocation = docs[1].data();
    EXPECT_EQ(revocation.at(QStringLiteral("initiatedByUserId")).toString(), QStringLiteral("admin-1"));
    EXPECT_EQ(revocation.at(QStringLiteral("initiatedByName")).toString(), QStringLiteral("Boss"));
    EXPECT_TRUE(revocation.at(QStringLiteral("ip")).isNull());
    // The id moved on; the event keeps its true time.
    EXPECT_EQ(revocation.at(QStringLiteral("timestamp")).toTimestamp().microsecondsSinceEpoch(), at);
}

// The tenant's rules on the seat: a member writes its own seat (the transactional release too), a
// manager revokes another's, a member cannot touch someone else's seat.
TEST_F(SessionRepositoryTest, MembersWriteTheirOwnSeatAndManagersRevokeOthers)
{
    // Here staff is the member's user id, while uid belongs to the founder who signs in further
    // down.
    const QString staff = addStaff(company, QStringLiteral("staff@firm.test"));
    signIn(QStringLiteral("staff@firm.test"));
    succeed(repository.claimActiveSession(a, std::nullopt, QStringLiteral("claim-s"), staff));
    succeed(repository.appendSessionEvent(a, std::nullopt, SessionEventType::login, staff));
    succeed(repository.updateActiveSessionLastSeen(a, std::nullopt, staff));
    // The arguments are the revoker's name, the revoker's id and then the user whose seat is
    // meant, so the member is reaching for the founder's seat.
    EXPECT_EQ(failureText(repository.revokeActiveSessionByAdmin(QStringLiteral("Staff"), staff, uid)),
              QStringLiteral("permission-denied"));
    EXPECT_EQ(failureText(repository.appendSessionEvent(a, std::nullopt, SessionEventType::login, uid)),
              QStringLiteral("permission-denied"));
    succeed(repository.releaseActiveSessionIfOwned(QStringLiteral("device-a"), staff));
    EXPECT_TRUE(isReleasedSession(*seat(staff)));

    // Claimed while the member is still signed in, so the founder's revocation meets a held seat
    // and not the released one.
    succeed(repository.claimActiveSession(a, std::nullopt, QStringLiteral("claim-s2"), staff));
    signIn(QStringLiteral("founder@firm.test"));
    succeed(repository.revokeActiveSessionByAdmin(QStringLiteral("Founder"), uid, staff));
    succeed(repository.appendSessionEvent(b, std::nullopt, SessionEventType::adminRevoked, staff, uid, QStringLiteral("Founder")));
    EXPECT_TRUE(isAdminRevokedSession(*seat(staff)));
    // Claiming, releasing and revoking add no events of their own: five seat writes on this
    // account leave just the two appended ones. The second names device B because the founder's
    // call passed that context.
    EXPECT_EQ(events(staff), QStringList({"login by device-a", "admin_revoked by device-b"}));
}

TEST_F(SessionRepositoryTest, AnUnreachableBackEndStopsEveryCallBeforeItReadsOrWrites)
{
    // Needs the connection, so it comes before the unplugging. It gives the release a seat it
    // would otherwise be entitled to change.
    succeed(repository.claimActiveSession(a, std::nullopt, QStringLiteral("claim-a"), uid));
    const std::optional<ActiveSession> before = seat();
    network->unplug();
    // Drops the check cached by the set-up; with it still in place the guard could let the calls
    // through without noticing the lost network.
    FirebaseConnectivityGuard::resetForTesting();
    // Any failure will do here, since the text is merely compared with the empty one that stands
    // for success.
    EXPECT_NE(failureText(repository.releaseActiveSessionIfOwned(QStringLiteral("device-a"), uid)), QString());
    EXPECT_NE(failureText(repository.appendSessionEvent(a, std::nullopt, SessionEventType::login, uid)), QString());
    EXPECT_EQ(seat(), before);
    EXPECT_TRUE(events().isEmpty());
}

} // namespace
} // namespace accounts
