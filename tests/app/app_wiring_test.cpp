/*
 * Installs the application's wiring over a temporary database and checks that hooks declared by
 * the features lead to the application's real screens, tabs and controllers. One test compares the
 * hook holders found by scanning the sources with those registered in the running program; the
 * others call a hook, build a page or sign a user in, and look at what appears on the navigator.
 * The controllers and services involved are process-wide singletons, so the fixture resets them on
 * both sides of each test. Wiring has to be installed before the navigator gets its sign-in route.
 */
#include "app/app_wiring.h"
#include "common/widgets/vyrel_dialog_route.h"
#include "core/startup/hook_audit.h"
#include "core/utils/detached_task.h"
#include "core/services/app_version_gate_service.h"
#include "core/services/app_version_service.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/auth/controllers/auth_post_gate_controller.h"
#include "features/auth/controllers/session_controller.h"
#include "features/auth/pages/auth_routes.h"
#include "features/auth/pages/change_password_page.h"
#include "features/auth/widgets/user_profile_avatar.h"
#include "features/auth/widgets/user_profile_photo_picker.h"
#include "features/calculator/utils/configurator_navigation.h"
#include "features/exchange_rates/controllers/exchange_rate_controller.h"
#include "features/notifications/services/notification_navigation_service.h"
#include "features/orders/domain/order_json.h"
#include "features/orders/detail/pages/order_detail_page.h"
#include "features/offers/controllers/create_offer_controller.h"
#include "features/offers/controllers/edit_offer_controller.h"
#include "features/offers/controllers/price_adjustment_state.h"
#include "features/offers/pages/price_adjustment/price_adjustment_page.h"
#include "features/assembly_plan/pages/assembly_plan_page.h"
#include "features/auth/widgets/settings_delete_account_button.h"
#include "features/parameters/controllers/parameters_controller.h"
#include "features/orders/list/widgets/orders_assembly_plan_toolbar_link.h"
#include "features/parameters/pages/parameters_page.h"
#include "features/parameters/widgets/price_currency_toggle.h"
#include "features/reporting/pages/reporting_page.h"
#include "features/reporting/widgets/reporting_views.h"
#include "features/settings/pages/settings_page.h"
#include "features/shell/pages/app_shell_page.h"
#include "features/settings/pages/settings_page_body.h"
#include "features/settings/widgets/settings_nav_link.h"
#include "features/settings/widgets/settings_nav_links_group.h"
#include "features/settings/widgets/settings_unsaved_changes_guard.h"
#include "tests/features/auth/accounts_fixture.h"
#include "tests/features/orders/order_fixtures.h"
#include "ui/application/app_error_handler.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_page_route.h"
#include "ui/navigation/navigation_service.h"
#include "ui/shell/app_shell_controller.h"

#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace app;
using namespace features;
using namespace features::auth;
using namespace features::exchange_rates;

namespace {

using accounts::succeed;

// The application's wiring installed over a whole installation on a temporary database, with
// the application's navigator.
class AppWiringTest : public accounts::AccountsFixture {
protected:
    // The resets run before installAppWiring, so the wiring goes onto fresh singletons and no
    // reset can undo a hook that was just set. The navigator is registered before the sign-in
    // route is pushed, so code that asks the service for it already finds it.
    void SetUp() override
    {
        AccountsFixture::SetUp();
        AuthPostGateController::resetForTesting();
        SessionController::resetForTesting();
        AppVersionGateService::resetForTesting();
        ExchangeRateController::resetForTesting();
        // The pinned version is what the version gate compares: 2.4.1 is below the 99.0.0 that the
        // blocked-version test stores as the minimum.
        AppVersionService::setVersionForTesting(QStringLiteral("2.4.1"));
        installAppWiring();
        navigator = std::make_unique<AppNavigator>();
        navigator->resize(800, 600);
        NavigationService::setNavigator(navigator.get());
        navigator->push(makeLoginRoute(), false);
        navigator->show();
    }

