// The orders list against a real korvaline-server: the live list of one computer while another
// computer of the firm changes orders, its refreshes on a driven clock, an unreachable back end,
// and a second firm signing in on the same computer.
#include "core/services/connectivity_refresh_coordinator.h"
#include "core/services/firebase_connectivity_guard.h"
#include "core/stores/local_preferences.h"
#include "core/utils/app_clock.h"
#include "features/offers/controllers/offers_list_controller.h"
#include "features/orders/detail/order_detail_controller.h"
#include "features/orders/list/orders_list_controller.h"
#include "features/orders/detail/order_detail_lifecycle_ops.h"
#include "tests/core/support/manual_clock.h"
#include "tests/features/orders/orders_backend_fixture.h"

namespace orderstest {
namespace {

using testsupport::waitUntil;

// The firm's orders as the application reads them, with a count of the one-shot reads; each read
// can be made to take a while on the process clock.
class CountingOrderRepository : public OrderRepository {
public:
    explicit CountingOrderRepository(std::shared_ptr<OrderRepository> inner)
        : inner_(std::move(inner))
    {
    }

    // Counts the call, then forwards it with a wrapped callback, so every list handed to the
    // caller is counted first. The callback is captured by copy because it runs long after this
    // call has returned. It also captures `this`, so the wrapper has to outlive any watch it
    // opened.
    OrderWatch watchOrders(std::optional<AppUser> viewer, OrdersCallback onOrders, ErrorCallback onError) override
    {
        ++watches;
        return inner_->watchOrders(
            std::move(viewer),
            [this, onOrders](const QList<Order> &orders) {
                ++deliveries;
                onOrders(orders);
            },
            std::move(onError));
    }
    core::PagedWatch watchOrderPages(std::optional<AppUser> viewer, OrderListQuery query, PagesCallback onOrders, ErrorCallback onError) override
    {
        ++watches;
        return inner_->watchOrderPages(
            std::move(viewer), std::move(query),
            [this, onOrders](const QList<Order> &orders, bool atEnd) {
                ++deliveries;
                onOrders(orders, atEnd);
            },
            std::move(onError));
    }
    QCoro::Task<qint64> countOrders(std::optional<AppUser> viewer, OrderListQuery query) override
    {
        return inner_->countOrders(std::move(viewer), std::move(query));
    }
    // Counts the read before any waiting, so a read still held up by `readTakes` is already
    // included in `reads`. The wait goes through `AppClock`, so a test that installs its own clock
    // decides when it ends.
    QCoro::Task<QList<Order>> getOrders(std::optional<AppUser> viewer) override
    {
        ++reads;
        if (readTakes.count() > 0) {
            QCoro::Task<void> wait = AppClock::instance().delay(readTakes);
            co_await std::move(wait);
        }
        QCoro::Task<QList<Order>> read = inner_->getOrders(std::move(viewer));
        co_return co_await std::move(read);
    }
    QCoro::Task<std::optional<Order>> getOrderById(QString id, std::optional<AppUser> viewer) override
    {
        return inner_->getOrderById(std::move(id), std::move(viewer));
    }
    QCoro::Task<void> saveOrder(Order order) override { return inner_->saveOrder(std::move(order)); }
    QCoro::Task<void> deleteOrder(QString id) override { return inner_->deleteOrder(std::move(id)); }
    QCoro::Task<void> updateVisibleToUserIds(QString orderId, QStringList userIds) override
    {
        return inner_->updateVisibleToUserIds(std::move(orderId), std::move(userIds));
    }
    void keepStoredOrder(const Order &order) override { inner_->keepStoredOrder(order); }
    QCoro::Task<QList<Order>> getOrdersBySourceOfferId(QString offerId) override
    {
        return inner_->getOrdersBySourceOfferId(std::move(offerId));
    }
    QCoro::Task<QList<Order>> getOrdersByActiveSourceOfferId(QString offerId) override
    {
        return inner_->getOrdersByActiveSourceOfferId(std::move(offerId));
    }
    QCoro::Task<bool> hasLinkedOrderForOffer(QString offerId) override { return inner_->hasLinkedOrderForOffer(std::move(offerId)); }
    QCoro::Task<OrderCreationOutcome> createOrdersFromOffer(OrderCreationRequest request) override
    {
        return inner_->createOrdersFromOffer(std::move(request));
    }
    // Forwarded without counting: `watches` covers `watchOrders` and `watchOrderPages`, so a
    // subscription made here leaves the tests' exact counts alone.
    OrderWatch watchOrdersForAssemblyPlan(std::optional<AppUser> viewer, OrdersCallback onOrders, ErrorCallback onError) override
    {
        return inner_->watchOrdersForAssemblyPlan(std::move(viewer), std::move(onOrders), std::move(onError));
    }

