/*
 * Tests which account repositories the registry hands out and what their writes do when the back
 * end can't be reached. The first test takes the registry through its modes by resetting it, and
 * tells them apart by the concrete class behind each interface. The second holds a seat, cuts the
 * network, runs a table of writes and compares the stored documents before and after. Order
 * matters in both: the registry keeps the mode it found first, and the connectivity guard keeps a
 * verified access until it is told to forget it.
 */
#include "core/firebase/firestore_scope.h"
#include "core/localization/label_translation.h"
#include "core/models/organization_settings_save_result.h"
#include "core/services/firebase_write_blocked_exception.h"
#include "core/services/organization_settings_persistence_service.h"
#include "core/utils/state_error.h"
#include "features/auth/repositories/firestore_global_user_repository.h"
#include "features/auth/repositories/firestore_session_repository.h"
#include "features/auth/repositories/firestore_user_repository.h"
#include "features/auth/repositories/global_user_repository.h"
#include "features/auth/repositories/local_user_repository.h"
#include "features/auth/repositories/session_repository.h"
#include "tests/features/auth/session_fixture.h"

using namespace features;
using namespace features::auth;

namespace accounts {
namespace {

using testsupport::is;

using AccountRepositoriesTest = AccountsFixture;

TEST_F(AccountRepositoriesTest, TheRegistryHoldsOneOfEachForTheModeItFoundFirst)
{
    // With the back end: its repositories, the same instances at every call.
    UserRepository &users = AppRepositoryRegistry::userRepository();
    // The interface looks the same in both modes, so the cast is what tells the Firestore
    // repository from the local one; a wrong type gives a null pointer and not an exception.
    EXPECT_NE(dynamic_cast<FirestoreUserRepository *>(&users), nullptr);
    EXPECT_EQ(&AppRepositoryRegistry::userRepository(), &users);
    EXPECT_NE(dynamic_cast<FirestoreGlobalUserRepository *>(AppRepositoryRegistry::globalUserRepository()), nullptr);
    EXPECT_NE(dynamic_cast<FirestoreSessionRepository *>(AppRepositoryRegistry::sessionRepository()), nullptr);
    EXPECT_EQ(AppRepositoryRegistry::sessionRepository(), AppRepositoryRegistry::sessionRepository());
    // The mode was read once: a back end that goes away later changes no slot.
    FirebaseBootstrap::resetForTesting();
    EXPECT_EQ(&AppRepositoryRegistry::userRepository(), &users);
    EXPECT_NE(AppRepositoryRegistry::sessionRepository(), nullptr);

    // Built afresh in the local-only mode: the local list alone, no global users, no seats.
    AppRepositoryRegistry::resetForTesting();
    // The bootstrap was reset above and the registry only now, and it is the second reset that
    // lets the registry look at the mode again.
    EXPECT_NE(dynamic_cast<LocalUserRepository *>(&AppRepositoryRegistry::userRepository()), nullptr);
    EXPECT_EQ(AppRepositoryRegistry::globalUserRepository(), nullptr);
    EXPECT_EQ(AppRepositoryRegistry::sessionRepository(), nullptr);
    // The registry reports a missing global repository as null, while this accessor throws, so
    // code that can't work without one stops at once.
    EXPECT_THROW(AccountRepositories::globalUsers(), StateError);

    // A registry built before the accounts handed in their builders fills those slots when
    // they come, for the mode it decided; until then the user list is refused, not invented.
    AppRepositoryRegistry::resetForTesting();
    AppRepositoryRegistry::setFeatureBuilders({});
    // Asked for before the builders arrive, so the registry is already built when they are
    // installed. The address is kept to show at the end that filling the user slot did not rebuild
    // the others.
    OrganizationSettingsPersistenceService *settings = &AppRepositoryRegistry::organizationSettings();
    EXPECT_THROW(AppRepositoryRegistry::userRepository(), StateError);
    AccountRepositories::install();
    EXPECT_NE(dynamic_cast<LocalUserRepository *>(&AppRepositoryRegistry::userRepository()), nullptr);
    EXPECT_EQ(&AppRepositoryRegistry::organizationSettings(), settings);
}

// Reads the stored state through the store directly and not through the repositories, so it still
// works after the network is unplugged.
class WriteWhileUnreachableTest : public SessionFixture {
protected:
    // Every document a write below could touch, as stored.
    QList<std::pair<QString, cloud::MapValue>> storedState()
    {
        QList<std::pair<QString, cloud::MapValue>> state;
        const QStringList collections = {QStringLiteral("companies/%1/users").arg(company), eventsPath(),
                                         QStringLiteral("global_users")};
        for (const QString &collection : collections) {
            const cloud::QuerySnapshot snapshot = valueOf(store->collection(collection).get());
            for (const cloud::DocumentSnapshot &doc : snapshot.docs())
                state.append({collection + QLatin1Char('/') + doc.id(), doc.data()});
        }
        const QString settingsPath = FirestoreScope::active().organizationSettingsDocument().path();
        for (const QString &path : {seatPath(), settingsPath}) {
            const cloud::DocumentSnapshot doc = valueOf(store->doc(path).get());
            // A missing document is entered with an empty map, so the list keeps its length and
            // order, and a failed write that created the document with any field would make the
            // lists differ.
            state.append({path, doc.exists() ? doc.data() : cloud::MapValue()});
        }
        return state;
    }
};

TEST_F(WriteWhileUnreachableTest, EveryRemoteWriteFailsAsNotSavedAndWritesNothing)
{
    const SessionDeviceContext device{QStringLiteral("device-a"), QStringLiteral("Office PC"), QStringLiteral("Linux"),
                                      QStringLiteral("2.4.1")};
    UserRepository &users = AppRepositoryRegistry::userRepository();
    GlobalUserRepository &globals = *AppRepositoryRegistry::globalUserRepository();
    SessionRepository &sessions = *AppRepositoryRegistry::sessionRepository();
    // A seat held by this device, so the conditional seat writes below would have something to do.
    FirebaseConnectivityGuard::cacheVerifiedAccess();
    // The seat is claimed with claim-a while the connection is still good. The rows for release
    // and refresh use the same device id, so they match the holder and can't pass merely because
    // the seat is someone else's.
    succeed(sessions.claimActiveSession(device, std::nullopt, QStringLiteral("claim-a"), uid));
    // Read before the network goes, because the update row needs an existing user to change.
    const AppUser founder = valueOf(users.getUsers()).first();

    network->unplug();
    // Without this the guard could go on trusting the access cached above and let the writes
    // through although the network is gone.
    FirebaseConnectivityGuard::forgetVerifiedAccess();
    const auto before = storedState();

    struct Row {
        const char *write;
        // Holds a callable and not a task because QCoro tasks start running as soon as they are
        // created; stored as tasks, all the writes would start while the table is being built. The
        // lambdas refer to locals of the test, so the rows must be run before it ends.
        std::function<QCoro::Task<void>()> run;
    };
    const Row rows[] = {
        {"add a user", [&] { return users.addUser(AppUser(QStringLiteral("clerk-1"), QStringLiteral("Clerk"), QStringLiteral("clerk@firm.test"))); }},
        {"update a user", [&] { return users.updateUser(founder.withName(QStringLiteral("Renamed"))); }},
        {"clear the password flag", [&] { return users.clearMustChangePassword(uid); }},
        {"save a global record",
         [&] { return globals.save(GlobalUser(QStringLiteral("clerk-1"), company, QStringLiteral("clerk@firm.test"), QStringLiteral("modular_tank"), true, false)); }},
        {"switch an account off", [&] { return globals.updateIsActive(uid, false); }},
        {"claim the seat", [&] { return sessions.claimActiveSession(device, std::nullopt, QStringLiteral("claim-b"), uid); }},
        {"release the seat", [&] { return sessions.releaseActiveSessionIfOwned(device.deviceId, uid); }},
        {"refresh the seat", [&] { return sessions.updateActiveSessionLastSeen(device, std::nullopt, uid); }},
        {"record a session event", [&] { return sessions.appendSessionEvent(device, std::nullopt, SessionEventType::logout, uid); }},
        {"revoke a seat", [&] { return sessions.revokeActiveSessionByAdmin(QStringLiteral("Owner"), uid, uid); }},
    };
    const QString notSaved = LabelTranslation::translate(QStringLiteral("connectivity_write_not_saved"));
    for (const Row &row : rows) {
        // The exception is caught and returned, so one row that behaves differently does not keep
        // the remaining rows from running. Type and text are both checked, since callers may tell
        // the failure by its class while the user sees the message.
        const std::exception_ptr failure = failureOf(row.run());
        EXPECT_TRUE(is<FirebaseWriteBlockedException>(failure)) << row.write << ": " << describe(failure).toStdString();
        EXPECT_EQ(describe(failure), notSaved) << row.write;
    }

    // The organisation settings keep the change on this device and say it did not reach the firm.
    const OrganizationSettingsSaveResult saved = valueOf(AppRepositoryRegistry::organizationSettings().save(AppSettings::instance()));
    // Unlike the rows above, this save does not throw: it returns a result that carries the
    // failure, which is why it stands outside the table.
    EXPECT_TRUE(saved.failed());
    EXPECT_EQ(saved.errorMessage(), notSaved);

    // One comparison at the end covers the ten rows and the settings save together. A difference
    // shows that something was written, but not by which row.
    EXPECT_EQ(storedState(), before);
}

} // namespace
} // namespace accounts
