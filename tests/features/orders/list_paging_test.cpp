// The offers and orders tabs hold the pages they show, on the embedded back end and as clients of
// a real korvaline-server: the next page comes as the list scrolls, a change inside the loaded
// pages shows at once (a new record at the top, a removed one, a changed one), and the period,
// the status filter, the search and the counts reach every record of the firm, not only the
// loaded ones. The back end's mark of an offer's active order follows its orders.
#include "core/services/connectivity_refresh_coordinator.h"
#include "features/offers/controllers/offers_list_controller.h"
#include "features/offers/domain/offer_list_keys.h"
#include "features/orders/detail/order_detail_controller.h"
#include "features/orders/list/orders_list_controller.h"
#include "features/orders/backend/offer_active_order_marks.h"
#include "features/orders/backend/order_creation_functions.h"
#include "features/orders/domain/order_revision.h"
#include "features/orders/detail/order_detail_lifecycle_ops.h"
#include "features/orders/list/widgets/orders_vyrel_list_body.h"
#include "tests/features/orders/orders_backend_fixture.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

#include <type_traits>

namespace orderstest {
namespace {

using features::offers::OfferListKeys;
using features::offers::OfferListPeriodFilter;
using features::offers::OffersListController;
using testsupport::waitUntil;

template <class Mode>
class ListPaging : public Mode {
protected:
    static constexpr bool kOnServer = std::is_same_v<Mode, OrdersServerFixture>;

    void SetUp() override
    {
        Mode::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure())
            return;
        // The embedded back end runs the order functions and triggers as the application
        // registers them; a server registers its own.
        OrderCreationFunctions::registerIn(*this->core->functionRegistry());
        OfferActiveOrderMarks::registerIn(*this->core->triggerRegistry());
        ConnectivityRefreshCoordinator::resetForTesting();
        OffersListController::resetInstanceForTesting();
        OrdersListController::resetInstanceForTesting();
        OffersListController::setHooks({});
        OrdersListController::setHooks({});
    }

    void TearDown() override
    {
        OffersListController::resetInstanceForTesting();
        OrdersListController::resetInstanceForTesting();
        ConnectivityRefreshCoordinator::resetForTesting();
        Mode::TearDown();
    }

    static OffersListController &offers() { return OffersListController::instance(); }
    static OrdersListController &orders() { return OrdersListController::instance(); }

    static QString offerId(int i) { return QStringLiteral("p%1").arg(i, 4, 10, QLatin1Char('0')); }
    static QString orderId(int i) { return QStringLiteral("w%1").arg(i, 4, 10, QLatin1Char('0')); }

    // Offer i of firm A, made by its founder and numbered above offer i - 1; each third is granted
    // to the staff member.
    Offer pagedOffer(int i) const
    {
        Offer o = this->offer(offerId(i), 0x18C0000000LL + i, i % 300, this->ownerA, i % 3 == 0 ? QStringList{this->staff} : QStringList{});
        o.customerTitle = QStringLiteral("Customer ") + offerId(i);
        return o;
    }

    // Offers 0 to n - 1, stored as the operator would store them; their ids newest first.
    QStringList seedOffers(int n, const std::function<void(Offer &)> &adjust = {})
    {
        QStringList ids;
        for (int start = 0; start < n; start += 200) {
            cloud::WriteBatch batch = this->store->batch();
            for (int i = start; i < std::min(n, start + 200); ++i) {
                Offer o = pagedOffer(i);
                if (adjust)
                    adjust(o);
                batch.set(this->store->doc(this->offerPath(this->firmA, o.id)), o.toFirestore());
                ids.prepend(o.id);
            }
            succeed(batch.commit());
        }
        return ids;
    }

    // Order i of firm A, created after order i - 1; each fifth cancelled, the even others approved
    // with a work-order number.
    Order pagedOrder(int i) const
    {
        Order order = this->anOrder(orderId(i), this->ownerA, {}, offerId(i), 1, qint64(i) * 1000);
        order.customerTitle = QStringLiteral("Customer ") + orderId(i);
        if (i % 5 == 0) {
            order.status = OrderStatus::cancelled;
        } else if (i % 2 == 0) {
            order.status = OrderStatus::approved;
            order.workOrderNumber = 5000 + i;
        }
        return order;
    }

    QStringList seedOrders(int n)
    {
        QStringList ids;
        cloud::WriteBatch batch = this->store->batch();
        for (int i = 0; i < n; ++i) {
            const Order order = pagedOrder(i);
            batch.set(this->store->doc(this->orderPath(order.id)), OrderJson::toFirestore(order));
            ids.prepend(order.id);
        }
        succeed(batch.commit());
        return ids;
    }

