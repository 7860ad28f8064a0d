/*
 * Plays whole access scenarios with two apps at once: the default app on this computer, where the
 * manager signs in, and `second`, a separate app for a staff member. SetUp builds one revocation
 * service and hands it to the activation service, so both kinds of change share the same device
 * context and address lookup. A test provisions staff while the manager is signed in, signs one in
 * on `second`, calls a service or writes directly, then compares the stored documents with what
 * `second` can still read. Outcomes are compared as text, where an empty string means success.
 */
#include "cloud/backend/firebase_options.h"
#include "core/firebase/firebase_service.h"
#include "features/auth/services/user_provisioning_service.h"
#include "features/auth/utils/user_edit_policy_exception.h"
#include "features/settings/services/user_activation_service.h"
#include "features/settings/services/user_session_revocation_service.h"
#include "tests/features/auth/session_fixture.h"
#include "tests/support/test_support.h"

using namespace core;
using namespace features::settings;

namespace accounts {
namespace {

const QString kDenied = QStringLiteral("permission-denied");
// Each provisioned account starts with kTemporary. Only the first test switches to kChosen, so
// later sign-ins of that account have to pass the new one.
constexpr const char *kTemporary = "temp-pass-1";
constexpr const char *kChosen = "chosen-pass-2";

// The founder of a firm (a manager) signed in on this computer, and a staff member the founder
// provisions as user administration does, who signs in on a second computer: a second app of
// its own against the same back end, driven directly so it can ignore every signal it gets.
class UserAccessTest : public SessionFixture {
protected:
    // The base SetUp has to run first: `userRecord(uid)` already needs the store, the company and
    // the founder's id.
    void SetUp() override
    {
        SessionFixture::SetUp();
        manager = userRecord(uid);
        // This fixed answer is the address the first test later expects in the history event.
        echo.answer(QStringLiteral("/ip-admin"), 200, QByteArray("198.51.100.20"));
        // The secure store is made once, in the lambda's capture, so each call of the factory
        // returns the same one. Made inside the body, it would be a fresh store per call and lose
        // whatever was kept in it.
        auto identity = std::make_shared<DeviceIdentityService>([secure = std::make_shared<MemorySecureStore>()] { return secure; });
        auto context = std::make_shared<DeviceContextService>(identity, [] {
            return DeviceContextService::Metadata{QStringLiteral("Office PC"), QStringLiteral("Linux Test 1")};
        });
        auto ip = std::make_shared<SessionIpService>(echo.baseUrl().resolved(QUrl(QStringLiteral("/ip-admin"))));
        revocation = std::make_shared<UserSessionRevocationService>(context, ip);
        activation = std::make_unique<UserActivationService>(revocation);
    }

    // The second app runs against the base fixture's back end, so it is signed out and released
    // before the base tears down. Left to the destructor, it would outlive that teardown. `second`
    // is null until a test first signs in on it, and its user may already be gone after an expired
    // token.
    void TearDown() override
    {
        if (second && second->auth()->currentUser())
            QCoro::waitFor(second->auth()->signOut());
        second.reset();
        SessionFixture::TearDown();
    }

    // Reads the stored record anew on each call. An AppUser already held doesn't follow later
    // writes, so call this again after a change.
    AppUser userRecord(const QString &id)
    {
        return AppUser::fromFirestore(valueOf(store->doc(QStringLiteral("companies/%1/users/%2").arg(company, id)).get()).data());
    }

    // What user administration stores for a new staff member, written as the signed-in manager.
    QString provisionStaff(const QString &email)
    {
        // The sign-in account comes first because its id names both documents written below.
        const QString id = valueOf(UserProvisioningService::instance().createAuthAccount(email, QString::fromLatin1(kTemporary)));
        // This is the default app's client, so the writes count as made by whoever is signed in
        // there. Call this before signing the manager out.
        cloud::DocumentStore client = FirebaseService::instance().firestore();
        succeed(client.doc(QStringLiteral("companies/%1/users/%2").arg(company, id))
                    .set(AppUser(id, QStringLiteral("Deniz"), email).withMustChangePassword(true).toFirestore()));
        // The `isActive` field written here is the one storedActive() reads back.
        succeed(client.doc(QStringLiteral("global_users/") + id)
                    .set({{"companyId", company}, {"email", email}, {"productId", "modular_tank"}, {"isActive", true}}));
        return id;
    }

