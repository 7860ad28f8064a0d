/*
 * Runs the loading, editing and saving of notification preferences against the fixture's store,
 * and checks which switches a user gets to see. The tests seed or read the preferences document by
 * its path and compare it with what the controller or service reports, so a save is checked from
 * both sides. Refused access to another user's document, the condition for offering the settings
 * entry and the removal of a device's token record use the same fixture. The table of visible
 * switches needs no store and runs as a plain test.
 */
#include "tests/features/notifications/notifications_fixture.h"

#include "features/notifications/controllers/notification_preferences_controller.h"
#include "features/notifications/services/notification_preferences_service.h"
#include "features/notifications/domain/notification_preference_visibility.h"
#include "core/firebase/firestore_scope.h"
#include "features/auth/services/device_identity_service.h"

using namespace notificationstest;

namespace {

class NotificationPreferencesServiceTest : public NotificationsFixture {
protected:
    // Reads the document straight from the store, so the checks see what was written and not what
    // the service makes of it.
    cloud::DocumentSnapshot preferencesDoc(const QString &uid)
    {
        return valueOf(store->doc(QStringLiteral("companies/%1/users/%2/notification_preferences/global").arg(firm, uid)).get());
    }
};

} // namespace

// Saving merges the four flags and a fresh update time; other fields of the document stay.
TEST_F(NotificationPreferencesServiceTest, SaveMergesTheFlagsAndLoadReadsThemBack)
{
    signInAs(QStringLiteral("staff@firm.test"));
    const AppUser user = *controller().currentUser();
    NotificationPreferencesController prefs;
    succeed(prefs.load(user));
    EXPECT_EQ(prefs.working(), NotificationPreferences()) << "no document reads as all on";

    // "kept" is no preference flag; it is there to show later that a save merges into the document
    // instead of replacing it.
    succeed(store->doc(QStringLiteral("companies/%1/users/%2/notification_preferences/global").arg(firm, staff))
                .set({{QStringLiteral("orders"), false}, {QStringLiteral("kept"), QStringLiteral("yes")}}));
    succeed(prefs.load(user));
    // The stored false turns off orders, the first argument; the three flags missing from the
    // document read as on.
    EXPECT_EQ(prefs.working(), NotificationPreferences(false, true, true, true));

    prefs.setPreferenceLocal(false, NotificationPreferenceKey::productionStages);
    prefs.setPreferenceLocal(true, NotificationPreferenceKey::productionStages);
    EXPECT_FALSE(prefs.hasUnsavedChanges()) << "switching off and on again is no change";
    prefs.setPreferenceLocal(false, NotificationPreferenceKey::orderCompletions);
    EXPECT_TRUE(prefs.hasUnsavedChanges());
    succeed(prefs.save(user));
    EXPECT_FALSE(prefs.hasUnsavedChanges());

    const cloud::DocumentSnapshot doc = preferencesDoc(staff);
    EXPECT_EQ(doc.get(QStringLiteral("orderCompletions")), cloud::Value(false));
    // This flag was neither in the document nor edited, yet it is stored after the save: all four
    // flags are written, not just the changed one.
    EXPECT_EQ(doc.get(QStringLiteral("orderRevisions")), cloud::Value(true));
    EXPECT_EQ(doc.get(QStringLiteral("kept")), cloud::Value(QStringLiteral("yes")));
    EXPECT_TRUE(doc.get(QStringLiteral("updatedAt")).isTimestamp());
}

// A flag of the wrong type fails the load; without a firm nothing is read and saving fails.
TEST_F(NotificationPreferencesServiceTest, DamagedDocumentAndMissingFirm)
{
    signInAs(QStringLiteral("staff@firm.test"));
    succeed(store->doc(QStringLiteral("companies/%1/users/%2/notification_preferences/global").arg(firm, staff))
                .set({{QStringLiteral("orders"), QStringLiteral("no")}}));
    NotificationPreferencesService service;
    // The text "no" is not taken as off or replaced by the default; the load as a whole fails.
    EXPECT_FALSE(failureText(service.load(staff)).isEmpty());

    QCoro::waitFor(CompanyContext::instance().clear());
    // The damaged document is still stored, and reading it would fail as above, so getting the
    // defaults shows that it was not read.
    EXPECT_EQ(valueOf(service.load(staff)), NotificationPreferences());
    EXPECT_FALSE(failureText(service.save(staff, NotificationPreferences())).isEmpty());
}

