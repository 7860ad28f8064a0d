/*
 * Drives the request for an order revision from the tank configurator through the launcher to the
 * stored documents, and the start of the offer that answers it. Tests press real buttons in a
 * navigator window where a sheet needs an answer, and call the launcher's tasks directly where
 * none is in the way. They sign in as one staff member or another and read the stored revisions
 * back rather than rely on the screen. The tank configurator controller is shared between test and
 * page, so tests that depend on its values set or check them first.
 */
#include "core/localization/label_translation.h"
#include "core/startup/app_repository_registry.h"
#include "core/stores/app_settings.h"
#include "core/utils/detached_task.h"
#include "features/auth/utils/current_user.h"
#include "features/calculator/controllers/tank_configurator_controller.h"
#include "features/calculator/pages/tank_configurator_page.h"
#include "features/calculator/widgets/tank_configurator_actions_panel.h"
#include "features/calculator/widgets/tank_configurator_stats_row.h"
#include "features/orders/detail/pages/order_detail_page.h"
#include "features/orders/detail/pages/order_detail_screens.h"
#include "features/orders/revisions/order_revision_controller.h"
#include "features/orders/store/order_revision_repository.h"
#include "features/orders/revisions/order_revision_launcher.h"
#include "features/orders/revisions/widgets/order_revision_siblings_sheet.h"
#include "tests/cloud/store_test_support.h"
#include "tests/common/widget_test_support.h"
#include "tests/features/orders/ui/order_revision_launch_fixture.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QLabel>

using namespace features;
using namespace features::orders;
using testsupport::waitUntil;
using accounts::succeed;

