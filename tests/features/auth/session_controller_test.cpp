/*
 * Checks the rule that a user holds one seat at a time, by running several session controllers as
 * separate devices against one database. A device claims the seat, validates it on a cold start or
 * refreshes it on returning to the front, and a change made by someone else leads to a remote
 * sign-out with a notice. The tests compare three things: the stored seat, the event history and
 * the shared revocation notice. The notice store is one for all devices, so a test has to clear it
 * when an earlier notice could hide a missing one.
 */
#include "core/lifecycle/app_lifecycle.h"
#include "features/auth/repositories/firestore_session_repository.h"
#include "tests/core/support/manual_clock.h"
#include "tests/features/auth/session_fixture.h"

#include <QTimeZone>

using namespace features;
using namespace features::auth;

namespace accounts {
namespace {

using Notice = SessionRevocationNotice;

// The expected notice for a seat taken by another device; an absent name or address stays absent
// in the comparison.
Notice otherDevice(std::optional<QString> name, std::optional<QString> ip)
{
    return Notice{SessionRevocationReason::otherDeviceLogin, std::move(name), std::move(ip)};
}

// A revocation by an administrator names neither a device nor an address.
const Notice kAdminRevoked{SessionRevocationReason::adminRevoked, std::nullopt, std::nullopt};

class SessionControllerTest : public SessionFixture {
protected:
    // Waits for both signs because the fixture's callback raises the count first and ends the
    // revocation last, after its release. On the count alone, a test could look at the seat while
    // that release is still running. The count must match exactly, so it also fails if a device
    // has been signed out more often than expected.
    void waitForKick(Device &device, int signOuts = 1)
    {
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return device.remoteSignOuts == signOuts && !device->isRemoteRevocationInProgress(); }));
    }

    // A record of another device written straight into the store, as that device would.
    void writeSeat(const QString &deviceId, const QString &name, std::optional<QString> ip, const QString &user = {})
    {
        // Goes around the controller, so neither a login event nor a claim is made, and the
        // watching device sees only the document change.
        ActiveSession other;
        other.deviceId = deviceId;
        // A marker stands in both id fields, while a real device gets a session id of its own:
        // "laptop" gives "claim-of-laptop".
        other.sessionId = deviceId == QLatin1String(ActiveSession::kReleasedMarker) || deviceId == QLatin1String(ActiveSession::kRevokedMarker)
            ? deviceId
            : QStringLiteral("claim-of-") + deviceId;
        other.deviceName = name;
        other.os = QStringLiteral("Windows 23H2");
        other.appVersion = QStringLiteral("2.4.0");
        other.ip = std::move(ip);
        // A fixed moment in 2020, well in the past, so that any refresh by the device under test
        // gives a later time.
        other.lastSeenAt = other.createdAt = other.updatedAt = QDateTime::fromMSecsSinceEpoch(1'600'000'000'000, QTimeZone::utc());
        // Written without merge, so nothing of the former seat remains. An empty user means the
        // founder.
        succeed(store->doc(seatPath(user)).set(other.toMap()));
    }
};

// The story the single seat exists for: the user signs in on a second computer and the first one
// is signed out with an explanation, without touching the new holder's seat.
TEST_F(SessionControllerTest, SigningInOnAnotherDeviceSignsTheFirstOutOnce)
{
    Device &a = makeDevice(QStringLiteral("Office PC"), QByteArray("198.51.100.10"));
    // The stray spaces and line breaks are deliberate: the notice below must carry the trimmed
    // name and address.
    Device &b = makeDevice(QStringLiteral("  Workshop Laptop \n"), QByteArray(" 203.0.113.7 \n"));
    succeed(a->claimAndBind(uid));
    // A copy of the seat as A left it, for comparison once B has taken over.
    const ActiveSession aSeat = *seat();
    EXPECT_EQ(aSeat.deviceId, a.id());
    EXPECT_EQ(aSeat.deviceName, QStringLiteral("Office PC"));
    EXPECT_EQ(aSeat.os, QStringLiteral("Linux Test 1"));
    EXPECT_EQ(aSeat.appVersion, QStringLiteral("2.4.1"));
    EXPECT_EQ(aSeat.ip, QStringLiteral("198.51.100.10"));

    succeed(b->claimAndBind(uid));
    const ActiveSession bSeat = *seat();
    EXPECT_EQ(bSeat.deviceId, b.id());
    // Taking over an existing seat keeps its creation time.
    EXPECT_EQ(bSeat.createdAt, aSeat.createdAt);
    waitForKick(a);

    EXPECT_EQ(notice(), otherDevice(QStringLiteral("Workshop Laptop"), QStringLiteral("203.0.113.7")));
    QStringList history = events();
    // The history comes in id order, which need not be the order in which things happened, so both
    // lists are sorted.
    history.sort();
    QStringList expected{"login by " + a.id(), "login by " + b.id(), "session_revoked by " + a.id()};
    expected.sort();
    EXPECT_EQ(history, expected);
    // A's remote sign-out calls release too; that must not free a seat that B now holds.
    EXPECT_EQ(seat(), bSeat);
    EXPECT_EQ(b.remoteSignOuts, 0);

    // A later return of A to the front finds nothing bound; a cold start of A sees B holding the
    // seat and gives up without writing anything.
    a->didChangeAppLifecycleState(AppLifecycleState::resumed);
    // Cleared so that the notice checked below can only come from the cold start.
    SessionRevocationNoticeStore::instance().clear();
    EXPECT_FALSE(valueOf(a->validateAndBind(uid)));
    // Validation leaves the revocation open and does not run the sign-out callback, which is why
    // the count at the end is still 1.
    EXPECT_TRUE(a->isRemoteRevocationInProgress());
    EXPECT_EQ(notice(), otherDevice(QStringLiteral("Workshop Laptop"), QStringLiteral("203.0.113.7")));
    EXPECT_EQ(events().size(), 3);
    EXPECT_EQ(seat(), bSeat);
    EXPECT_EQ(a.remoteSignOuts, 1);
}