    // Subscriptions asked for since this wrapper was built, including those the back end never
    // answers. Tests compare it exactly to tell a reused stream from a new one.
    int watches = 0;
    int deliveries = 0;
    // Calls of `getOrders`, the read of the whole list; the refresh test expects this to stay at
    // zero.
    int reads = 0;
    std::chrono::milliseconds readTakes{0};

private:
    std::shared_ptr<OrderRepository> inner_;
};

// The outcome of a task running in the background. `error` stays null when the task ended
// normally, and means something once `done` is true.
template <class T>
struct Launched {
    bool done = false;
    std::exception_ptr error;
};

// Starts the task and returns at once, so a test can move the clock while it runs. The outcome is
// shared between the caller and the running coroutine, so either may finish with it first. The
// task and the outcome are passed as parameters rather than captured: a coroutine's frame keeps
// its parameters, while a capture would die with the temporary lambda at the first suspension.
std::shared_ptr<Launched<void>> launch(QCoro::Task<void> task)
{
    auto outcome = std::make_shared<Launched<void>>();
    [](QCoro::Task<void> running, std::shared_ptr<Launched<void>> out) -> QCoro::Task<void> {
        try {
            co_await std::move(running);
        } catch (...) {
            out->error = std::current_exception();
        }
        // Set last, after a caught exception is stored, so whoever sees `done` can read `error`
        // straight away.
        out->done = true;
    }(std::move(task), outcome);
    return outcome;
}

// Keeps the list's order, so comparing the result checks the sorting as well as the membership.
QStringList orderIdsOf(const QList<Order> &orders)
{
    QStringList ids;
    for (const Order &order : orders)
        ids << order.id;
    return ids;
}

// Puts a counting wrapper between the list controller and the order repository the application
// would build, and seeds two orders of firm A. The wrapper is slipped in through the registry's
// builders, so the controller under test needs no special setup.
class OrdersListOnAServerTest : public OrdersServerFixture {
protected:
    void SetUp() override
    {
        OrdersServerFixture::SetUp();
        // A skip or a fatal failure in the base `SetUp` returns from that function alone, so it
        // has to be checked here before anything uses the server.
        if (IsSkipped() || HasFatalFailure())
            return;
        ConnectivityRefreshCoordinator::resetForTesting();
        OrdersListController::resetInstanceForTesting();
        features::offers::OffersListController::resetInstanceForTesting();
        OrdersListController::setHooks({});
        savedBuilders_ = AppRepositoryRegistry::featureBuilders();
        // A changed copy: `savedBuilders_` keeps the originals, which `TearDown` puts back.
        AppRepositoryRegistry::FeatureBuilders builders = savedBuilders_;
        const auto inner = savedBuilders_.orderRepository;
        // Captures `this` to publish the wrapper in `repository`, so the builder must not stay
        // registered after the fixture is gone. Each build replaces `repository` with a fresh
        // wrapper whose counts start at zero.
        builders.orderRepository = [this, inner](bool remote) -> std::shared_ptr<OrderRepository> {
            repository = std::make_shared<CountingOrderRepository>(inner(remote));
            return repository;
        };
        AppRepositoryRegistry::setFeatureBuilders(std::move(builders));
        // The registry may already hold a repository built before the builders were swapped. The
        // cast then gives null, and the registry is reset so that the next request goes through
        // the counting builder.
        if (!dynamic_cast<CountingOrderRepository *>(&AppRepositoryRegistry::orderRepository())) {
            AppRepositoryRegistry::resetForTesting();
            AppRepositoryRegistry::orderRepository();
        }
        ASSERT_TRUE(repository);

        // `shared` is created at 10 and `private` at 20, both by the same member, so a
        // newest-first list shows `private` before `shared`. Staff is granted `shared` alone,
        // which the member's test relies on.
        Order shared = anOrder(QStringLiteral("shared"), quoter, {staff}, QStringLiteral("offer-1"), 1, 10);
        shared.workOrderNumber = 3001;
        shared.status = OrderStatus::approved;
        seedOrder(shared);
        seedOrder(anOrder(QStringLiteral("private"), quoter, {}, QStringLiteral("offer-2"), 1, 20));
    }