    // Signing out comes first, while the navigator and the hooks it works through are still in
    // place. The navigator is then unregistered before it is destroyed, the singletons are reset,
    // and the base fixture goes last because the accounts and the store belong to it.
    void TearDown() override
    {
        if (controller().isSignedIn())
            QCoro::waitFor(controller().signOut());
        NavigationService::setNavigator(nullptr);
        navigator.reset();
        AuthPostGateController::resetForTesting();
        SessionController::resetForTesting();
        AppVersionGateService::resetForTesting();
        ExchangeRateController::resetForTesting();
        AppVersionService::setVersionForTesting(std::nullopt);
        AppErrorHandler::resetForTesting();
        AccountsFixture::TearDown();
    }

    static AuthPostGateController &postGate() { return AuthPostGateController::instance(); }

    std::unique_ptr<AppNavigator> navigator;
};

// The holders of hooks named in the sources: every one of them must be linked into this program
// and registered, or the audit below would pass for want of looking.
QStringList holdersDeclaredInSources()
{
    // Matches a named registration variable with a literal holder name: HookAudit::Registration
    // audit("OrderHooks" yields OrderHooks. A registration with no variable name, with braces in
    // place of the parenthesis, or with a name that is not a literal is not matched, so new ones
    // must keep this shape to be counted.
    static const QRegularExpression registration(
        QStringLiteral(R"re(HookAudit::Registration\s+\w+\s*\(\s*"([^"]+)")re"));
    QStringList names;
    // Only .cpp files in these five folders and their subfolders are read; a registration placed
    // in a header or in another top folder would be missing from the list.
    for (const char *folder : {"core", "ui", "common", "features", "app"}) {
        QDirIterator files(QStringLiteral(KORVALINE_SOURCE_DIR "/") + QLatin1String(folder), {QStringLiteral("*.cpp")},
                           QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            // An unreadable file is passed over here, but a linked holder declared in it would
            // still show up as a difference when the two lists are compared.
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            for (const QRegularExpressionMatch &match : registration.globalMatch(text))
                names << match.captured(1);
        }
    }
    // List equality depends on order, and files arrive in directory order, so the names are sorted
    // before the comparison. Duplicates are kept: two registrations under one name give two
    // entries.
    names.sort();
    return names;
}

// Every hook a feature declares is set by the application's wiring: an unset hook would be an
// action never offered or a follow-up that never runs, with nothing to say so.
TEST_F(AppWiringTest, TheApplicationSetsEveryHookTheFeaturesDeclare)
{
    installApplication();

    const QStringList declared = holdersDeclaredInSources();
    // An empty or short scan points to a wrong source folder. Stopping here keeps that cause apart
    // from a holder that really is missing.
    ASSERT_GE(declared.size(), 30) << "the source scan found too few holders to be looking in the right place";
    // The equality works both ways: it fails for a holder in the sources that is not linked in,
    // and for a registered holder that the scan did not find.
    EXPECT_EQ(core::HookAudit::holders(), declared) << "a holder of hooks is not linked into the application's wiring";
    EXPECT_TRUE(core::HookAudit::incompleteHolders().isEmpty())
        << "hooks declared but not audited in: " << core::HookAudit::incompleteHolders().join(QStringLiteral(", ")).toStdString();

    // The unset hooks are gathered and printed together, one to a line, so a single run names them
    // all instead of stopping at the first.
    const QStringList unset = core::HookAudit::unsetHooks();
    EXPECT_TRUE(unset.isEmpty()) << "hooks the application leaves unset:\n" << unset.join(QLatin1Char('\n')).toStdString();
}

// A tapped order notification selects the orders tab and opens the order itself; an order the
// user may not see leaves only the tab.
TEST_F(AppWiringTest, ATappedOrderNotificationOpensTheOrder)
{
    const auto [company, founder] = registerFirm(QStringLiteral("owner@notify.test"));
    addStaff(company, QStringLiteral("clerk@notify.test"));
    features::orders::Order order = orderfixtures::plainOrder(QStringLiteral("order-n1"));
    // The founder is recorded as the creator, so the order is not one of the clerk's own.
    order.createdByUserId = founder;
    succeed(store->doc(QStringLiteral("companies/%1/modular_tank/root/orders/order-n1").arg(company))
                .set(features::orders::OrderJson::toFirestore(order)));
    // The payload is parsed once and opened for both users, so a different outcome can come only
    // from who is signed in.
    const std::optional<features::notifications::NotificationPayload> payload =
        features::notifications::NotificationPayload::tryParse(
            {{QStringLiteral("type"), QStringLiteral("order_created")}, {QStringLiteral("companyId"), company},
             {QStringLiteral("route"), QStringLiteral("order_detail")}, {QStringLiteral("orderId"), QStringLiteral("order-n1")}});
    ASSERT_TRUE(payload);
    auto &clicks = features::notifications::NotificationNavigationService::instance();

    succeed(controller().signIn(QStringLiteral("clerk@notify.test"), QString::fromLatin1(kPassword)));
    // Starting on the settings tab makes the move visible; if the orders tab were already
    // selected, the check below would pass without the notification doing anything.
    AppShellController::instance().selectTab(AppShellController::kSettingsTab);
    // This call is awaited to its end, so the missing order page below is a final result and not
    // one that was looked for too early.
    succeed(clicks.openPayload(*payload));
    EXPECT_EQ(AppShellController::instance().selectedTab(), AppShellController::kOrdersTab);
    EXPECT_EQ(navigator->findChild<features::orders::OrderDetailPage *>(), nullptr) << "the clerk may not see the order";
    QCoro::waitFor(controller().signOut());

    succeed(controller().signIn(QStringLiteral("owner@notify.test"), QString::fromLatin1(kPassword)));
    AppShellController::instance().selectTab(AppShellController::kSettingsTab);
    // Here the task is started without waiting for it, and the test watches for the page instead,
    // so it does not depend on whether the task ends before the page is closed.
    DetachedTask::start(clicks.openPayload(*payload));
    features::orders::OrderDetailPage *page = nullptr;
    // The search result is assigned inside the condition, so the page that ended the wait is the
    // one examined afterwards.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return (page = navigator->findChild<features::orders::OrderDetailPage *>()) != nullptr; }));
    EXPECT_EQ(page->order().id, QStringLiteral("order-n1"));
    EXPECT_EQ(AppShellController::instance().selectedTab(), AppShellController::kOrdersTab);
}

// What a sign-in or a cold start schedules through the controller's hooks lands in the
// post-sign-in work, and the session clear drops it again.
TEST_F(AppWiringTest, SignInHooksScheduleAndResetThePostSignInWork)
{
    const AuthSessionHooks &hooks = AuthController::instance().hooks();
    // The hooks are checked before they are called, so an unset one ends the test here instead of
    // being invoked.
    ASSERT_TRUE(hooks.scheduleFreshSignIn);
    ASSERT_TRUE(hooks.scheduleColdStartRestore);
    ASSERT_TRUE(hooks.resetPostGateWork);

    hooks.scheduleFreshSignIn(QStringLiteral("u1"));
    ASSERT_TRUE(postGate().pendingWork());
    EXPECT_EQ(postGate().pendingWork()->uid, QStringLiteral("u1"));
    // A fresh sign-in claims the session, while the cold start below only validates it; the mode
    // is what tells the two kinds of pending work apart.
    EXPECT_EQ(postGate().pendingWork()->sessionMode, AuthSessionBootstrapMode::claim);

    // Scheduled without a reset in between: the work for u2 takes the place of the work for u1, so
    // there is one pending slot and not a queue.
    hooks.scheduleColdStartRestore(QStringLiteral("u2"));
    ASSERT_TRUE(postGate().pendingWork());
    EXPECT_EQ(postGate().pendingWork()->uid, QStringLiteral("u2"));
    EXPECT_EQ(postGate().pendingWork()->sessionMode, AuthSessionBootstrapMode::validate);

    // The reset has two effects, checked separately: the pending work is gone, and the generation
    // has gone up by exactly one.
    const int generation = postGate().generation();
    hooks.resetPostGateWork();
    EXPECT_FALSE(postGate().pendingWork());
    EXPECT_EQ(postGate().generation(), generation + 1);
}

// The accounts and the notifications reach the screens only through what the application wires:
// the root navigator, the shell's tabs and the focused input.
TEST_F(AppWiringTest, TheScreensBehindTheLogicHooksAreTheApplications)
{
    const AuthSessionHooks &hooks = AuthController::instance().hooks();
    ASSERT_TRUE(hooks.navigator && hooks.resetToDefaultTab && hooks.releaseInputFocus);
    const features::notifications::NotificationNavigationHooks &clicks =
        features::notifications::NotificationNavigationService::instance().hooks();
    ASSERT_TRUE(clicks.navigatorReady && clicks.openOffersTab && clicks.openOrdersTab && clicks.openSettingsTab);

    // This local navigator hides the fixture's member of the same name. Registering null and then
    // this one shows that the hooks ask NavigationService at each call; a hook that had kept the
    // navigator from SetUp would fail both checks.
    AppNavigator navigator;
    NavigationService::setNavigator(nullptr);
    EXPECT_EQ(hooks.navigator(), nullptr);
    EXPECT_FALSE(clicks.navigatorReady());
    NavigationService::setNavigator(&navigator);
    EXPECT_EQ(hooks.navigator(), &navigator);
    EXPECT_TRUE(clicks.navigatorReady());
    // The local navigator is destroyed when the test body ends, so the service must not keep its
    // address.
    NavigationService::setNavigator(nullptr);

    // Each step starts from a different tab than the one it should select, settings to offers and
    // then offers to orders, so a hook that does nothing is noticed.
    AppShellController::instance().selectTab(AppShellController::kSettingsTab);
    clicks.openOffersTab();
    EXPECT_EQ(AppShellController::instance().selectedTab(), AppShellController::kOffersTab);
    hooks.resetToDefaultTab();
    EXPECT_EQ(AppShellController::instance().selectedTab(), AppShellController::kOrdersTab);

    QLineEdit field;
    field.show();
    // Qt gives keyboard focus only within the active window. Without the activation and the wait,
    // the field might never have had focus, and the last check would pass without the hook doing
    // anything.
    QApplication::setActiveWindow(&field);
    field.setFocus();
    ASSERT_TRUE(testsupport::waitUntil([&] { return field.hasFocus(); }));
    hooks.releaseInputFocus();
    EXPECT_FALSE(field.hasFocus());
}

// The reports tab is the reporting page, and its currency switch the parameters' price toggle.
TEST_F(AppWiringTest, TheReportsTabIsTheReportingPageWithThePriceCurrencyToggle)
{
    // The factory is taken straight from the shell's table of tabs, so the page can be built
    // without building the shell.
    const features::shell::AppShellPage::PageFactory factory =
        features::shell::AppShellPage::tabPageFactory(AppShellController::kReportingTab);
    ASSERT_TRUE(factory);
    // The page has no parent here, so the smart pointer is its owner and deletes it.
    std::unique_ptr<QWidget> page(factory());
    EXPECT_NE(qobject_cast<features::reporting::ReportingPage *>(page.get()), nullptr);
    page.reset();
    const auto &toggle = features::reporting::ReportingViews::current().currencyToggle;
    ASSERT_TRUE(toggle);
    // The toggle is built directly from the installed view hook. Its callback does nothing because
    // only the type of the widget matters.
    std::unique_ptr<QWidget> widget(toggle(PriceCurrency::usd, [](PriceCurrency) {}));
    EXPECT_NE(qobject_cast<features::parameters::PriceCurrencyToggle *>(widget.get()), nullptr);
}

// The configurator's primary action builds the real price adjustment page of a new offer.
TEST_F(AppWiringTest, TheConfiguratorOpensThePriceAdjustmentPage)
{
    // The hook builds the page without a navigator, so the test can look at its type and mode
    // directly. The mode matters as much as the type: the page must be set up for a new offer.
    const auto build = features::calculator::configuratorNavigationHooks().buildPriceAdjustmentPage;
    ASSERT_TRUE(build);
    std::unique_ptr<QWidget> page(build());
    auto *priceAdjustment = qobject_cast<features::offers::PriceAdjustmentPage *>(page.get());
    ASSERT_NE(priceAdjustment, nullptr);
    EXPECT_EQ(priceAdjustment->state()->mode(), features::offers::PriceAdjustmentMode::newOffer);
}

// The orders tab's link to the installation calendar pushes the plan's page, not a stand-in.
TEST_F(AppWiringTest, TheOrdersTabsPlanLinkOpensTheAssemblyPlan)
{
    // The link is created outside the route's builder so that the test keeps a pointer to the very
    // widget it will click.
    auto *link = new features::orders::OrdersAssemblyPlanToolbarLink;
    navigator->push(new AppPageRoute([link]() -> QWidget * { return link; }), false);
    QCoreApplication::processEvents();
    link->click();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return navigator->findChild<features::assembly_plan::AssemblyPlanPage *>() != nullptr; }));
    // The placeholder is looked up by object name, so the test also fails if it was pushed along
    // with the real page.
    EXPECT_EQ(navigator->findChild<QWidget *>(QStringLiteral("ordersPlaceholderPage")), nullptr);
}

// Pricing edits complete the discount request they fulfil, and the create-offer form offers its
// request action to the sales users who may ask and to nobody else.
TEST_F(AppWiringTest, TheDiscountRequestWorkIsInstalled)
{
    EXPECT_NE(features::offers::EditOfferController::followUps(), nullptr);
    // Builds a user by writing a plain one to a map, setting flags and reading it back.
    // createQuotes is on for each of them, so the flag passed in is the only difference between
    // the three users below.
    const auto userWith = [](const char *flag) {
        cloud::MapValue data = AppUser(QStringLiteral("u"), QStringLiteral("U"), QStringLiteral("u@a.test")).toFirestore();
        data[QString::fromLatin1(flag)] = true;
        data[QStringLiteral("createQuotes")] = true;
        data[QStringLiteral("id")] = QStringLiteral("u");
        return AppUser::fromFirestore(data);
    };
    using features::offers::CreateOfferController;
    // All three users may create quotes, so the refusals come from being a manager or a root user
    // and not from a missing right to make offers.
    EXPECT_TRUE(CreateOfferController::canCreateWithDiscountRequest(userWith("viewAllRecords")));
    EXPECT_FALSE(CreateOfferController::canCreateWithDiscountRequest(userWith("isManager")));
    EXPECT_FALSE(CreateOfferController::canCreateWithDiscountRequest(userWith("isRoot")));
}

// A staff member whose version is below the tenant's minimum signs in: the real jobs claim the
// seat, load the settings and ask the gate, and the update-required dialog goes up on the root
// navigator. Signing out then drops the work and puts the sign-in screen back as the only route.
TEST_F(AppWiringTest, ABlockedVersionShowsTheUpdateDialogAndSignOutReturnsToSignIn)
{
    const auto [company, founder] = registerFirm(QStringLiteral("owner@firm.test"));
    addStaff(company, QStringLiteral("clerk@firm.test"));
    // The minimum is stored before the clerk signs in, so it is already there when the
    // post-sign-in work loads the settings.
    succeed(store->doc(QStringLiteral("companies/%1/app_config/global").arg(company))
                .set({{QStringLiteral("minRequiredVersion"), QStringLiteral("99.0.0")}}));

    succeed(controller().signIn(QStringLiteral("clerk@firm.test"), QString::fromLatin1(kPassword)));
    // Signing in only leaves the work pending; the test starts it itself, as nothing has run it by
    // this point.
    ASSERT_TRUE(postGate().pendingWork());
    postGate().startScheduled();
    // SetUp left one route, so a count of two means that something was put on top of it; the cast
    // below shows that it is a dialog.
    ASSERT_TRUE(testsupport::waitUntil([&] { return navigator->routes().size() == 2; }));
    EXPECT_TRUE(dynamic_cast<VyrelDialogRoute *>(navigator->topRoute()));
    EXPECT_TRUE(postGate().isRunning()) << "the work waits for the dialog that never closes";

    // The generation is read before signing out because the reset during sign-out is what changes
    // it. An increase of exactly one also shows that the reset ran once.
    const int generation = postGate().generation();
    QCoro::waitFor(controller().signOut());
    EXPECT_EQ(postGate().generation(), generation + 1);
    // The count alone could also be met by a lone dialog, so the type of the remaining route is
    // checked as well.
    ASSERT_TRUE(testsupport::waitUntil([&] { return navigator->routes().size() == 1; }));
    EXPECT_FALSE(dynamic_cast<VyrelDialogRoute *>(navigator->topRoute()));
    // The work ends some time after its dialog has been removed, so this is waited for and not
    // checked at once.
    EXPECT_TRUE(testsupport::waitUntil([] { return !postGate().isRunning(); }))
        << "the removed dialog must free the work for the next sign-in";
}

} // namespace