    // The second computer signs in and takes the staff member's seat the way a device claims it.
    void signInOnSecondComputer(const QString &email, const char *password)
    {
        // The app is created on the first call and reused afterwards, so a repeated sign-in
        // happens on the same computer.
        if (!second)
            second = valueOf(core->initializeApp(cloud::FirebaseOptions{}, QStringLiteral("computer-2")));
        if (second->auth()->currentUser())
            QCoro::waitFor(second->auth()->signOut());
        // This only signs in; a test that needs an occupied seat writes the seat document itself.
        valueOf(second->auth()->signInWithEmailAndPassword(email, QString::fromLatin1(password)));
    }
    // Lists the firm's users with the second app's sign-in and returns an empty string if that
    // works, otherwise the error text, such as kDenied.
    QString secondReadsFirm()
    {
        return failureText(second->documents().collection(QStringLiteral("companies/%1/users").arg(company)).get());
    }
    bool storedActive(const QString &id)
    {
        return valueOf(store->doc(QStringLiteral("global_users/") + id).get()).get(QStringLiteral("isActive")).toBool();
    }
    QString reasonOf(QCoro::Task<void> task)
    {
        const std::exception_ptr error = failureOf(std::move(task));
        // An exception_ptr can't be inspected directly, so it is rethrown for the handlers to sort
        // by type. With no error nothing is thrown and the empty string at the end is returned.
        try {
            if (error)
                std::rethrow_exception(error);
        } catch (const UserEditPolicyException &e) {
            return userEditBlockReasonToString(e.reason());
        } catch (...) {
            // Other errors come back as their description, so they can't pass for success and show
            // up in the failed comparison.
            return describe(error);
        }
        return QString();
    }