    static QStringList orderIdsOf(const QList<Order> &list)
    {
        QStringList ids;
        for (const Order &order : list)
            ids << order.id;
        return ids;
    }

    bool marked(const QString &offer)
    {
        const cloud::Value mark = valueOf(this->store->doc(this->offerPath(this->firmA, offer)).get()).get(OfferListKeys::kHasActiveOrder);
        return mark.isBoolean() && mark.toBool();
    }
};

using Modes = ::testing::Types<OrdersBackendFixture, OrdersServerFixture>;
TYPED_TEST_SUITE(ListPaging, Modes);

TYPED_TEST(ListPaging, OffersComePageByPageAndTheLoadedPagesFollowEveryChange)
{
    QStringList expected = this->seedOffers(120);
    this->signInUser(QStringLiteral("owner@a.test"));
    succeed(this->offers().startWatching());
    EXPECT_EQ(this->idsOf(this->offers().offers()), expected.mid(0, 50));
    EXPECT_FALSE(this->offers().isAtEnd());
    ASSERT_TRUE(waitUntil([&] { return this->offers().totalCount() == 120; }));

    ASSERT_TRUE(this->offers().loadMore());
    // One page at a time.
    EXPECT_FALSE(this->offers().loadMore());
    ASSERT_TRUE(waitUntil([&] { return this->offers().offers().size() == 100; }));
    ASSERT_TRUE(this->offers().loadMore());
    ASSERT_TRUE(waitUntil([&] { return this->offers().isAtEnd(); }));
    EXPECT_EQ(this->idsOf(this->offers().offers()), expected);
    EXPECT_FALSE(this->offers().loadMore());

    // A new offer goes to the top, and the record that crossed from the first page into the
    // second stays listed: no record falls between the pages.
    const Offer newest = this->pagedOffer(120);
    this->seed(this->firmA, newest);
    expected.prepend(newest.id);
    ASSERT_TRUE(waitUntil([&] { return this->idsOf(this->offers().offers()) == expected; }));
    ASSERT_TRUE(waitUntil([&] { return this->offers().totalCount() == 121; }));

    // A change on the second page shows in place.
    Offer renamed = this->pagedOffer(60);
    renamed.customerTitle = QStringLiteral("Renamed on another computer");
    this->seed(this->firmA, renamed);
    ASSERT_TRUE(waitUntil([&] {
        const QList<Offer> &shown = this->offers().offers();
        return std::any_of(shown.begin(), shown.end(), [&](const Offer &o) { return o.customerTitle == renamed.customerTitle; });
    }));
    EXPECT_EQ(this->idsOf(this->offers().offers()), expected);

    // A removed offer of the first page goes.
    succeed(this->store->doc(this->offerPath(this->firmA, this->offerId(100))).deleteDocument());
    expected.removeOne(this->offerId(100));
    ASSERT_TRUE(waitUntil([&] { return this->idsOf(this->offers().offers()) == expected; }));
    ASSERT_TRUE(waitUntil([&] { return this->offers().totalCount() == 120; }));
}

TYPED_TEST(ListPaging, TheSearchAndThePeriodReachOffersBeyondTheLoadedPages)
{
    const QDateTime now = QDateTime::currentDateTime();
    this->seedOffers(150, [&](Offer &o) {
        const int i = o.id.mid(1).toInt();
        // Three offers of today; every other one years ago.
        o.date = i >= 147 ? now : now.addYears(-3).addDays(-i);
        if (i == 7)
            o.city = QStringLiteral("Karaman");
        else if (i < 10)
            o.city = QStringLiteral("Bodrum");
    });
    this->signInUser(QStringLiteral("owner@a.test"));
    succeed(this->offers().startWatching());
    ASSERT_EQ(this->offers().offers().size(), 50);

    // The oldest offers are far past the first page; the back end finds them.
    this->offers().setSearchQuery(QStringLiteral("KARAM"));
    ASSERT_TRUE(waitUntil([&] { return this->idsOf(this->offers().offers()) == QStringList{this->offerId(7)} && this->offers().totalCount() == 1; }));
    this->offers().setSearchQuery(QStringLiteral("bodr"));
    ASSERT_TRUE(waitUntil([&] { return this->offers().totalCount() == 9; }));
    EXPECT_EQ(this->offers().offers().size(), 9);
    EXPECT_TRUE(this->offers().isAtEnd());
    // Nothing found is not "no offers".
    this->offers().setSearchQuery(QStringLiteral("nowhere at all"));
    ASSERT_TRUE(waitUntil([&] { return this->offers().totalCount() == 0 && this->offers().offers().isEmpty(); }));
    EXPECT_TRUE(this->offers().hasAnyOffers());
    this->offers().clearSearchQuery();

    this->offers().setPeriodFilter(OfferListPeriodFilter::today);
    ASSERT_TRUE(waitUntil([&] { return this->offers().totalCount() == 3 && this->offers().offers().size() == 3; }));
    this->offers().setPeriodFilter(OfferListPeriodFilter::all);
    ASSERT_TRUE(waitUntil([&] { return this->offers().totalCount() == 150 && this->offers().offers().size() == 50; }));
}

TYPED_TEST(ListPaging, AMemberPagesThroughItsOwnAndGrantedOffersAlone)
{
    const QStringList all = this->seedOffers(200);
    QStringList granted;
    for (const QString &id : all) {
        if (id.mid(1).toInt() % 3 == 0)
            granted << id;
    }
    ASSERT_EQ(granted.size(), 67);
    this->signInUser(QStringLiteral("staff@a.test"));
    succeed(this->offers().startWatching());
    EXPECT_EQ(this->idsOf(this->offers().offers()), granted.mid(0, 50));
    ASSERT_TRUE(waitUntil([&] { return this->offers().totalCount() == 67; }));
    ASSERT_TRUE(this->offers().loadMore());
    ASSERT_TRUE(waitUntil([&] { return this->offers().isAtEnd(); }));
    EXPECT_EQ(this->idsOf(this->offers().offers()), granted);

    if constexpr (TestFixture::kOnServer) {
        // A crafted client of the member counts and searches only what the member sees.
        cloud::DocumentStore crafted = this->computerOf(QStringLiteral("staff@a.test"));
        const cloud::CollectionReference firmOffers = crafted.collection(this->offersPath(this->firmA));
        EXPECT_EQ(valueOf(firmOffers.orderBy(OfferListKeys::kListOrder).count()), 67);
        EXPECT_EQ(valueOf(firmOffers.where(OfferListKeys::kSearch, cloud::Query::Operator::ContainsText, QStringLiteral("customer p0001")).count()), 0);
        EXPECT_EQ(valueOf(firmOffers.where(OfferListKeys::kSearch, cloud::Query::Operator::ContainsText, QStringLiteral("customer p0003")).get()).size(), 1);
    }
}

TYPED_TEST(ListPaging, OrdersComePageByPageAndTheStatusFilterSearchAndBadgesReachEveryOrder)
{
    const QStringList expected = this->seedOrders(120);
    this->signInUser(QStringLiteral("owner@a.test"));
    succeed(this->orders().startWatching());
    EXPECT_EQ(this->orderIdsOf(this->orders().orders()), expected.mid(0, 50));
    ASSERT_TRUE(waitUntil([&] { return this->orders().totalCount() == 120; }));

    // The tab's list scrolled to its end asks for the next page.
    OrdersVyrelListBody page;
    const auto show = [&] {
        OrdersVyrelListBody::State state;
        state.orders = this->orders().orders();
        state.shownOrders = this->orders().filteredOrders();
        state.hasAnyOrders = this->orders().hasAnyOrders();
        page.setState(std::move(state));
    };
    QObject::connect(&this->orders(), &OrdersListController::changed, &page, show);
    show();
    page.resize(900, 700);
    page.show();
    auto *list = page.findChild<QAbstractScrollArea *>(QStringLiteral("ordersList"));
    ASSERT_TRUE(list);
    ASSERT_TRUE(waitUntil([&] { return list->verticalScrollBar()->maximum() > 0; }));
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    ASSERT_TRUE(waitUntil([&] { return this->orders().orders().size() >= 100; }));
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    ASSERT_TRUE(waitUntil([&] { return this->orders().isAtEnd(); }));
    EXPECT_EQ(this->orderIdsOf(this->orders().orders()), expected);
    page.hide();

    // A revision of an order far down the list shows its badge there.
    OrderRevision revision;
    revision.id = QStringLiteral("rev-1");
    revision.orderId = this->orderId(3);
    revision.revisionNumber = 1;
    revision.status = OrderRevisionStatus::pendingOffer;
    revision.requestedAt = at(1);
    revision.requestedByUserId = this->ownerA;
    revision.requestedConfiguration.aFull = 4;
    revision.requestedConfiguration.bFull = 2;
    revision.requestedConfiguration.hFull = 2;
    revision.requestedConfiguration.material = QStringLiteral("Galvaniz");
    succeed(this->store->doc(this->rootPath(this->firmA) + QStringLiteral("/order_revisions/rev-1")).set(revision.toFirestore()));
    ASSERT_TRUE(waitUntil([&] { return this->orders().pendingRevisionOrderIds().contains(this->orderId(3)); }));
    EXPECT_TRUE(this->orders().revisedOrderIds().contains(this->orderId(3)));

    // The cancelled orders, all of them, and only they.
    this->orders().setStatusFilterSelection(OrderListStatusFilterSelection::only(OrderListStatusFilter::cancelled));
    ASSERT_TRUE(waitUntil([&] { return this->orders().totalCount() == 24; }));
    ASSERT_TRUE(waitUntil([&] { return this->orders().orders().size() == 24; }));
    for (const Order &order : this->orders().orders())
        EXPECT_EQ(order.status, OrderStatus::cancelled) << order.id.toStdString();
    this->orders().setStatusFilterSelection(OrderListStatusFilterSelection());

    // An order found by its work-order number, past the first page.
    this->orders().setSearchQuery(QStringLiteral("5004"));
    ASSERT_TRUE(waitUntil([&] { return this->orderIdsOf(this->orders().orders()) == QStringList{this->orderId(4)} && this->orders().totalCount() == 1; }));
}

TYPED_TEST(ListPaging, AnOffersMarkFollowsItsOrdersAndTheApprovedFilterReadsIt)
{
    this->seedOffers(60);
    this->signInUser(QStringLiteral("owner@a.test"));
    succeed(this->offers().startWatching());
    this->offers().setPeriodFilter(OfferListPeriodFilter::approved);
    ASSERT_TRUE(waitUntil([&] { return this->offers().totalCount() == 0; }));

    // Orders made from an old offer, through the back end's function.
    OrderCreationRequest request;
    request.offer = this->pagedOffer(3);
    request.contactName = QStringLiteral("Deniz");
    request.contactPhone = QStringLiteral("+905551112233");
    const OrderCreationOutcome made = valueOf(AppRepositoryRegistry::orderRepository().createOrdersFromOffer(request));
    ASSERT_EQ(made.created.size(), 1);
    ASSERT_TRUE(waitUntil([&] { return this->marked(this->offerId(3)); }));
    ASSERT_TRUE(waitUntil([&] { return this->idsOf(this->offers().offers()) == QStringList{this->offerId(3)}; }));
    EXPECT_TRUE(this->offers().activeOrderOfferIds().contains(this->offerId(3)));
    ASSERT_TRUE(waitUntil([&] { return this->offers().totalCount() == 1; }));

    // Cancelled: the mark goes, and the offer leaves the approved list.
    const AppUser manager = this->userOf(this->firmA, this->ownerA);
    const Order order = made.created.first();
    const std::optional<Order> cancelled = OrderDetailLifecycleOps::cancelled(order, manager, this->ownerA, at(40));
    ASSERT_TRUE(cancelled);
    succeed(this->client().doc(this->orderPath(order.id)).update(OrderDetailController::fieldUpdates(order, *cancelled)));
    ASSERT_TRUE(waitUntil([&] { return !this->marked(this->offerId(3)); }));
    ASSERT_TRUE(waitUntil([&] { return this->offers().offers().isEmpty() && this->offers().totalCount() == 0; }));

    // Made again and then deleted: a deletion takes the mark away too.
    request.offer = this->pagedOffer(4);
    const OrderCreationOutcome again = valueOf(AppRepositoryRegistry::orderRepository().createOrdersFromOffer(request));
    ASSERT_EQ(again.created.size(), 1);
    ASSERT_TRUE(waitUntil([&] { return this->marked(this->offerId(4)); }));
    succeed(this->client().doc(this->orderPath(again.created.first().id)).deleteDocument());
    ASSERT_TRUE(waitUntil([&] { return !this->marked(this->offerId(4)); }));

    // The mark is the back end's alone: a manager's own write of it is refused.
    cloud::MapValue forged;
    forged.emplace(OfferListKeys::kHasActiveOrder, true);
    EXPECT_EQ(failureText(this->client().doc(this->offerPath(this->firmA, this->offerId(5))).update(forged)), QStringLiteral("permission-denied"));
    EXPECT_FALSE(this->marked(this->offerId(5)));
}

} // namespace
} // namespace orderstest
