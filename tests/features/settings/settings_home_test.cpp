/*
 * These tests check which links and cards the settings home offers, and that it follows changes
 * while it is open. One group asks the link builder directly, with a user, a manager flag and a
 * context, and compares label keys. The others show a whole page in a window and look at the parts
 * of its body, with a signed-in account or on a device without accounts. Page factories are
 * process-wide, so each fixture clears them in TearDown. Body parts have to be asked for again
 * after a change, since the list is rebuilt.
 */
#include "core/stores/app_settings.h"
#include "ui/shell/app_shell_controller.h"
#include "features/settings/pages/settings_page.h"
#include "features/settings/pages/settings_page_body.h"
#include "features/settings/utils/settings_page_nav_builder.h"
#include "features/settings/widgets/settings_account_card.h"
#include "features/settings/widgets/settings_appearance_card.h"
#include "features/settings/widgets/settings_language_selector.h"
#include "features/settings/widgets/settings_nav_link.h"
#include "features/settings/widgets/settings_nav_links_group.h"
#include "features/exchange_rates/controllers/exchange_rate_controller.h"
#include "features/settings/widgets/settings_manager_mode_card.h"
#include "common/selection/app_switch.h"
#include "tests/core/support/settings_store_fixture.h"
#include "tests/features/settings/settings_ui_fixture.h"

#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>

using namespace settings_tests;

namespace {

enum class Role { none, staff, manager, root };

// No role means nobody is signed in. The user goes to a document map and back so that the rights
// can be set as document fields. A root user gets the manager flag as well: root has both true,
// manager only the first, staff neither.
std::optional<AppUser> userFor(Role role)
{
    if (role == Role::none)
        return std::nullopt;
    cloud::MapValue data = AppUser(QStringLiteral("u1"), QStringLiteral("Ayla"), QStringLiteral("ayla@firm.test")).toFirestore();
    data[QStringLiteral("id")] = QStringLiteral("u1");
    data[QString::fromLatin1(AppUser::kIsManagerKey)] = role == Role::manager || role == Role::root;
    data[QString::fromLatin1(AppUser::kIsRootKey)] = role == Role::root;
    return AppUser::fromFirestore(data);
}

// Every hook the application installs, each a page that says which entry built it.
class SettingsNavBuilderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto page = [](const QString &name) {
            return [name] {
                auto *widget = new QWidget;
                widget->setObjectName(name);
                return widget;
            };
        };
        // The factory writes into this fixture, so a test can see which flag the link passed. It
        // captures this, which is why TearDown must clear the factories before the fixture is
        // gone.
        SettingsPage::setUsersPageFactory([this](bool readOnly) {
            usersReadOnly = readOnly;
            return new QWidget;
        });
        SettingsPage::setEntryPageFactory(SettingsPage::Entry::parameters, page(QStringLiteral("parameters")));
        SettingsPage::setEntryPageFactory(SettingsPage::Entry::rawMaterials, page(QStringLiteral("rawMaterials")));
        SettingsPage::setEntryPageFactory(SettingsPage::Entry::services, page(QStringLiteral("services")));
        SettingsPage::setEntryPageFactory(SettingsPage::Entry::notifications, page(QStringLiteral("notifications")));
        SettingsPage::setEntryPageFactory(SettingsPage::Entry::announcements, page(QStringLiteral("announcements")));
        // Stands in for the order-related rights the notification preferences ask for.
        SettingsPage::setNotificationsVisibility([](const AppUser &user) { return user.isManager(); });
    }
    void TearDown() override { SettingsPage::clearFactoriesForTesting(); }

    static QStringList keys(const QList<SettingsNavLinkEntry> &entries)
    {
        QStringList result;
        for (const SettingsNavLinkEntry &entry : entries)
            result << entry.labelKey;
        return result;
    }

    // Empty until the users page is built, which keeps "never called" apart from false.
    std::optional<bool> usersReadOnly;
};