namespace {

using orderstest::OrderRevisionLaunchTest;
using calculator::RevisionRequestContext;
using calculator::TankConfiguratorPage;

// In revision mode only who may see a revision's prices sees the configurator's; outside it
// everybody who reaches the tab does. The rule is asked for the user signed in now.
TEST(OrderRevisionConfiguratorPricingTest, RevisionPricesFollowTheSignedInUsersCommercialRight)
{
    LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
    const auto user = [](const char *id) { return auth::AppUser(QString::fromLatin1(id), QStringLiteral("Staff"), QString()); };
    const struct {
        const char *name;
        std::optional<auth::AppUser> user;
        bool prices;
    } cases[] = {
        {"root", user("root").withIsRoot(true), true},
        {"manager", user("manager").withIsManager(true), true},
        {"quotes", user("seller").withCreateQuotes(true), true},
        {"orders only", user("clerk").withCreateOrders(true), false},
        {"production", user("producer").withEnterProductionStages(true), false},
        {"approver", user("approver").withApproveOrders(true), false},
        {"nobody", std::nullopt, false},
    };
    for (const auto &c : cases) {
        // The outer optional says that a test user is in force and the inner one who it is, so the
        // last case overrides with nobody signed in. Plain std::nullopt after the loop leaves the
        // outer one empty and so lifts the override.
        auth::CurrentUser::setForTesting(std::optional<std::optional<auth::AppUser>>(c.user));
        const auto pricing = std::make_shared<OrderRevisionConfiguratorPricing>();
        // The argument false stands for a configurator outside revision mode, where the answer is
        // yes even with nobody signed in.
        EXPECT_TRUE(pricing->canViewConfiguratorPricing(false)) << c.name;
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        // The revision context puts the page in revision mode, so the pricing object decides about
        // prices. The layout makes the window the page's parent, and the page goes with the window
        // at the end of each pass.
        auto *page = new TankConfiguratorPage(RevisionRequestContext{QStringLiteral("o1")}, pricing);
        layout->addWidget(page);
        window.resize(1280, 900);
        window.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(page->showsPricing(), c.prices) << c.name;
        auto *stats = page->findChild<calculator::TankConfiguratorStatsRow *>();
        ASSERT_TRUE(stats) << c.name;
        EXPECT_EQ(stats->cardCount(), c.prices ? 3 : 2) << c.name;
    }
    auth::CurrentUser::setForTesting(std::nullopt);
    LabelTranslation::setCurrentLanguage(QStringLiteral("tr"));
}

// The producer asks for a bigger tank for unit 1 and takes unit 2 along; unit 3 is still
// waiting for approval and is not offered. Cancelling the sheet first saves nothing.
TEST_F(OrderRevisionLaunchTest, RequestFromTheOrderDetailCoversTheChosenSibling)
{
    const Order first = approvedUnit(QStringLiteral("o1"), 1, 3000);
    const Order second = approvedUnit(QStringLiteral("o2"), 2, 3001);
    Order third = anOrder(QStringLiteral("o3"), quoter, {}, offer_.id, 3);
    for (const Order &order : {first, second, third})
        seedOrder(order);
    signInUser(QStringLiteral("producer@a.test"));
    OrderDetailPage *detail = openDetail(first);
    ASSERT_TRUE(detail);
    pressOnTop(QStringLiteral("orderPrimary_requestRevision"));
    ASSERT_TRUE(waitUntil([&] { return configurator() != nullptr; }));
    TankConfiguratorPage *page = configurator();
    EXPECT_TRUE(page->isRevisionMode());
    // The order's tank is what the configurator shows; the producer sees no price.
    EXPECT_EQ(calculator::tankConfigController().aFull(), 2);
    EXPECT_FALSE(page->showsPricing());
    // The tank grows from 2 to 3 here. The saved revisions must carry 3, which shows that they
    // take the configurator's value and not the order's.
    calculator::tankConfigController().setAFull(3);

    pressSubmit(page);
    ASSERT_TRUE(waitUntil([&] { return onTop<QWidget>(QStringLiteral("orderRevisionSiblingsSheet")) != nullptr; }));
    EXPECT_TRUE(onTop<QWidget>(QStringLiteral("orderRevisionSiblingRow_o2")));
    EXPECT_FALSE(onTop<QWidget>(QStringLiteral("orderRevisionSiblingRow_o3")));
    pressOnTop(QStringLiteral("orderRevisionSiblingsCancel"));
    // Both conditions matter: the configurator must be on top again and the launcher must have let
    // go of the order before an empty list proves that nothing was saved, and before the second
    // submission starts.
    ASSERT_TRUE(waitUntil([&] { return configurator() == page && !OrderRevisionLauncher::isPreparing(QStringLiteral("o1")); }));
    EXPECT_TRUE(revisionsOf(QStringLiteral("o1")).isEmpty());
    EXPECT_FALSE(page->revisionSubmitting().value());

    pressSubmit(page);
    ASSERT_TRUE(waitUntil([&] { return onTop<QWidget>(QStringLiteral("orderRevisionSiblingRow_o2")) != nullptr; }));
    pressOnTop(QStringLiteral("orderRevisionSiblingRow_o2"));
    // The row is looked up again on every poll, so no pointer is kept should the sheet rebuild its
    // rows. Waiting for the selected property makes sure the tick has registered before the sheet
    // is continued.
    ASSERT_TRUE(waitUntil([&] {
        auto *row = onTop<QWidget>(QStringLiteral("orderRevisionSiblingRow_o2"));
        return row && row->property("selected").toBool();
    }));
    pressOnTop(QStringLiteral("orderRevisionSiblingsContinue"));
    ASSERT_TRUE(waitUntil([&] { return window_->find<TankConfiguratorPage>() == nullptr; }));

    const QList<OrderRevision> own = revisionsOf(QStringLiteral("o1"));
    const QList<OrderRevision> sibling = revisionsOf(QStringLiteral("o2"));
    ASSERT_EQ(own.size(), 1);
    ASSERT_EQ(sibling.size(), 1);
    EXPECT_TRUE(revisionsOf(QStringLiteral("o3")).isEmpty());
    for (const OrderRevision &revision : {own.first(), sibling.first()}) {
        EXPECT_EQ(revision.status, OrderRevisionStatus::pendingOffer);
        EXPECT_EQ(revision.requestedConfiguration.aFull, 3);
        EXPECT_EQ(revision.groupedOrderIds, (QStringList{QStringLiteral("o1"), QStringLiteral("o2")}));
    }
    EXPECT_EQ(own.first().revisionGroupId, sibling.first().revisionGroupId);
    // Back on the order, which now has a revision waiting and takes no second request.
    ASSERT_TRUE(waitUntil([&] { return detail->pendingLoads() == 0 && !detail->capabilities().canRequestRevision; }));
}

// The configurator's action asks the orders' rule, for whoever is signed in when it is pressed,
// about the order as stored then; and never runs twice at once.
TEST_F(OrderRevisionLaunchTest, SubmissionNeedsTheRightToRequestAtTheMomentOfUse)
{
    seedOrder(approvedUnit(QStringLiteral("o1"), 1, 3000));
    window_ = std::make_unique<NavigatorWindow>(new QLabel(QStringLiteral("orders tab")), QSize(1100, 1000));
    // The page is built up front and the route hands out that same object, which lets the test
    // compare configurator() with it and pass it to the launcher.
    auto *page = new TankConfiguratorPage(RevisionRequestContext{QStringLiteral("o1")},
                                          std::make_shared<OrderRevisionConfiguratorPricing>());
    window_->navigator->push(new AppPageRoute([page] { return page; }), false);
    ASSERT_TRUE(waitUntil([&] { return configurator() == page; }));
    // Runs the launcher's task to its end before returning, so the checks that follow see its
    // final result. This works because no sibling order is stored here; an open siblings sheet
    // would wait for a press that cannot come.
    const auto submit = [&] { QCoro::waitFor(OrderRevisionLauncher::submitRevisionRequest(page, {QStringLiteral("o1")})); };

    // A quote maker reaches the configurator but may not request a revision.
    signInUser(QStringLiteral("quoter@a.test"));
    submit();
    EXPECT_EQ(configurator(), page);
    EXPECT_TRUE(revisionsOf(QStringLiteral("o1")).isEmpty());
    // Nor may he write the request himself, with the number the counter would give.
    const cloud::DocumentStore db = client();
    OrderRevision crafted;
    crafted.id = QStringLiteral("crafted");
    crafted.orderId = QStringLiteral("o1");
    crafted.revisionNumber = 1;
    crafted.status = OrderRevisionStatus::pendingOffer;
    crafted.requestedAt = orderfixtures::at(1);
    crafted.requestedByUserId = quoter;
    crafted.requestedConfiguration = OrderRevisionRequestedConfiguration::fromOrder(approvedUnit(QStringLiteral("o1"), 1, 3000));
    // Counter and revision go in one batch, which is written as a whole or not at all. Both say 1,
    // so the refusal does not come from numbers that disagree.
    auto batch = std::make_shared<cloud::WriteBatch>(db.batch());
    batch->set(db.doc(rootPath(firmA) + QStringLiteral("/order_revision_counters/o1")), {{QStringLiteral("current"), 1}});
    batch->set(db.doc(rootPath(firmA) + QStringLiteral("/order_revisions/crafted")), crafted.toFirestore());
    // The batch is passed as a parameter because the coroutine frame keeps its own copy of it,
    // whereas a capture would live only as long as the lambda object.
    EXPECT_EQ(storetest::failure([](std::shared_ptr<cloud::WriteBatch> b) -> QCoro::Task<void> { co_await b->commit(); }(batch)),
              QStringLiteral("permission-denied"));
    EXPECT_TRUE(revisionsOf(QStringLiteral("o1")).isEmpty());

    // A request already under way: a second tap does nothing.
    signInUser(QStringLiteral("producer@a.test"));
    // Setting the flag by hand imitates a request in progress. It has to be cleared again, or the
    // submission below would be ignored too.
    page->revisionSubmitting().setValue(true);
    submit();
    EXPECT_TRUE(revisionsOf(QStringLiteral("o1")).isEmpty());
    page->revisionSubmitting().setValue(false);

    // Without siblings no sheet: the request is the order's alone and the page closes.
    submit();
    ASSERT_TRUE(waitUntil([&] { return window_->find<TankConfiguratorPage>() == nullptr; }));
    const QList<OrderRevision> saved = revisionsOf(QStringLiteral("o1"));
    ASSERT_EQ(saved.size(), 1);
    EXPECT_FALSE(saved.first().revisionGroupId.has_value());
    EXPECT_TRUE(saved.first().groupedOrderIds.isEmpty());
}

// A revision offer is for who may make one: the production staff get no sales set-up; the seller
// gets it for the order and revision, and leaving it starts nothing more.
TEST_F(OrderRevisionLaunchTest, SalesOfferStartsOnlyForWhoMayPriceIt)
{
    const Order order = approvedUnit(QStringLiteral("o1"), 1, 3000);
    seedOrder(order);
    OrderRevision waiting;
    waiting.id = QStringLiteral("r1");
    waiting.orderId = order.id;
    waiting.revisionNumber = 1;
    waiting.status = OrderRevisionStatus::pendingOffer;
    waiting.requestedConfiguration = OrderRevisionRequestedConfiguration::fromOrder(order);
    // The value 5 differs from the 2 put in the configurator below, so a tank left behind there by
    // the launcher would show up in the final check.
    waiting.requestedConfiguration.aFull = 5;
    QStringList opened;
    int built = 0;
    OrderRevisionLauncher::SalesOfferScreens screens;
    // Records order and revision, here as o1/r1, and returns an empty result, as if the user had
    // left the set-up without a choice.
    screens.openSalesSetup = [&opened](QWidget *, Order o, features::offers::Offer, OrderRevision r)
        -> QCoro::Task<std::optional<features::orders::RevisionOfferContext>> {
        opened << o.id + QLatin1Char('/') + r.id;
        co_return std::nullopt;
    };
    screens.buildPriceAdjustment = [&built](features::offers::RevisionOfferContext) -> QWidget * {
        ++built;
        return new QLabel;
    };
    // The installed functions hold references to opened and built, which live on this test's
    // stack, so an empty set of screens replaces them before the test ends.
    OrderRevisionLauncher::setSalesOfferScreens(screens);
    window_ = std::make_unique<NavigatorWindow>(new QLabel(QStringLiteral("order")), QSize(800, 800));
    QWidget *context = topWidget();
    calculator::tankConfigController().setAFull(2);

    signInUser(QStringLiteral("producer@a.test"));
    QCoro::waitFor(OrderRevisionLauncher::launchSalesOffer(context, order, offer_, waiting));
    EXPECT_TRUE(opened.isEmpty());

    signInUser(QStringLiteral("quoter@a.test"));
    QCoro::waitFor(OrderRevisionLauncher::launchSalesOffer(context, order, offer_, waiting));
    EXPECT_EQ(opened, QStringList{QStringLiteral("o1/r1")});
    EXPECT_EQ(built, 0);
    EXPECT_EQ(calculator::tankConfigController().aFull(), 2);
    EXPECT_EQ(window_->navigator->routes().size(), 1);
    OrderRevisionLauncher::setSalesOfferScreens({});
}

// Price adjustment has stored the revision offer: a revision that cannot take it (gone, or the
// user may not make its offer) is a failure the screen shows, not a silent success.
TEST_F(OrderRevisionLaunchTest, ARevisionOfferItsRevisionCannotTakeIsAFailure)
{
    const Order order = approvedUnit(QStringLiteral("o1"), 1, 3000);
    seedOrder(order);
    signInUser(QStringLiteral("producer@a.test"));
    // A genuine request through the controller, with no siblings, gives a stored revision whose id
    // the first attempt can use. That way its failure comes from the user and not from the id.
    const std::optional<OrderRevision> requested = QCoro::waitFor(
        OrderRevisionController(order).submitRevisionRequest({}, OrderRevisionRequestedConfiguration::fromOrder(order)));
    ASSERT_TRUE(requested);
    // This is the type from the offers namespace, which carries reason and cost bearer as strings.
    // The sales set-up returns a different type of the same name from the orders namespace.
    features::offers::RevisionOfferContext context;
    context.order.id = order.id;
    context.parentOffer = offer_;
    context.revisionId = requested->id;
    context.reason = QStringLiteral("assemblySpace");
    context.operationalCostBearer = QStringLiteral("manufacturer");
    // Runs the attachment and turns its error into text that can be compared; offer_ plays both
    // the parent and the new offer.
    const auto attach = [&](const features::offers::RevisionOfferContext &c) {
        return storetest::failure(OrderRevisionLauncher::attachRevisionOffer(c, offer_));
    };
    EXPECT_EQ(attach(context), QStringLiteral("unexpected: OrderStaleStateError")) << "the producer may not make the offer";
    // The copy differs from the first context in its revision id alone, and the owner is signed in
    // for it, so the missing revision is what makes this attempt fail.
    features::offers::RevisionOfferContext gone = context;
    gone.revisionId = QStringLiteral("missing");
    signInUser(QStringLiteral("owner@a.test"));
    EXPECT_EQ(attach(gone), QStringLiteral("unexpected: OrderStaleStateError")) << "no such revision";
    EXPECT_EQ(revisionsOf(order.id).first().status, OrderRevisionStatus::pendingOffer);
}

// Continuing the siblings sheet without ticking any order requests the revision of the order
// alone.
TEST_F(OrderRevisionLaunchTest, ContinuingWithoutASiblingRequestsForTheOrderAlone)
{
    seedOrder(approvedUnit(QStringLiteral("o1"), 1, 3000));
    // A second approved unit is what makes the sheet appear; the order on its own would be
    // requested without it.
    seedOrder(approvedUnit(QStringLiteral("o2"), 2, 3001));
    signInUser(QStringLiteral("producer@a.test"));
    window_ = std::make_unique<NavigatorWindow>(new QLabel(QStringLiteral("orders tab")), QSize(1100, 1000));
    auto *page = new TankConfiguratorPage(RevisionRequestContext{QStringLiteral("o1")},
                                          std::make_shared<OrderRevisionConfiguratorPricing>());
    window_->navigator->push(new AppPageRoute([page] { return page; }), false);
    ASSERT_TRUE(waitUntil([&] { return configurator() == page; }));
    pressSubmit(page);
    ASSERT_TRUE(waitUntil([&] { return onTop<QWidget>(QStringLiteral("orderRevisionSiblingRow_o2")) != nullptr; }));
    pressOnTop(QStringLiteral("orderRevisionSiblingsContinue"));
    ASSERT_TRUE(waitUntil([&] { return window_->find<TankConfiguratorPage>() == nullptr; }));
    const QList<OrderRevision> own = revisionsOf(QStringLiteral("o1"));
    ASSERT_EQ(own.size(), 1);
    // The result looks like that of an order without siblings: no group id and an empty list, not
    // a group of one.
    EXPECT_FALSE(own.first().revisionGroupId.has_value());
    EXPECT_TRUE(own.first().groupedOrderIds.isEmpty());
    EXPECT_TRUE(revisionsOf(QStringLiteral("o2")).isEmpty());
}

} // namespace