// The settings tab is the settings home, with the signed-in user's avatar on the account card and
// the account's own deletion row at its end.
TEST_F(AppWiringTest, TheSettingsTabIsTheSettingsHomeWithTheAccountRows)
{
    const auto firm = registerFirm(QStringLiteral("owner@photo.test")).first;
    addStaff(firm, QStringLiteral("clerk@photo.test"));
    // The user signs in before the page is built, so the account card has a current user to show.
    succeed(controller().signIn(QStringLiteral("clerk@photo.test"), QString::fromLatin1(kPassword)));
    auto *page = new features::settings::SettingsPage;
    navigator->push(new AppPageRoute([page] { return page; }), false);
    const auto &parts = page->body()->parts();
    // The group is checked before it is searched, because findChild on a null pointer would crash
    // the test instead of failing it.
    ASSERT_NE(parts.deleteAccountGroup, nullptr);
    EXPECT_NE(parts.deleteAccountGroup->findChild<features::auth::SettingsDeleteAccountButton *>(), nullptr);
    auto *avatar = parts.accountCard->findChild<UserProfileAvatar *>();
    ASSERT_NE(avatar, nullptr);
    // The avatar's name is compared with the session's user and not with a literal, which ties the
    // card to whoever is signed in.
    EXPECT_EQ(avatar->displayName(), controller().currentUser()->name());
}