// Another user's preferences are not this user's to write or read.
TEST_F(NotificationPreferencesServiceTest, CraftedClientCannotTouchAnotherUsersPreferences)
{
    signInAs(QStringLiteral("staff@firm.test"));
    // The reference is built without the preferences service, so the refusal has to come from the
    // back end. Both users belong to the same firm, which means that sharing a firm is not enough
    // for access.
    const cloud::DocumentReference founders = core::FirestoreScope::active().notificationPreferencesDocument(founder);
    EXPECT_EQ(failureText(founders.set({{QStringLiteral("orders"), false}})), QStringLiteral("permission-denied"));
    EXPECT_EQ(failureText(founders.get()), QStringLiteral("permission-denied"));
}

TEST(NotificationPreferenceVisibilityTest, VisibleSwitchesByRights)
{
    const AppUser none(QStringLiteral("u"), QStringLiteral("U"), QStringLiteral("u@x.test"));
    struct Case {
        const char *name;
        AppUser user;
        QList<NotificationPreferenceKey> keys;
    };
    using K = NotificationPreferenceKey;
    const QList<K> all{K::orders, K::orderRevisions, K::productionStages, K::orderCompletions};
    // Each case gives one right to a user who has none. The keys are compared as lists, so their
    // order counts as well: production stages must yield revisions, stages, completions in that
    // sequence. The right to create quotes yields no switch, which is the one case where
    // hasAnyVisible must be false.
    const Case cases[] = {
        {"assembly only", none.withEnterAssemblyAndDelivery(true), {K::orderRevisions}},
        {"production only", none.withEnterProductionStages(true), {K::orderRevisions, K::productionStages, K::orderCompletions}},
        {"quotes only", none.withCreateQuotes(true), {}},
        {"manager", none.withIsManager(true), all},
        {"view all", none.withViewAllRecords(true), all},
        {"approve orders", none.withApproveOrders(true), all},
        {"create orders", none.withCreateOrders(true), all},
        {"root", none.withIsRoot(true), all},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(NotificationPreferenceVisibility::visibleKeysFor(c.user), c.keys) << c.name;
        EXPECT_EQ(NotificationPreferenceVisibility::hasAnyVisible(c.user), !c.keys.isEmpty()) << c.name;
    }
}

TEST_F(NotificationPreferencesServiceTest, SettingsEntryNeedsCloudModeAndAVisibleSwitch)
{
    const AppUser manager = AppUser(QStringLiteral("u"), QStringLiteral("U"), QStringLiteral("u@x.test")).withIsManager(true);
    EXPECT_TRUE(NotificationPreferencesService::isSettingsAvailableFor(manager));
    // With the manager right taken away, only quote creation is left, and that shows no switch.
    // The entry goes although cloud mode is still on.
    EXPECT_FALSE(NotificationPreferencesService::isSettingsAvailableFor(manager.withIsManager(false).withCreateQuotes(true)));
    // This ends cloud mode for the check below, where the manager accepted above is refused:
    // rights alone are not enough.
    FirebaseBootstrap::resetForTesting();
    EXPECT_FALSE(NotificationPreferencesService::isSettingsAvailableFor(manager));
}

// The token record goes at sign-out; a missing one and local-only mode end quietly.
TEST_F(NotificationPreferencesServiceTest, DeleteTokenRemovesTheDevicesRecord)
{
    signInAs(QStringLiteral("staff@firm.test"));
    // The token record is filed under the device's id, so the test has to seed it under the id
    // this device reports; a record under another id would not be the one deleted.
    const QString deviceId = valueOf(DeviceIdentityService().getDeviceId());
    const QString path = QStringLiteral("companies/%1/users/%2/notification_tokens/%3").arg(firm, staff, deviceId);
    succeed(store->doc(path).set({{QStringLiteral("token"), QStringLiteral("t")}}));
    succeed(PushNotificationController::instance().deleteTokenIfNeeded());
    EXPECT_FALSE(valueOf(store->doc(path).get()).exists());
    succeed(PushNotificationController::instance().deleteTokenIfNeeded());
    EXPECT_FALSE(valueOf(PushNotificationController::instance().hasOsPermission()));
}
