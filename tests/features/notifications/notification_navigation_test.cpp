/*
 * Follows a notification payload after it is opened: which tab gets selected, whether a detail
 * page is pushed, and when the payload is kept for later. A payload reaches the navigation service
 * either through a click on the recording desktop platform or directly through open(). The
 * fixture's hooks pass tab requests to the app shell and record pushed pages in `opened`, so the
 * tests judge the outcome by the shell's selected tab and that list.
 */
#include "tests/features/notifications/notifications_fixture.h"

#include "ui/shell/app_shell_controller.h"

using namespace notificationstest;

namespace {

class NotificationNavigationTest : public NotificationsFixture {
protected:
    // The parse result is dereferenced without a check, so the arguments must form a payload that
    // tryParse accepts: a company and id that are not empty, and an id key that suits the route,
    // such as "orderId" with "order_detail".
    static NotificationPayload payload(const QString &company, const char *route, const char *idKey, const QString &id,
                                       const QString &type = QStringLiteral("order_created"))
    {
        return *NotificationPayload::tryParse({{QStringLiteral("type"), type}, {QStringLiteral("companyId"), company},
                                               {QStringLiteral("route"), QString::fromLatin1(route)},
                                               {QString::fromLatin1(idKey), id}});
    }

    static void open(const NotificationPayload &p) { succeed(NotificationNavigationService::instance().openPayload(p)); }
    static int tab() { return AppShellController::instance().selectedTab(); }
};

} // namespace

// A click on an announcement notification opens the settings tab and the announcement.
TEST_F(NotificationNavigationTest, AClickOpensTheAnnouncement)
{
    signInAs(QStringLiteral("staff@firm.test"));
    startInbox();
    writeEntry(firm, staff, QStringLiteral("a1"), announcementEntry(firm, QStringLiteral("ann-1")));
    // click(0) reads the first shown notification, so the inbox must have delivered the entry
    // before the click.
    ASSERT_TRUE(testsupport::waitUntil([this] { return platform->shown.size() == 1; }));
    // Another tab is selected first, so the settings tab seen at the end must come from the click.
    AppShellController::instance().openOffersTab();
    platform->click(0);
    ASSERT_TRUE(testsupport::waitUntil([this] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QStringList{QStringLiteral("announcement ann-1")});
    EXPECT_EQ(tab(), AppShellController::kSettingsTab);
}

// An offer or order that is missing opens only its tab.
TEST_F(NotificationNavigationTest, AMissingRecordOpensOnlyItsTab)
{
    signInAs(QStringLiteral("staff@firm.test"));
    open(payload(firm, "offer_detail", "offerId", QStringLiteral("no-such-offer")));
    EXPECT_EQ(tab(), AppShellController::kOffersTab);
    AppShellController::instance().openSettingsTab();
    open(payload(firm, "order_detail", "orderId", QStringLiteral("o1")));
    EXPECT_EQ(tab(), AppShellController::kOrdersTab);
    // A pushed offer page would have left "offer no-such-offer" in the list. The fixture sets no
    // push hook for orders.
    EXPECT_TRUE(opened.isEmpty());
}

// A click for another firm waits until that firm is signed in; only the latest waits. A
// discount-request notification refreshes the badges first, also when it has to wait.
TEST_F(NotificationNavigationTest, AnotherFirmsPayloadWaitsForItsSignIn)
{
    signInAs(QStringLiteral("staff@firm.test"));
    open(payload(otherFirm, "announcement_detail", "announcementId", QStringLiteral("first")));
    const auto &list = features::offers::OffersListController::instance();
    EXPECT_EQ(list.notifiedOfferId(), std::nullopt);
    // Built by hand because payload() sets a single id, while this one needs an announcement to
    // open and an offer id for the badges.
    NotificationPayload discount = *NotificationPayload::tryParse(
        {{QStringLiteral("type"), QStringLiteral("discount_request_created")}, {QStringLiteral("companyId"), otherFirm},
         {QStringLiteral("route"), QStringLiteral("announcement_detail")},
         {QStringLiteral("announcementId"), QStringLiteral("second")}, {QStringLiteral("offerId"), QStringLiteral("of-2")}});
    open(discount);
    EXPECT_EQ(list.notifiedOfferId(), std::optional<QString>(QStringLiteral("of-2"))) << "synced before it waits";
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_TRUE(NotificationNavigationService::instance().pendingPayload());

    // The payload is still pending at this point, so it has to survive the sign-out and the change
    // of account.
    succeed(controller().signOut());
    signInAs(QStringLiteral("founder@other.test"));
    startInbox();
    ASSERT_TRUE(testsupport::waitUntil([this] { return opened.size() == 1; }));
    // "first" and "second" both waited for the other firm; the later one took the place of the
    // earlier.
    EXPECT_EQ(opened, QStringList{QStringLiteral("announcement second")});
    EXPECT_FALSE(NotificationNavigationService::instance().pendingPayload());
}

// Without a mounted navigator the payload waits as well.
TEST_F(NotificationNavigationTest, WithoutANavigatorThePayloadWaits)
{
    signInAs(QStringLiteral("staff@firm.test"));
    NavigationService::setNavigator(nullptr);
    // The payload names the signed-in firm, so the missing navigator is what holds it back.
    open(payload(firm, "announcement_detail", "announcementId", QStringLiteral("a")));
    EXPECT_TRUE(opened.isEmpty());
    NavigationService::setNavigator(&navigator);
    succeed(NotificationNavigationService::instance().processPendingIfNeeded());
    EXPECT_EQ(opened, QStringList{QStringLiteral("announcement a")});
}