// The settings home shows the signed-in user's unread count beside its announcements link: a red
// pill with the number, placed in the row once the count arrives after the row was built.
TEST_F(AppWiringTest, TheSettingsHomeShowsTheUnreadPillBesideAnnouncements)
{
    const auto [firm, founder] = registerFirm(QStringLiteral("owner@pill.test"));
    const QString clerk = addStaff(firm, QStringLiteral("clerk@pill.test"));
    // One sent announcement that names the clerk among its resolved recipients, and that nothing
    // in the test marks as read, is where the 1 expected in the pill comes from.
    cloud::MapValue announcement{
        {QStringLiteral("title"), QStringLiteral("Stock count")},
        {QStringLiteral("body"), QStringLiteral("Friday before noon.")},
        {QStringLiteral("status"), QStringLiteral("sent")},
        {QStringLiteral("sentByUserId"), founder},
        {QStringLiteral("sentByDisplayName"), QStringLiteral("Owner")},
        {QStringLiteral("createdAt"), cloud::Timestamp::now()},
        {QStringLiteral("sentAt"), cloud::Timestamp::now()},
        {QStringLiteral("targeting"), cloud::MapValue{{QStringLiteral("mode"), QStringLiteral("all")}}},
        {QStringLiteral("schemaVersion"), 1},
        {QStringLiteral("resolvedRecipientUids"), cloud::ArrayValue{cloud::Value(clerk)}},
        {QStringLiteral("resolvedRecipientCount"), 1},
    };
    // The id is stored inside the document too, and it matches the last part of the path it is
    // written to.
    announcement[QStringLiteral("id")] = QStringLiteral("a1");
    succeed(store->doc(QStringLiteral("companies/%1/announcements/a1").arg(firm)).set(announcement));
    succeed(controller().signIn(QStringLiteral("clerk@pill.test"), QString::fromLatin1(kPassword)));

    auto *page = new features::settings::SettingsPage;
    navigator->push(new AppPageRoute([page] { return page; }), false);
    features::settings::SettingsNavLink *link = nullptr;
    // The link is looked for repeatedly because its row may not exist yet when the page is pushed.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return (link = page->findChild<features::settings::SettingsNavLink *>(QStringLiteral("settings_announcementsLink"))) != nullptr;
    }));
    QWidget *pill = nullptr;
    // Finding the label is not enough: it must also be visible, and its badge must be at least 20
    // pixels wide, so the geometry below is read after the row has made room for it.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        pill = link->findChild<QLabel *>(QStringLiteral("announcementUnreadPill"));
        return pill && pill->isVisible() && link->badge()->width() >= 20;
    }));
    EXPECT_EQ(static_cast<QLabel *>(pill)->text(), QStringLiteral("1"));
    const QRect placed = link->badge()->geometry();
    // The badge must lie wholly inside the row; one that is partly cut off at an edge fails, and
    // the message prints its box.
    EXPECT_TRUE(link->rect().contains(placed)) << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height();
    EXPECT_GT(placed.height(), 0);
}