struct NavCase {
    const char *name;
    Role role;
    bool managerFlag;
    bool cloud;
    bool phone;
    QStringList expected;
};

} // namespace

TEST_F(SettingsNavBuilderTest, EntriesFollowRightsModeAndScreen)
{
    // These four come first in each row whose manager flag is on. The last row shows how little
    // they need: with no user and no cloud, the flag alone gives these four and about_title, while
    // company profile, notifications and announcements are left out.
    const QStringList managerEntries{"users_title", "parameters_title", "raw_materials_title", "services_title"};
    const QList<NavCase> cases = {
        {"manager", Role::manager, true, true, false,
         managerEntries + QStringList{"offer_company_profile_title", "notifications_title", "settings_announcements", "about_title"}},
        {"root manager: archive e-mail sixth", Role::root, true, true, false,
         managerEntries + QStringList{"offer_company_profile_title", "offer_archive_email_title", "notifications_title",
                                      "settings_announcements", "about_title"}},
        {"staff: read-only users, no notifications", Role::staff, false, true, false,
         {"users_title", "settings_announcements", "about_title"}},
        {"staff on a phone: accessibility before about", Role::staff, false, true, true,
         {"users_title", "settings_announcements", "accessibility_title", "about_title"}},
        {"signed out in cloud mode", Role::none, false, true, false, {"about_title"}},
        {"local-only, manager switch off", Role::none, false, false, false, {"about_title"}},
        {"local-only, manager switch on: no tenant documents", Role::none, true, false, false,
         managerEntries + QStringList{"about_title"}},
    };
    for (const NavCase &c : cases) {
        SCOPED_TRACE(c.name);
        const SettingsPageNavBuilder::Context context{c.cloud, c.phone};
        EXPECT_EQ(keys(SettingsPageNavBuilder::primaryEntries(userFor(c.role), c.managerFlag, context)), c.expected);
    }
}

// Users without the manager flag get the list read-only; an entry whose page nobody installed
// is not offered.
TEST_F(SettingsNavBuilderTest, UsersOpenReadOnlyForStaffAndUninstalledEntriesStayHidden)
{
    const SettingsPageNavBuilder::Context cloud{true, false};
    for (const auto &[role, flag, readOnly] : {std::tuple{Role::staff, false, true}, std::tuple{Role::manager, true, false}}) {
        usersReadOnly.reset();
        const QList<SettingsNavLinkEntry> entries = SettingsPageNavBuilder::administrationEntries(userFor(role), flag, cloud);
        ASSERT_FALSE(entries.isEmpty());
        ASSERT_EQ(entries.first().labelKey, QStringLiteral("users_title"));
        // Calling destination() builds the page, and only the flag that the factory records is of
        // interest. The widget has no owner here, so it is deleted at once.
        delete entries.first().destination();
        EXPECT_EQ(usersReadOnly, readOnly);
    }
    // A null factory uninstalls the entry. Of the manager's five administration links, users and
    // parameters drop out and three remain; the archive e-mail is not among the five, as it takes
    // the root right.
    SettingsPage::setEntryPageFactory(SettingsPage::Entry::parameters, nullptr);
    SettingsPage::setUsersPageFactory(nullptr);
    EXPECT_EQ(keys(SettingsPageNavBuilder::administrationEntries(userFor(Role::manager), true, cloud)),
              (QStringList{"raw_materials_title", "services_title", "offer_company_profile_title"}));
}

class SettingsHomeTest : public SettingsUiFixture {
protected:
    void TearDown() override
    {
        SettingsPage::clearFactoriesForTesting();
        SettingsUiFixture::TearDown();
    }

    // The window takes the page, so page is valid only as long as window is and is not deleted on
    // its own.
    SettingsPage *showHome()
    {
        page = new SettingsPage;
        window = std::make_unique<NavigatorWindow>(page, QSize(900, 1400));
        return page;
    }