TEST_F(SessionControllerTest, AColdStartKeepsClaimsOrGivesUpByWhatTheSeatHolds)
{
    // One starting state of the seat with its outcome: whether the device keeps its session, which
    // events it writes and which notice is left.
    struct Case {
        const char *name;
        // Prepares the seat; gets this device's id.
        std::function<void(const QString &)> seatBefore;
        bool kept;
        QStringList eventTypes;
        std::optional<Notice> notice;
    };
    const QString released = QString::fromLatin1(ActiveSession::kReleasedMarker);
    const QString revoked = QString::fromLatin1(ActiveSession::kRevokedMarker);
    // A missing or released seat is claimed, which logs a login. The device's own seat is only
    // refreshed, which logs a foreground event. A seat that is revoked or held by another device
    // is refused.
    const std::vector<Case> cases = {
        {"no seat", [&](const QString &) { succeed(store->doc(seatPath()).deleteDocument()); }, true, {"login"}, std::nullopt},
        {"released seat", [&](const QString &) { writeSeat(released, QStringLiteral("Old PC"), std::nullopt); }, true, {"login"},
         std::nullopt},
        {"this device's seat", [&](const QString &id) { writeSeat(id, QStringLiteral("Office PC"), std::nullopt); }, true,
         {"foreground"}, std::nullopt},
        {"another device's seat", [&](const QString &) { writeSeat(QStringLiteral("laptop"), QStringLiteral(" Laptop "), QStringLiteral("203.0.113.7")); },
         false, {}, otherDevice(QStringLiteral("Laptop"), QStringLiteral("203.0.113.7"))},
        {"revoked seat", [&](const QString &) { writeSeat(revoked, QStringLiteral("Office PC"), std::nullopt); }, false, {},
         kAdminRevoked},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The former case's controller goes first, so it cannot react to the seat changes made for
        // this one.
        devices.clear();
        SessionRevocationNoticeStore::instance().clear();
        // The cases share one database, so the old events are deleted to let the full history be
        // compared.
        const cloud::QuerySnapshot history = valueOf(store->collection(eventsPath()).get());
        for (const auto &doc : history.docs())
            succeed(doc.reference().deleteDocument());
        Device &a = makeDevice(QStringLiteral("Office PC"), QByteArray("198.51.100.10"));
        // Runs after the device is made, because one case needs its id to write the seat.
        c.seatBefore(a.id());
        const std::optional<ActiveSession> before = seat();

        EXPECT_EQ(valueOf(a->validateAndBind(uid)), c.kept);
        EXPECT_EQ(a->isRemoteRevocationInProgress(), !c.kept);
        EXPECT_EQ(notice(), c.notice);
        if (c.kept) {
            // The event may arrive after validation has returned, so the count is awaited before
            // the contents are compared.
            ASSERT_TRUE(testsupport::waitUntil([&] { return events().size() == c.eventTypes.size(); }));
            EXPECT_EQ(seat()->deviceId, a.id());
            // With no seat before, the comparison is with an invalid time, which sorts below every
            // valid one.
            EXPECT_GT(seat()->updatedAt, before ? before->updatedAt : QDateTime());
            QStringList expected;
            for (const QString &type : c.eventTypes)
                expected << type + " by " + a.id();
            EXPECT_EQ(events(), expected);
        } else {
            // Giving up must leave the seat as it was, whoever holds it.
            EXPECT_EQ(seat(), before);
            EXPECT_TRUE(events().isEmpty());
            // After the remote sign-out, the next fresh sign-in takes the seat again.
            a->endRemoteRevocation();
            succeed(a->claimAndBind(uid));
            EXPECT_EQ(seat()->deviceId, a.id());
        }
    }
}

