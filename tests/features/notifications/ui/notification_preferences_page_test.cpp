#include "common/selection/app_switch.h"
#include "common/selection/app_switch_row.h"
#include "common/widgets/app_loading_primary_button.h"
#include "core/firebase/firebase_service.h"
#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "core/utils/detached_task.h"
#include "features/notifications/pages/notification_preferences_page.h"
#include "tests/common/widget_test_support.h"
#include "tests/features/auth/accounts_fixture.h"
#include "ui/navigation/app_page_route.h"
#include "ui/theme/app_font_loader.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QDir>

#include <QTest>

using namespace features::notifications;

namespace accounts {
namespace {

// A firm on the real back end whose members each hold one right; the page is pushed over a
// host page in a real navigator, in English. A trigger on the preferences documents counts the
// commits the back end takes.
class NotificationPreferencesPageTest : public AccountsFixture {
protected:
    void SetUp() override
    {
        AccountsFixture::SetUp();
        AppSettings::resetInstanceForTesting();
        AppSettings::instance().setLocale(QStringLiteral("en"));
        LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
        std::tie(firm, founder) = registerFirm(QStringLiteral("owner@firm.test"));
        users.insert(QStringLiteral("assembly@firm.test"), addStaff(firm, QStringLiteral("assembly@firm.test"), {{"enterAssemblyAndDelivery", true}}));
        users.insert(QStringLiteral("stages@firm.test"), addStaff(firm, QStringLiteral("stages@firm.test"), {{"enterProductionStages", true}}));
        users.insert(QStringLiteral("quotes@firm.test"), addStaff(firm, QStringLiteral("quotes@firm.test"), {{"createQuotes", true}}));
        users.insert(QStringLiteral("owner@firm.test"), founder);
        core->triggerRegistry()->registerTrigger(QStringLiteral("countPreferenceWrites"),
                                                 QStringLiteral("companies/{companyId}/users/{uid}/notification_preferences/{doc}"),
                                                 [this](cloud::TriggerEvent) -> QCoro::Task<void> {
                                                     ++preferenceWrites;
                                                     co_return;
                                                 });
    }

    void TearDown() override
    {
        window.reset();
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(false));
        LabelTranslation::setCurrentLanguage(QStringLiteral("tr"));
        AccountsFixture::TearDown();
        AppSettings::resetInstanceForTesting();
    }

    void signInHere(const QString &email)
    {
        if (controller().isSignedIn())
            succeed(controller().signOut());
        succeed(controller().signIn(email, QString::fromLatin1(kPassword)));
        ASSERT_TRUE(controller().isSignedIn());
    }

    // Pushes the page over a host page, as the settings home does.
    void open()
    {
        window.reset();
        window = std::make_unique<NavigatorWindow>(new QWidget, QSize(900, 800));
        window->navigator->push(new AppPageRoute([] { return new NotificationPreferencesPage; }), false);
    }

    // The page once its switches are built; null when it closed itself.
    NotificationPreferencesPage *loaded()
    {
        NotificationPreferencesPage *page = nullptr;
        testsupport::waitUntil([&] {
            page = window->find<NotificationPreferencesPage>();
            return (page && !page->isLoading()) || (!page && window->navigator->routes().size() == 1);
        });
        return page && !page->isLoading() ? page : nullptr;
    }

    bool closed()
    {
        return testsupport::waitUntil(
            [&] { return window->find<NotificationPreferencesPage>() == nullptr && window->navigator->routes().size() == 1; });
    }

    static QList<NotificationPreferenceKey> shownKeys(const NotificationPreferencesPage &page)
    {
        QList<NotificationPreferenceKey> keys;
        for (NotificationPreferenceKey key : {NotificationPreferenceKey::orders, NotificationPreferenceKey::orderRevisions,
                                              NotificationPreferenceKey::productionStages, NotificationPreferenceKey::orderCompletions}) {
            if (page.switchRow(key))
                keys << key;
        }
        return keys;
    }

    static void click(NotificationPreferencesPage &page, NotificationPreferenceKey key)
    {
        QTest::mouseClick(page.switchRow(key)->switchControl(), Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    static bool shownOn(const NotificationPreferencesPage &page, NotificationPreferenceKey key)
    {
        return page.switchRow(key)->switchControl()->value();
    }

    QString preferencesPath(const QString &uid) const
    {
        return QStringLiteral("companies/%1/users/%2/notification_preferences/global").arg(firm, uid);
    }

    void settle() { QCoro::waitFor(core->triggerRegistry()->waitForIdle()); }

    QString firm, founder;
    QMap<QString, QString> users;
    int preferenceWrites = 0;
    std::unique_ptr<NavigatorWindow> window;
};

using Key = NotificationPreferenceKey;

TEST_F(NotificationPreferencesPageTest, ShowsTheSwitchesTheUsersRightsTouchWithTheStoredFlags)
{
    // Only "orders" is stored, and off: the other three read as on.
    succeed(store->doc(preferencesPath(users.value(QStringLiteral("stages@firm.test")))).set({{"orders", false}}));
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
    settle();
    EXPECT_EQ(preferenceWrites, 0);
}

TEST_F(NotificationPreferencesPageTest, ADoublePressSavesTheChangeOnceKeepsOtherFieldsAndCloses)
{
    succeed(store->doc(preferencesPath(founder)).set({{"kept", "by the back end"}}));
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
    ASSERT_TRUE(page->hasUnsavedChanges());
    // The button and the leave guard both ask to save before the first save is through.
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    DetachedTask::start(page->save());
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(closed());
    settle();
    EXPECT_EQ(preferenceWrites - writesBefore, 1);

    const cloud::MapValue stored = valueOf(store->doc(preferencesPath(founder)).get()).data();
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
    EXPECT_EQ(failureText(own.set({{"orders", true}})), QStringLiteral("permission-denied"));
}

// Not a check: renders the page for the documentation's screenshots. Run with
// --gtest_also_run_disabled_tests and KORVALINE_SCREENSHOT_DIR set.
TEST_F(NotificationPreferencesPageTest, DISABLED_Capture)
{
    const QString dir = qEnvironmentVariable("KORVALINE_SCREENSHOT_DIR");
    ASSERT_FALSE(dir.isEmpty());
    AppFontLoader::ensureLoaded();
    succeed(store->doc(preferencesPath(founder)).set({{"orderRevisions", false}}));
    signInHere(QStringLiteral("owner@firm.test"));
    for (bool dark : {false, true}) {
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
        open();
        NotificationPreferencesPage *page = loaded();
        ASSERT_NE(page, nullptr);
        // An edit waiting to be saved, so the save button shows enabled.
        click(*page, Key::productionStages);
        page->switchRow(Key::productionStages)->switchControl()->clearFocus();
        // The route's slide and the switches' springs settle first.
        testsupport::waitUntil([] { return false; }, 500);
        window->navigator->grab().save(
            QDir(dir).filePath(QStringLiteral("notification-preferences-") + (dark ? QStringLiteral("dark") : QStringLiteral("light")) + QStringLiteral(".png")));
    }
}

} // namespace
} // namespace accounts