    // The parts of the list in the order the list shows them.
    QList<QWidget *> shownParts() const
    {
        QList<QWidget *> parts;
        QLayout *column = page->body()->layout();
        for (int i = 0; i < column->count(); ++i) {
            // Layout items such as spacers have no widget and are passed over. isHidden() looks at
            // the part's own state, so the result does not depend on the window being visible.
            QWidget *w = column->itemAt(i)->widget();
            if (w && !w->isHidden())
                parts << w;
        }
        return parts;
    }

    SettingsPage *page = nullptr;
};

// A staff member: the account card first, then appearance, the read-only entries, sign-out and
// account deletion; a manager has no rates card on the home (the parameters page has them).
TEST_F(SettingsHomeTest, StaffAndManagerSeeTheirParts)
{
    signIn(QStringLiteral("staff@firm.test"));
    showHome();
    SettingsPageBody::Parts parts = page->body()->parts();
    ASSERT_NE(parts.accountCard, nullptr);
    auto *account = static_cast<SettingsAccountCard *>(parts.accountCard);
    EXPECT_EQ(account->emailLabel()->text(), QStringLiteral("staff@firm.test"));
    EXPECT_EQ(parts.managerModeCard, nullptr) << "cloud mode keeps the flag with the user's rights";
    ASSERT_NE(parts.signOutGroup, nullptr);
    ASSERT_NE(parts.deleteAccountGroup, nullptr);
    QList<QWidget *> expected{parts.accountCard, parts.appearanceCard};
    // Whether staff have a rates card is left open; if there is one, it must stand between
    // appearance and administration.
    if (parts.exchangeRatesCard)
        expected << parts.exchangeRatesCard;
    expected << parts.administrationSection << parts.signOutGroup;
    EXPECT_EQ(shownParts(), expected) << "the delete group without an installed row takes no place";
    EXPECT_EQ(parts.links->link(QStringLiteral("parameters_title")), nullptr);

    succeed(controller().signOut());
    signIn(QStringLiteral("owner@firm.test"));
    // The page stays open while the account changes. parts() is called anew on each poll, because
    // the card can be missing in between and the earlier pointers may belong to a list already
    // replaced.
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->body()->parts().accountCard
                                                    && static_cast<SettingsAccountCard *>(page->body()->parts().accountCard)
                                                               ->emailLabel()->text() == QStringLiteral("owner@firm.test"); }));
    parts = page->body()->parts();
    EXPECT_EQ(parts.exchangeRatesCard, nullptr);
    EXPECT_NE(parts.links->link(QStringLiteral("offer_company_profile_title")), nullptr);
    EXPECT_NE(parts.links->link(QStringLiteral("offer_archive_email_title")), nullptr);
}

// The language segments are named in their own language; picking one applies it and the list is
// rebuilt in it, picking the shown one changes nothing.
TEST_F(SettingsHomeTest, TheLanguageSegmentAppliesTheLanguage)
{
    AppSettings::instance().setLocale(QStringLiteral("en"));
    signIn(QStringLiteral("staff@firm.test"));
    showHome();
    EXPECT_EQ(SettingsLanguageSelector::languageName(QStringLiteral("tr")), QStringLiteral("Türkçe"));
    EXPECT_EQ(SettingsLanguageSelector::languageName(QStringLiteral("xx")), QStringLiteral("xx"));
    // A QPointer turns null when its object is deleted, so it tells whether the body was kept or
    // rebuilt.
    const QPointer<SettingsPageBody> before = page->body();
    auto *appearance = static_cast<SettingsAppearanceCard *>(before->parts().appearanceCard);
    // The segments run English, German, Turkish; left of the first is the first again.
    QTest::keyClick(appearance->languageSelector()->control(), Qt::Key_Left);
    // Lets a queued rebuild run now, so that the check below does not pass only because it came
    // too early.
    QCoreApplication::processEvents();
    EXPECT_TRUE(before) << "the language already shown rebuilds nothing";

    // From en one step to the right is de. appearance belongs to the old body and must not be used
    // after this, as the rebuild deletes it.
    QTest::keyClick(appearance->languageSelector()->control(), Qt::Key_Right);
    ASSERT_TRUE(testsupport::waitUntil([] { return AppSettings::instance().locale() != QStringLiteral("en"); }));
    EXPECT_EQ(AppSettings::instance().locale(), QStringLiteral("de"));
    EXPECT_TRUE(testsupport::waitUntil([&] { return before.isNull(); }));
    // AppSettings is shared by the process, so the locale is put back for later tests.
    AppSettings::instance().setLocale(QStringLiteral("en"));
}

