/*
 * Puts the notification preferences page into a navigator window for members with different
 * rights, and lets tests flip its switches and read what it shows. The usual path is signInHere(),
 * open() and then loaded(), since the switches can be used only once loading is done. A page may
 * also close itself, which closed() confirms. Saves are counted by a back-end trigger, so settle()
 * comes before a look at the counter.
 */
#pragma once

#include "common/selection/app_switch.h"
#include "common/selection/app_switch_row.h"
#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "features/notifications/pages/notification_preferences_page.h"
#include "tests/common/widget_test_support.h"
#include "tests/features/auth/accounts_fixture.h"
#include "ui/navigation/app_page_route.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QMap>
#include <QTest>

#include <memory>
#include <tuple>

using namespace features::notifications;

namespace accounts {

// A firm on the real back end whose members each hold one right; the page is pushed over a
// host page in a real navigator, in English. A trigger on the preferences documents counts the
// commits the back end takes.
class NotificationPreferencesPageTest : public AccountsFixture {
protected:
    void SetUp() override
    {
        AccountsFixture::SetUp();
        AppSettings::resetInstanceForTesting();
        // The language is set in the settings and in the label translation, so the page's texts do
        // not depend on what an earlier test left behind.
        AppSettings::instance().setLocale(QStringLiteral("en"));
        LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
        std::tie(firm, founder) = registerFirm(QStringLiteral("owner@firm.test"));
        users.insert(QStringLiteral("assembly@firm.test"), addStaff(firm, QStringLiteral("assembly@firm.test"), {{"enterAssemblyAndDelivery", true}}));
        users.insert(QStringLiteral("stages@firm.test"), addStaff(firm, QStringLiteral("stages@firm.test"), {{"enterProductionStages", true}}));
        users.insert(QStringLiteral("quotes@firm.test"), addStaff(firm, QStringLiteral("quotes@firm.test"), {{"createQuotes", true}}));
        users.insert(QStringLiteral("owner@firm.test"), founder);
        // The placeholders in the path match any firm, user and document, so writes a test makes
        // to seed a preferences document count too, not only the page's saves.
        core->triggerRegistry()->registerTrigger(QStringLiteral("countPreferenceWrites"),
                                                 QStringLiteral("companies/{companyId}/users/{uid}/notification_preferences/{doc}"),
                                                 [this](cloud::TriggerEvent) -> QCoro::Task<void> {
                                                     ++preferenceWrites;
                                                     co_return;
                                                 });
    }

    void TearDown() override
    {
        // The window goes first, while the theme and the back end its page may use are still
        // there. Theme and language are global, so they are put back for the tests that follow.
        window.reset();
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(false));
        LabelTranslation::setCurrentLanguage(QStringLiteral("tr"));
        AccountsFixture::TearDown();
        AppSettings::resetInstanceForTesting();
    }

    void signInHere(const QString &email)
    {
        // Lets one test go through several users in turn.
        if (controller().isSignedIn())
            succeed(controller().signOut());
        succeed(controller().signIn(email, QString::fromLatin1(kPassword)));
        ASSERT_TRUE(controller().isSignedIn());
    }

    // Pushes the page over a host page, as the settings home does.
    void open()
    {
        // Without this the new window would be built while the old one and its page still exist,
        // because the assignment destroys the old window last.
        window.reset();
        // The plain widget is the host page and forms the first route. When the preferences page
        // closes, one route is left, which is what loaded() and closed() look for.
        window = std::make_unique<NavigatorWindow>(new QWidget, QSize(900, 800));
        window->navigator->push(new AppPageRoute([] { return new NotificationPreferencesPage; }), false);
    }

    // The page once its switches are built; null when it closed itself.
    NotificationPreferencesPage *loaded()
    {
        NotificationPreferencesPage *page = nullptr;
        // The wait ends when the page has finished loading, or when it is gone and only the host
        // route remains. The second condition spares a test the full timeout when the page closes
        // itself.
        testsupport::waitUntil([&] {
            page = window->find<NotificationPreferencesPage>();
            return (page && !page->isLoading()) || (!page && window->navigator->routes().size() == 1);
        });
        // Null also results when the wait runs out with the page still loading, so a test that
        // expects the page to close should ask closed().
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
            // A switch the user does not get has no row, and switchRow() gives null for it. The
            // result follows the order of the list above, not the position on the page.
            if (page.switchRow(key))
                keys << key;
        }
        return keys;
    }

    // The key must be one the page shows, since its row is used without a check; shownOn() has the
    // same condition. Pending events are processed so that the effects of the click are in place
    // on return.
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

    // Waits for running triggers, so that preferenceWrites includes the commits made so far.
    void settle() { QCoro::waitFor(core->triggerRegistry()->waitForIdle()); }

    QString firm, founder;
    // User ids by email address, with the owner included.
    QMap<QString, QString> users;
    int preferenceWrites = 0;
    std::unique_ptr<NavigatorWindow> window;
};

} // namespace accounts
