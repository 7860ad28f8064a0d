/*
 * Drives the notification preferences page as differently entitled users and checks it against the
 * stored preference documents. Each test signs a user in, opens the page and then reads its
 * switches, its save button or whether it closed. Test data and results go through the fixture's
 * store, while the last test also writes through the client's own Firestore handle to see what the
 * access rules accept. The fixture's running write count has to be read after pending work has
 * settled.
 */
#include "common/selection/app_switch.h"
#include "common/selection/app_switch_row.h"
#include "common/widgets/app_loading_primary_button.h"
#include "core/firebase/firebase_service.h"
#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "core/utils/detached_task.h"
#include "features/notifications/pages/notification_preferences_page.h"
#include "tests/common/widget_test_support.h"
#include "tests/features/notifications/ui/notification_preferences_page_fixture.h"
#include "ui/navigation/app_page_route.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QTest>

using namespace features::notifications;

namespace accounts {
namespace {

using Key = NotificationPreferenceKey;

TEST_F(NotificationPreferencesPageTest, ShowsTheSwitchesTheUsersRightsTouchWithTheStoredFlags)
{
    // Only "orders" is stored, and off: the other three read as on.
    succeed(store->doc(preferencesPath(users.value(QStringLiteral("stages@firm.test")))).set({{"orders", false}}));
    // The owner is the one case that shows the orders switch, so this flag is seen as off there.
    // The stages user's identical flag has no switch and must not bring one up.
    succeed(store->doc(preferencesPath(founder)).set({{"orders", false}}));
    const struct {
        const char *email;
        QList<Key> keys;
    } cases[] = {
        {"assembly@firm.test", {Key::orderRevisions}},
        {"stages@firm.test", {Key::orderRevisions, Key::productionStages, Key::orderCompletions}},
        {"owner@firm.test", {Key::orders, Key::orderRevisions, Key::productionStages, Key::orderCompletions}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.email);
        signInHere(QString::fromLatin1(c.email));
        open();
        NotificationPreferencesPage *page = loaded();
        ASSERT_NE(page, nullptr);
        // Compares whole lists, so a missing, extra or reordered switch fails.
        EXPECT_EQ(shownKeys(*page), c.keys);
        for (Key key : c.keys)
            EXPECT_EQ(shownOn(*page, key), key != Key::orders);
        EXPECT_FALSE(page->saveButton()->isEnabled());
    }
}

TEST_F(NotificationPreferencesPageTest, ClosesForAUserWithNoSwitchToShow)
{
    signInHere(QStringLiteral("quotes@firm.test"));
    open();
    EXPECT_TRUE(closed());
    // Lets pending work finish first, so that a write started while closing would still be
    // counted.
    settle();
    EXPECT_EQ(preferenceWrites, 0);
}

TEST_F(NotificationPreferencesPageTest, ADoublePressSavesTheChangeOnceKeepsOtherFieldsAndCloses)
{
    succeed(store->doc(preferencesPath(founder)).set({{"kept", "by the back end"}}));
    // The seeding write has to be through before the baseline is taken, or it could be counted as
    // a save by the page.
    settle();
    const int writesBefore = preferenceWrites;
    signInHere(QStringLiteral("owner@firm.test"));
    open();
    NotificationPreferencesPage *page = loaded();
    ASSERT_NE(page, nullptr);

    // Off and on again is no change: nothing to save.
    click(*page, Key::orders);
    EXPECT_FALSE(shownOn(*page, Key::orders));
    EXPECT_TRUE(page->saveButton()->isEnabled());
    click(*page, Key::orders);
    EXPECT_TRUE(shownOn(*page, Key::orders));
    EXPECT_FALSE(page->hasUnsavedChanges());
    EXPECT_FALSE(page->saveButton()->isEnabled());

    click(*page, Key::orderCompletions);
    EXPECT_FALSE(shownOn(*page, Key::orderCompletions));
    // Stops here if the page sees no change, as the save requests below would then prove nothing.
    ASSERT_TRUE(page->hasUnsavedChanges());
    // The button and the leave guard both ask to save before the first save is through.
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    DetachedTask::start(page->save());
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(closed());
    settle();
    // Three requests, two clicks and one direct call, may add just one write.
    EXPECT_EQ(preferenceWrites - writesBefore, 1);

    const cloud::MapValue stored = valueOf(store->doc(preferencesPath(founder)).get()).data();
    // The document held only "kept" before, so the save writes the untouched switches too, as on.
    EXPECT_TRUE(stored.at(QStringLiteral("orders")).toBool());
    EXPECT_TRUE(stored.at(QStringLiteral("orderRevisions")).toBool());
    EXPECT_TRUE(stored.at(QStringLiteral("productionStages")).toBool());
    EXPECT_FALSE(stored.at(QStringLiteral("orderCompletions")).toBool());
    EXPECT_TRUE(stored.at(QStringLiteral("updatedAt")).isTimestamp());
    EXPECT_EQ(stored.at(QStringLiteral("kept")).toString(), QStringLiteral("by the back end"));

    // A crafted client may change its flags beside the back end's field, never that field or
    // one of its own making.
    cloud::DocumentReference own = FirebaseService::instance().firestore().doc(preferencesPath(founder));
    EXPECT_EQ(failureText(own.set({{"orders", false}}, cloud::SetOptions::merge())), QString());
    EXPECT_EQ(failureText(own.set({{"kept", "by me"}}, cloud::SetOptions::merge())), QStringLiteral("permission-denied"));
    EXPECT_EQ(failureText(own.set({{"extra", true}}, cloud::SetOptions::merge())), QStringLiteral("permission-denied"));
    // Without merge the set replaces the whole document and would drop "kept", so it is refused
    // although "orders" alone may change.
    EXPECT_EQ(failureText(own.set({{"orders", true}})), QStringLiteral("permission-denied"));
}

} // namespace
} // namespace accounts