TEST_F(SessionControllerTest, LosingTheSeatWhileWatchingLeavesTheRightNotice)
{
    // One way to lose the seat under a running watch, with the notice it leaves and whether the
    // device logs the loss.
    struct Case {
        const char *name;
        std::function<void()> takeSeat;
        Notice notice;
        bool revokedEvent;
    };
    // Stands for the administrator's side, acting on the seat without any device.
    FirestoreSessionRepository repository;
    const std::vector<Case> cases = {
        {"administrator revokes",
         [&] { succeed(repository.revokeActiveSessionByAdmin(QStringLiteral("Boss"), QStringLiteral("admin-1"), uid)); },
         kAdminRevoked, true},
        {"seat deleted", [&] { succeed(store->doc(seatPath()).deleteDocument()); }, otherDevice(std::nullopt, std::nullopt), true},
        // The tenant shuts the user out: the next look at the seat is refused.
        {"access withdrawn",
         [&] {
             succeed(store->doc(QStringLiteral("global_users/") + uid).set({{QStringLiteral("isActive"), false}}, cloud::SetOptions::merge()));
             // The device is looked up when the step runs, since it is made later, inside the
             // loop. The resume makes it look at the seat, which this case does not itself change.
             devices.back()->controller->didChangeAppLifecycleState(AppLifecycleState::resumed);
         },
         kAdminRevoked, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        devices.clear();
        SessionRevocationNoticeStore::instance().clear();
        Device &a = makeDevice(QStringLiteral("Office PC"), std::nullopt);
        succeed(a->claimAndBind(uid));
        // The history is not cleared between cases, so only what comes after this count is
        // compared.
        const int eventsBefore = int(events().size());
        c.takeSeat();
        // Read after the loss; the same value after the kick shows that the remote sign-out wrote
        // nothing to the seat.
        const std::optional<ActiveSession> taken = seat();
        waitForKick(a);
        EXPECT_EQ(notice(), c.notice);
        EXPECT_EQ(seat(), taken);
        // Runs after each case, though only the last one withdraws access.
        succeed(store->doc(QStringLiteral("global_users/") + uid).set({{QStringLiteral("isActive"), true}}, cloud::SetOptions::merge()));
        QStringList added = events().mid(eventsBefore);
        EXPECT_EQ(added, c.revokedEvent ? QStringList({"session_revoked by " + a.id()}) : QStringList());
    }
}

TEST_F(SessionControllerTest, ReturnsToTheFrontRefreshTheSeatAndWriteAnEventAtMostEveryFifteenMinutes)
{
    auto clock = std::make_shared<ManualClock>();
    // Time now moves only when the test advances it, so the fifteen-minute limit is checked
    // without waiting.
    AppClock::setInstanceForTesting(clock);
    FirebaseConnectivityGuard::cacheVerifiedAccess();
    Device &a = makeDevice(QStringLiteral("Office PC"), QByteArray("198.51.100.10"));
    succeed(a->claimAndBind(uid));

    int refreshes = 0;
    // Plays one return to the front after the given minutes and waits until the seat carries
    // exactly the new time. A failed assertion leaves only this lambda, so the counter is raised
    // after it, and the check for 3 refreshes below catches a return that did not finish.
    const auto returnAfter = [&](int minutes) {
        clock->advance(std::chrono::minutes(minutes));
        FirebaseConnectivityGuard::cacheVerifiedAccess();
        // The clock counts microseconds and the seat's time is compared in milliseconds, hence the
        // division by 1000.
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(clock->nowMicroseconds() / 1000, QTimeZone::utc());
        a->didChangeAppLifecycleState(AppLifecycleState::resumed);
        ASSERT_TRUE(testsupport::waitUntil([&] { return seat()->updatedAt == now; }));
        ++refreshes;
    };
    const auto foregroundEvents = [&] { return events().filter(QStringLiteral("foreground")).size(); };

    // The returns fall at minutes 1, 11 and 21. The event at minute 1 blocks the one at 11, ten
    // minutes later, but not the one at 21, twenty minutes later. The seat itself is refreshed all
    // three times.
    returnAfter(1); // the first return after a claim always writes
    EXPECT_EQ(foregroundEvents(), 1);
    returnAfter(10);
    EXPECT_EQ(foregroundEvents(), 1);
    returnAfter(10); // twenty minutes after the first
    EXPECT_EQ(foregroundEvents(), 2);
    EXPECT_EQ(refreshes, 3);
    EXPECT_EQ(seat()->ip, QStringLiteral("198.51.100.10"));

    // Offline, a return looks at nothing and shows nothing.
    const std::optional<ActiveSession> before = seat();
    network->unplug();
    // Drops the access cached by the last return, which would otherwise still vouch for the
    // connection.
    FirebaseConnectivityGuard::resetForTesting();
    // Another twenty minutes, so an event would be due again if the device were online.
    clock->advance(std::chrono::minutes(20));
    a->didChangeAppLifecycleState(AppLifecycleState::resumed);
    // The blocked state is the sign that the return was handled; without this wait the checks
    // below could pass too early.
    ASSERT_TRUE(testsupport::waitUntil([] { return NetworkController::instance().isBlocked(); }));
    EXPECT_EQ(seat(), before);
    EXPECT_EQ(foregroundEvents(), 2);
    EXPECT_FALSE(notice().has_value());
    EXPECT_EQ(a.remoteSignOuts, 0);
}

TEST_F(SessionControllerTest, AVoluntarySignOutReleasesTheSeatAndStopsWatchingIt)
{
    Device &a = makeDevice(QStringLiteral("Office PC"), QByteArray("198.51.100.10"));
    Device &b = makeDevice(QStringLiteral("Laptop"), std::nullopt);
    succeed(a->claimAndBind(uid));
    const ActiveSession held = *seat();

    // The release is bracketed by begin and end, which marks the seat change as the user's own; no
    // remote sign-out or notice may follow from it.
    a->beginVoluntarySignOut();
    succeed(a->release(true));
    a->endVoluntarySignOut();
    // Built from the held seat, so the comparison also proves that the name, system, version,
    // address and creation time survive a release.
    ActiveSession released = held;
    released.deviceId = released.sessionId = QString::fromLatin1(ActiveSession::kReleasedMarker);
    // The time of release cannot be known beforehand, so it is taken from the store; the check
    // still requires both fields to be equal.
    released.lastSeenAt = released.updatedAt = seat()->updatedAt;
    EXPECT_EQ(seat(), released);
    EXPECT_EQ(events(), QStringList({"login by " + a.id(), "logout by " + a.id()}));

    // The seat is free: B's claim and A's next return to the front leave A alone.
    succeed(b->claimAndBind(uid));
    a->didChangeAppLifecycleState(AppLifecycleState::resumed);
    // B's claim with B's release behind it shows that the listener A no longer has stayed quiet.
    b->beginVoluntarySignOut();
    // Released without a logout event, so the history ends at three: A's login, A's logout and B's
    // login.
    succeed(b->release(false));
    b->endVoluntarySignOut();
    EXPECT_TRUE(isReleasedSession(*seat()));
    EXPECT_EQ(a.remoteSignOuts, 0);
    EXPECT_FALSE(notice().has_value());
    EXPECT_EQ(events().size(), 3);
}

// After one user signs out and another signs in on the same device, only the second user's seat
// is watched.
TEST_F(SessionControllerTest, OnlyTheCurrentUsersSeatIsWatched)
{
    // A second user of the same firm, so both seats lie under one company and differ only in the
    // user.
    const QString staff = addStaff(company, QStringLiteral("staff@firm.test"));
    signIn(QStringLiteral("founder@firm.test"));
    Device &a = makeDevice(QStringLiteral("Office PC"), std::nullopt);
    succeed(a->claimAndBind(uid));
    // A full voluntary sign-out, which ends the watch on the founder's seat before the user
    // changes.
    a->beginVoluntarySignOut();
    succeed(a->release(true));
    a->endVoluntarySignOut();

    signIn(QStringLiteral("staff@firm.test"));
    // The same controller now claims for the other user, so a leftover watch on the founder's seat
    // would show up here.
    succeed(a->claimAndBind(staff));
    // The founder signs in elsewhere: nothing here.
    writeSeat(QStringLiteral("founders-laptop"), QStringLiteral("Founder's Laptop"), std::nullopt);
    // The staff member signs in elsewhere: kicked, naming that device.
    writeSeat(QStringLiteral("staff-laptop"), QStringLiteral("Staff Laptop"), std::nullopt, staff);
    // Both seats have been overwritten by now. Exactly one sign-out is expected, and the notice
    // must name the staff laptop and not the founder's.
    waitForKick(a);
    EXPECT_EQ(notice(), otherDevice(QStringLiteral("Staff Laptop"), std::nullopt));
    // The kicked device's release leaves the new holder in place.
    EXPECT_EQ(seat(staff)->deviceId, QStringLiteral("staff-laptop"));
}

} // namespace
} // namespace accounts