// The settings home's parameters entry guards the page: a valid unsaved edit makes leaving ask.
TEST_F(AppWiringTest, TheParametersEntryIsGuardedAgainstLeavingValidEdits)
{
    const auto firm = registerFirm(QStringLiteral("owner@params.test"));
    (void)firm;
    // The page comes from the same factory the settings entry uses, so what is examined is the
    // guard around the page and not a page built by hand.
    const auto factory = features::settings::SettingsPage::entryPageFactory(features::settings::SettingsPage::Entry::parameters);
    ASSERT_TRUE(factory);
    auto *guard = qobject_cast<features::settings::SettingsUnsavedChangesGuard *>(factory());
    ASSERT_NE(guard, nullptr);
    navigator->push(new AppPageRoute([guard] { return guard; }), false);
    auto *page = qobject_cast<features::parameters::ParametersPage *>(guard->child());
    ASSERT_NE(page, nullptr);
    // Taken before any edit, this shows that loading the stored values does not itself count as a
    // change.
    EXPECT_FALSE(guard->hasChanges());
    using Field = features::parameters::ParametersController::Field;
    // The new rate must differ from the stored one to count as an edit: a stored 18 becomes 20,
    // and any other value becomes 18.
    const QString vat = page->controller().text(Field::KdvRate);
    page->controller().setText(Field::KdvRate, vat == QStringLiteral("18") ? QStringLiteral("20") : QStringLiteral("18"));
    EXPECT_TRUE(testsupport::waitUntil([&] { return guard->hasChanges(); }));
    // The guard reported changes just before this, so the wait sees a real switch back to none and
    // not the page's starting state.
    page->controller().setText(Field::KdvRate, QStringLiteral("not a number"));
    EXPECT_TRUE(testsupport::waitUntil([&] { return !guard->hasChanges(); })) << "an invalid edit is not worth asking about";
}