    // Holds a dummy until SetUp replaces it with the founder's stored record.
    AppUser manager{QStringLiteral("-"), QString(), QString()};
    std::shared_ptr<UserSessionRevocationService> revocation;
    std::unique_ptr<UserActivationService> activation;
    std::shared_ptr<cloud::BackEndSession> second;
};

TEST_F(UserAccessTest, AManagerDeactivatesAStaffMemberWhoseSecondComputerIsCutOffEvenIfItIgnoresTheSignal)
{
    const QString staff = provisionStaff(QStringLiteral("deniz@firm.test"));

    // On the second computer the staff member signs in with the temporary password, takes the
    // seat and changes the password, which clears the must-change flag.
    signInOnSecondComputer(QStringLiteral("deniz@firm.test"), kTemporary);
    // This local hides the fixture's seat() method, hence `this->seat(staff)` further down.
    const QString seat = seatPath(staff);
    ActiveSession held;
    held.deviceId = QStringLiteral("dev-2");
    held.sessionId = QStringLiteral("s-1");
    held.deviceName = QStringLiteral("laptop 2");
    held.os = QStringLiteral("Linux Test 1");
    held.appVersion = QStringLiteral("2.4.1");
    held.ip = QStringLiteral("203.0.113.9");
    held.lastSeenAt = held.createdAt = held.updatedAt = QDateTime::currentDateTimeUtc();
    // Written through the second app, so the staff member, not the manager, claims the seat.
    succeed(second->documents().doc(seat).set(held.toMap()));
    succeed(second->auth()->reauthenticateWithPassword(QStringLiteral("deniz@firm.test"), QString::fromLatin1(kTemporary)));
    succeed(second->auth()->updatePassword(QString::fromLatin1(kChosen)));
    // Merging changes this one field; a plain set would replace the whole record, name and email
    // included.
    succeed(second->documents().doc(QStringLiteral("companies/%1/users/%2").arg(company, staff)).set({{"mustChangePassword", false}}, cloud::SetOptions::merge()));
    EXPECT_FALSE(userRecord(staff).mustChangePassword());
    // The baseline: the read works before the switch-off, so the later refusal can be put down to
    // it.
    EXPECT_EQ(secondReadsFirm(), QString());

    // The manager switches the staff member off.
    EXPECT_EQ(reasonOf(activation->setActivationStatus(manager, false, userRecord(staff))), QString());
    EXPECT_FALSE(storedActive(staff));
    const std::optional<ActiveSession> revoked = this->seat(staff);
    ASSERT_TRUE(revoked.has_value());
    EXPECT_TRUE(isAdminRevokedSession(*revoked));
    EXPECT_EQ(revoked->deviceName, QStringLiteral("laptop 2"));
    // The fields naming who revoked the seat are read by key from the raw document.
    const cloud::DocumentSnapshot marked = valueOf(store->doc(seat).get());
    EXPECT_EQ(marked.get(QStringLiteral("revokedByUserId")).toString(), uid);
    EXPECT_EQ(marked.get(QStringLiteral("revokedByName")).toString(), manager.name());
    const cloud::QuerySnapshot history = valueOf(store->collection(eventsPath(staff)).get());
    // Must stop the test on a mismatch, since front() on an empty list is undefined.
    ASSERT_EQ(history.docs().size(), 1u);
    const cloud::DocumentSnapshot event = history.docs().front();
    EXPECT_EQ(event.get(QStringLiteral("type")).toString(), QStringLiteral("admin_revoked"));
    EXPECT_EQ(event.get(QStringLiteral("initiatedByUserId")).toString(), uid);
    // The event carries the manager's device and address from SetUp, while the seat above still
    // names the staff member's "laptop 2".
    EXPECT_EQ(event.get(QStringLiteral("deviceName")).toString(), QStringLiteral("Office PC"));
    EXPECT_EQ(event.get(QStringLiteral("ip")).toString(), QStringLiteral("198.51.100.20"));

    // The second computer still believes it is signed in; the back end no longer does. Its very
    // next read is refused, and asking for a fresh token signs it out.
    ASSERT_TRUE(second->auth()->currentUser().has_value());
    // The reads come before reload(), which drops the user; afterwards they would no longer show a
    // held sign-in being refused.
    EXPECT_EQ(secondReadsFirm(), kDenied);
    EXPECT_EQ(failureText(second->documents().doc(seat).get()), kDenied);
    EXPECT_EQ(failureText(second->auth()->reload()), QStringLiteral("user-token-expired"));
    EXPECT_FALSE(second->auth()->currentUser().has_value());

    // Signing in again proves the password but reaches nothing of the firm while inactive.
    signInOnSecondComputer(QStringLiteral("deniz@firm.test"), kChosen);
    // This sign-in is new, so the refusal stems from the inactive account and not from an ended
    // session.
    EXPECT_EQ(secondReadsFirm(), kDenied);

    // Switched on again, the same sign-in reads the firm; the seat was left as it was.
    EXPECT_EQ(reasonOf(activation->setActivationStatus(manager, true, userRecord(staff))), QString());
    EXPECT_TRUE(storedActive(staff));
    EXPECT_EQ(secondReadsFirm(), QString());
    EXPECT_TRUE(isAdminRevokedSession(*this->seat(staff)));
}

// Unlike a switch-off, a revocation needs no later reactivation: the old sign-in is refused, but
// the same password opens a new one that reads the firm at once.
TEST_F(UserAccessTest, CuttingASessionOffEndsItsSignInsButLeavesTheAccountActive)
{
    const QString staff = provisionStaff(QStringLiteral("ece@firm.test"));
    signInOnSecondComputer(QStringLiteral("ece@firm.test"), kTemporary);
    EXPECT_EQ(secondReadsFirm(), QString());

    // A user who never took a seat gets a revoked one with empty device fields.
    EXPECT_EQ(reasonOf(revocation->revokeSession(manager, userRecord(staff))), QString());
    const std::optional<ActiveSession> revoked = seat(staff);
    ASSERT_TRUE(revoked.has_value());
    EXPECT_TRUE(isAdminRevokedSession(*revoked));
    EXPECT_EQ(revoked->deviceName, QString());
    EXPECT_TRUE(storedActive(staff));

    EXPECT_EQ(secondReadsFirm(), kDenied);
    EXPECT_EQ(failureText(second->auth()->reload()), QStringLiteral("user-token-expired"));
    signInOnSecondComputer(QStringLiteral("ece@firm.test"), kTemporary);
    EXPECT_EQ(secondReadsFirm(), QString());
}

TEST_F(UserAccessTest, RefusedChangesRaiseTheirReasonAndLeaveTheAccountSignedIn)
{
    const QString staff = provisionStaff(QStringLiteral("can@firm.test"));
    const QString other = provisionStaff(QStringLiteral("ada@firm.test"));
    const AppUser staffUser = userRecord(staff);
    signInOnSecondComputer(QStringLiteral("ada@firm.test"), kTemporary);

    struct Case {
        const char *what;
        AppUser actor;
        AppUser target;
        const char *activation;
        const char *revocation;
    };
    // The root flag is set only on this in-memory copy; the stored record stays as provisioned.
    // The services are thus tested on the record they are handed.
    const AppUser rootStaff = userRecord(other).withIsRoot(true);
    const Case cases[] = {
        {"a staff member on a colleague", staffUser, userRecord(other), "UserEditBlockReason.cannotChangeActivation",
         "UserEditBlockReason.cannotRevokeSession"},
        {"a manager on themself", manager, manager, "UserEditBlockReason.cannotChangeActivation",
         "UserEditBlockReason.cannotRevokeSession"},
        {"a manager on the root", manager, rootStaff, "UserEditBlockReason.cannotChangeActivation",
         "UserEditBlockReason.cannotRevokeSession"},
    };
    for (const Case &c : cases) {
        // Names the table row in a failure message, as the checks below are the same for each row.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(reasonOf(activation->setActivationStatus(c.actor, false, c.target)), QString::fromLatin1(c.activation));
        EXPECT_EQ(reasonOf(revocation->revokeSession(c.actor, c.target)), QString::fromLatin1(c.revocation));
    }
    EXPECT_TRUE(storedActive(other));
    // Provisioning writes no seat, and the previous test shows that an accepted revocation creates
    // one, so an absent seat proves that nothing was written.
    EXPECT_FALSE(seat(other).has_value());
    EXPECT_EQ(secondReadsFirm(), QString());
}

// Writes the documents directly instead of calling the services, so the refusal has to come from
// the back end and reads kDenied, not a UserEditBlockReason. Both accounts are provisioned first,
// while the manager is still signed in.
TEST_F(UserAccessTest, AStaffMembersCraftedSwitchOffOrSeatRevocationIsRefusedAndEndsNoSignIn)
{
    const QString staff = provisionStaff(QStringLiteral("can@firm.test"));
    const QString colleague = provisionStaff(QStringLiteral("ada@firm.test"));
    signInOnSecondComputer(QStringLiteral("ada@firm.test"), kTemporary);

    // The staff member drives the back end directly from this computer.
    QCoro::waitFor(auth()->signOut());
    valueOf(auth()->signInWithEmailAndPassword(QStringLiteral("can@firm.test"), QString::fromLatin1(kTemporary)));
    cloud::DocumentStore client = FirebaseService::instance().firestore();
    EXPECT_EQ(failureText(client.doc(QStringLiteral("global_users/") + colleague).set({{"isActive", false}}, cloud::SetOptions::merge())), kDenied);
    ActiveSession revoked;
    // Imitates a revoked seat: both ids carry the marker, and the writer is named in the field a
    // real revocation fills.
    revoked.deviceId = revoked.sessionId = QString::fromLatin1(ActiveSession::kRevokedMarker);
    cloud::MapValue marker = revoked.toMap();
    marker[QStringLiteral("revokedByUserId")] = staff;
    EXPECT_EQ(failureText(client.doc(seatPath(colleague)).set(marker)), kDenied);
    // The same write is tried on the founder's seat, so it is refused for a manager as well as for
    // a colleague.
    EXPECT_EQ(failureText(client.doc(seatPath(uid)).set(marker)), kDenied);

    EXPECT_TRUE(storedActive(colleague));
    EXPECT_EQ(secondReadsFirm(), QString());
    // After a real revocation this call fails with "user-token-expired"; its success shows the
    // colleague's sign-in was left alone.
    succeed(second->auth()->reload());
}

} // namespace
} // namespace accounts