// Coming back to the settings tab shows the list from its top.
TEST_F(SettingsHomeTest, SelectingTheTabAgainScrollsToTheTop)
{
    signIn(QStringLiteral("owner@firm.test"));
    showHome();
    window->navigator->resize(400, 500);
    auto *scroll = page->findChild<QScrollArea *>();
    // Until the list has been laid out in the small window the maximum can be 0. Scrolling then
    // would leave the value at 0 and the last check would pass without testing anything.
    ASSERT_TRUE(testsupport::waitUntil([&] { return scroll->verticalScrollBar()->maximum() > 0; }));
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    AppShellController::instance().selectTab(AppShellController::kOffersTab);
    AppShellController::instance().selectTab(AppShellController::kSettingsTab);
    EXPECT_TRUE(testsupport::waitUntil([&] { return scroll->verticalScrollBar()->value() == 0; }));
}

namespace {

// A device without the back end: no accounts, the manager switch stands in for the right.
class LocalOnlySettingsHomeTest : public SettingsStoreFixture {
protected:
    // The window goes first, as its page may still use the rates controller and the factories; the
    // store fixture is torn down last.
    void TearDown() override
    {
        window.reset();
        exchange_rates::ExchangeRateController::resetForTesting();
        SettingsPage::clearFactoriesForTesting();
        SettingsStoreFixture::TearDown();
    }

    std::unique_ptr<NavigatorWindow> window;
};

} // namespace

// The manager switch shows, the rates card follows it and the administration entries appear
// when it is on; nothing of accounts, notifications or announcements is offered.
TEST_F(LocalOnlySettingsHomeTest, TheManagerSwitchDecidesRatesAndEntries)
{
    settings();
    SettingsPage::setEntryPageFactory(SettingsPage::Entry::parameters, [] { return new QWidget; });
    // The announcements page is installed on purpose: its link must still be missing at the end,
    // which then cannot be put down to an uninstalled page.
    SettingsPage::setEntryPageFactory(SettingsPage::Entry::announcements, [] { return new QWidget; });
    auto *page = new SettingsPage;
    window = std::make_unique<NavigatorWindow>(page, QSize(900, 1200));
    SettingsPageBody::Parts parts = page->body()->parts();
    ASSERT_NE(parts.managerModeCard, nullptr);
    EXPECT_NE(parts.exchangeRatesCard, nullptr);
    EXPECT_EQ(parts.accountCard, nullptr);
    EXPECT_EQ(parts.signOutGroup, nullptr);
    EXPECT_EQ(parts.deleteAccountGroup, nullptr);
    EXPECT_EQ(parts.links->links().size(), 1) << "about only";

    QTest::mouseClick(static_cast<SettingsManagerModeCard *>(parts.managerModeCard)->switchControl(), Qt::LeftButton);
    // Switching on removes the rates card, so its absence marks the rebuilt list. parts is fetched
    // again after that, since the earlier pointers are those of the old list.
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->body()->parts().exchangeRatesCard == nullptr; }));
    EXPECT_TRUE(AppSettings::instance().isManager());
    parts = page->body()->parts();
    EXPECT_NE(parts.links->link(QStringLiteral("parameters_title")), nullptr);
    EXPECT_EQ(parts.links->link(QStringLiteral("settings_announcements")), nullptr);
}