    void TearDown() override
    {
        // The manual clock goes first, so nothing in the teardown waits on a clock that no one
        // advances any more. The controllers are reset while the server and the sessions still
        // exist, and the builders are restored last.
        AppClock::setInstanceForTesting(nullptr);
        OrdersListController::resetInstanceForTesting();
        OrdersListController::setHooks({});
        features::offers::OffersListController::resetInstanceForTesting();
        ConnectivityRefreshCoordinator::resetForTesting();
        OrdersServerFixture::TearDown();
        AppRepositoryRegistry::setFeatureBuilders(savedBuilders_);
    }

    // Looks the instance up on each call, so no reference is kept across
    // `resetInstanceForTesting`.
    static OrdersListController &list() { return OrdersListController::instance(); }

    AppRepositoryRegistry::FeatureBuilders savedBuilders_;
    std::shared_ptr<CountingOrderRepository> repository;
};

TEST_F(OrdersListOnAServerTest, AnotherComputersNewOrderAppearsAndItsChangesReplaceItInPlace)
{
    signInUser(QStringLiteral("owner@a.test"));
    succeed(list().startWatching());
    EXPECT_EQ(orderIdsOf(list().orders()), (QStringList{QStringLiteral("private"), QStringLiteral("shared")}));
    EXPECT_FALSE(list().isLoading());

    // Made and approved on another computer (orders come from the back end's creation).
    Order made = anOrder(QStringLiteral("made"), orderClerk, {}, QStringLiteral("offer-3"), 1, 30);
    made.status = OrderStatus::approved;
    made.workOrderNumber = 3002;
    seedOrder(made);
    // The order arrives through the open stream, so the test waits for it instead of reloading.
    // Created at 30, after 10 and 20, it goes to the top.
    ASSERT_TRUE(waitUntil([&] { return list().orders().size() == 3; }));
    EXPECT_EQ(orderIdsOf(list().orders()).first(), QStringLiteral("made"));

    // The firm's manager cancels it on that other computer, as the cancel operation writes it.
    cloud::DocumentStore other = computerOf(QStringLiteral("owner@a.test"));
    const AppUser manager = userOf(firmA, ownerA);
    const std::optional<Order> cancelled = OrderDetailLifecycleOps::cancelled(made, manager, ownerA, at(40));
    ASSERT_TRUE(cancelled);
    // Written through the other computer's own session, so the server's rules apply to it, unlike
    // the seeded orders. The update is built from the order before and after the cancellation.
    succeed(other.doc(orderPath(QStringLiteral("made"))).update(OrderDetailController::fieldUpdates(made, *cancelled)));
    ASSERT_TRUE(waitUntil([&] { return list().orders().first().status == OrderStatus::cancelled; }));
    // The cancellation leaves the creation times at 30, 20 and 10, so the order keeps its place.
    EXPECT_EQ(orderIdsOf(list().orders()), (QStringList{QStringLiteral("made"), QStringLiteral("private"), QStringLiteral("shared")}));
    // Still the subscription made by `startWatching`: both the new order and its change came
    // through it.
    EXPECT_EQ(repository->watches, 1);
}

// A refresh reads the list's first page afresh as a new live list: what arrives while its spinner
// shows is shown under the spinner, which stays for the refresh's floor. The firm's orders are
// never read whole.
TEST_F(OrdersListOnAServerTest, TwoRefreshesMakeOneReloadThatShowsLoadingForItsFloor)
{
    signInUser(QStringLiteral("owner@a.test"));
    succeed(list().startWatching());
    ASSERT_EQ(list().orders().size(), 2);
    auto clock = std::make_shared<ManualClock>();
    AppClock::setInstanceForTesting(clock);

    // Both refreshes are launched before either can finish, so the second has to join the first
    // one's reload.
    const auto first = launch(list().refreshOrders());
    const auto second = launch(list().refreshOrders());
    EXPECT_TRUE(list().isLoading());
    EXPECT_TRUE(list().orders().isEmpty());
    // The reload is over once the users are back: they come last.
    ASSERT_TRUE(waitUntil([&] { return !list().users().isEmpty(); }));
    // One watch from `startWatching` and one from the reload the two refreshes share; separate
    // reloads would make three.
    EXPECT_EQ(repository->watches, 2);
    // The orders are already back while the clock has not moved, so what keeps the list loading
    // here is the floor and not the data.
    EXPECT_EQ(list().orders().size(), 2);
    EXPECT_TRUE(list().isLoading());

    seedOrder(anOrder(QStringLiteral("late"), orderClerk, {}, QStringLiteral("offer-4"), 1, 50));
    ASSERT_TRUE(waitUntil([&] { return list().orders().size() == 3; }));
    EXPECT_TRUE(list().isLoading());

    // One millisecond short of the 400 ms floor. Events are processed before the check so that a
    // refresh ending too early would have had its chance to show.
    clock->advance(std::chrono::milliseconds(399));
    QCoreApplication::processEvents();
    EXPECT_FALSE(first->done);
    EXPECT_TRUE(list().isLoading());
    clock->advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(waitUntil([&] { return first->done && second->done; }));
    EXPECT_FALSE(first->error);
    EXPECT_FALSE(second->error);
    EXPECT_FALSE(list().isLoading());
    EXPECT_EQ(repository->watches, 2);
    EXPECT_EQ(repository->reads, 0);

    // The list made by the refresh must stay live after the spinner is gone: two seeded orders,
    // `late` and this one make four.
    seedOrder(anOrder(QStringLiteral("later"), orderClerk, {}, QStringLiteral("offer-5"), 1, 60));
    EXPECT_TRUE(waitUntil([&] { return list().orders().size() == 4; }));
}

TEST_F(OrdersListOnAServerTest, AnUnreachableBackEndKeepsLoadingWithoutAnErrorAndTheNextStartResubscribes)
{
    signInUser(QStringLiteral("owner@a.test"));
    FirebaseConnectivityGuard::forgetVerifiedAccess();
    network->unplug();

    // Starting succeeds even with the network unplugged; the list reports the missing answer by
    // staying in its loading state, with no orders.
    succeed(list().startWatching());
    EXPECT_EQ(repository->watches, 1);
    EXPECT_TRUE(list().isLoading());
    EXPECT_TRUE(list().orders().isEmpty());

    auto clock = std::make_shared<ManualClock>();
    AppClock::setInstanceForTesting(clock);
    const auto refresh = launch(list().refreshOrders());
    // The whole floor passes at once, so the refresh itself ends, and without an error. Loading
    // stays on because no list has arrived.
    clock->advance(std::chrono::milliseconds(400));
    ASSERT_TRUE(waitUntil([&] { return refresh->done; }));
    EXPECT_FALSE(refresh->error) << accounts::describe(refresh->error).toStdString();
    EXPECT_TRUE(list().isLoading());
    succeed(list().loadOrders());
    EXPECT_TRUE(list().isLoading());
    // Dropped before reconnecting, so nothing in the new subscription depends on a clock that
    // stands still.
    AppClock::setInstanceForTesting(nullptr);

    // Reachable again: the stream that ended is not kept, the same scope subscribes anew (the
    // refresh's and the reload's lists ended with the block too).
    network->plugIn();
    succeed(list().startWatching());
    // The first start, the refresh, the reload by `loadOrders` and this start make four
    // subscriptions.
    EXPECT_EQ(repository->watches, 4);
    EXPECT_EQ(list().orders().size(), 2);
    EXPECT_FALSE(list().isLoading());
}

TEST_F(OrdersListOnAServerTest, AnotherFirmSigningInSeesNoneOfTheFirstFirmsOrders)
{
    signInUser(QStringLiteral("owner@a.test"));
    succeed(list().startWatching());
    ASSERT_EQ(list().orders().size(), 2);

    // Sign-out resets the list controllers (the application's session hooks).
    succeed(list().reset());
    signOutUser();
    // Signed in by hand because `signInUser` resolves firm A's context, and this user belongs to
    // firm B.
    succeed(controller().signIn(QStringLiteral("owner@b.test"), QString::fromLatin1(kPassword)));
    succeed(CompanyContext::instance().resolve(firmB, QStringLiteral("modular_tank")));
    succeed(list().startWatching());
    EXPECT_TRUE(list().orders().isEmpty());
    succeed(list().loadOrders());
    EXPECT_TRUE(list().orders().isEmpty());

    // Asked directly, the back end keeps firm A's orders from firm B's founder too.
    cloud::DocumentStore crafted = computerOf(QStringLiteral("owner@b.test"));
    // The listing and the single document are both tried, since a refusal of one does not show a
    // refusal of the other. `orderPath` falls back to firm A when no company is given.
    EXPECT_EQ(failureText(crafted.collection(rootPath(firmA) + QStringLiteral("/orders")).get()), QStringLiteral("permission-denied"));
    EXPECT_EQ(failureText(crafted.doc(orderPath(QStringLiteral("shared"))).get()), QStringLiteral("permission-denied"));
}

TEST_F(OrdersListOnAServerTest, AMemberListsItsOwnAndSharedOrdersAndTheStoredFilterIsReadOnce)
{
    // Stored before the list is first used, as `SetUp` has just reset the controller. The value
    // has a space after the comma, which the parsing must accept.
    LocalPreferences::instance().setString(QStringLiteral("orders_list_status_filter"), QStringLiteral("onHold, cancelled"));
    signInUser(QStringLiteral("staff@a.test"));
    succeed(list().startWatching());
    EXPECT_EQ(list().statusFilterSelection(),
              OrderListStatusFilterSelection::of({OrderListStatusFilter::onHold, OrderListStatusFilter::cancelled}));
    // The back end's list of held and cancelled orders holds none of the member's; it has one.
    EXPECT_TRUE(list().orders().isEmpty());
    EXPECT_TRUE(list().filteredOrders().isEmpty());
    // The member's one order, `shared`, is approved, so the filtered total is 0 while the member
    // still has an order. The two facts may arrive after the list itself, hence the wait.
    ASSERT_TRUE(waitUntil([] { return list().hasAnyOrders() && list().totalCount() == 0; }));

    // Read once per process: a later stored value is not taken up, a change is stored at once.
    LocalPreferences::instance().setString(QStringLiteral("orders_list_status_filter"), QStringLiteral("all"));
    succeed(list().loadOrders());
    EXPECT_FALSE(list().statusFilterSelection().isAllSelected());
    // Choosing `all` lifts the two-status filter and brings in the approved `shared`. `private`
    // stays out because the member neither made it nor was granted it.
    list().setStatusFilterSelection(list().statusFilterSelection().toggle(OrderListStatusFilter::all));
    ASSERT_TRUE(waitUntil([] { return orderIdsOf(list().orders()) == QStringList{QStringLiteral("shared")}; }));
    EXPECT_EQ(list().filteredOrders().size(), 1);
    ASSERT_TRUE(waitUntil([] {
        return LocalPreferences::instance().getString(QStringLiteral("orders_list_status_filter")) == QStringLiteral("all");
    }));

    // The member's crafted read of an order it was not given is refused.
    cloud::DocumentStore crafted = computerOf(QStringLiteral("staff@a.test"));
    EXPECT_EQ(failureText(crafted.doc(orderPath(QStringLiteral("private"))).get()), QStringLiteral("permission-denied"));
}

} // namespace
} // namespace orderstest
