// The orders tab over one firm of 10,000 orders (KORVALINE_BENCH_ORDERS=100000 or 1000000; see
// bench/support/orders_tab_store.h for the firm, the data path and the plain SQLite anchor):
//
//   BM_OrdersTab_FirstPage   the list made and started until its first page of 50 is in hand
//   BM_OrdersTab_NextPage    the first page in hand (not timed), then the second page asked for
//   BM_OrdersTab_StatusPage  the first page of the orders awaiting approval alone (the status filter)
//   BM_OrdersTab_Count       the count badge: the back end's count of the member's whole list
//   BM_OrdersTab_Memory      the process's memory once the tab has shown its first two pages and
//                            counted them (a figure, not a time; compare the sizes' runs in fresh
//                            processes on stores kept with KORVALINE_BENCH_DIR)
//
// Before timing, each benchmark checks that the anchor lists the same orders in the same order
// and fails if not; then ours and the anchor run in turn, so both meet the same load, and
// "vs_anchor" is ours over the anchor. The search of one order is bench/features/orders_search_bench.
#include "bench/support/orders_tab_store.h"

#include <QCoreApplication>

#include <functional>

#include <benchmark/benchmark.h>

using namespace ordersbench;
using bench::await;

namespace {

const Viewer &viewerOf(const benchmark::State &state)
{
    return state.range(0) == 0 ? kManager : kClerk;
}

OrderListQuery wholeList()
{
    return OrderListQuery{};
}

// The status the filter selects: 4 orders in 10 of the firm, about 1 in 10 of the clerk's.
constexpr features::orders::OrderListStatusFilter kFiltered = features::orders::OrderListStatusFilter::pendingApproval;

OrderListQuery filteredOnly()
{
    return OrderListQuery{features::orders::OrderListStatusFilterSelection::only(kFiltered), {}};
}

// The anchor's pages: by the key's index (the next page from a key on, a status's from its own
// index), a member's the newest of its own rows and of its grants (of a status, each checked on
// the status's index).
class AnchorPages {
public:
    explicit AnchorPages(const Viewer &viewer)
        : first_(store().files.anchor,
                 viewer.member ? "SELECT o.body FROM ("
                                 " SELECT r FROM (SELECT rowid AS r FROM orders WHERE creator = ?1 ORDER BY list_key DESC LIMIT 50)"
                                 " UNION SELECT r FROM (SELECT o2.rowid AS r FROM grants g CROSS JOIN orders o2 ON o2.id = g.order_id"
                                 " WHERE g.user = ?1 ORDER BY g.list_key DESC LIMIT 50)) p CROSS JOIN orders o ON o.rowid = p.r"
                                 " ORDER BY o.list_key DESC LIMIT 50"
                               : "SELECT body FROM orders ORDER BY list_key DESC LIMIT 50")
        , next_(store().files.anchor,
                viewer.member ? "SELECT o.body FROM ("
                                " SELECT r FROM (SELECT rowid AS r FROM orders WHERE creator = ?1 AND list_key < ?2 ORDER BY list_key DESC LIMIT 50)"
                                " UNION SELECT r FROM (SELECT o2.rowid AS r FROM grants g CROSS JOIN orders o2 ON o2.id = g.order_id"
                                " WHERE g.user = ?1 AND g.list_key < ?2 ORDER BY g.list_key DESC LIMIT 50)) p CROSS JOIN orders o ON o.rowid = p.r"
                                " ORDER BY o.list_key DESC LIMIT 50"
                              : "SELECT body FROM orders WHERE list_key < ?2 ORDER BY list_key DESC LIMIT 50")
        , status_(store().files.anchor,
                  viewer.member ? "SELECT o.body FROM ("
                                  " SELECT r FROM (SELECT o2.rowid AS r FROM orders o2 WHERE o2.creator = ?1 AND EXISTS (SELECT 1 FROM statuses s"
                                  " WHERE s.status = ?2 AND s.list_key = o2.list_key AND s.order_id = o2.id) ORDER BY o2.list_key DESC LIMIT 50)"
                                  " UNION SELECT r FROM (SELECT o3.rowid AS r FROM grants g CROSS JOIN orders o3 ON o3.id = g.order_id WHERE g.user = ?1"
                                  " AND EXISTS (SELECT 1 FROM statuses s WHERE s.status = ?2 AND s.list_key = g.list_key AND s.order_id = g.order_id)"
                                  " ORDER BY g.list_key DESC LIMIT 50)) p CROSS JOIN orders o ON o.rowid = p.r ORDER BY o.list_key DESC LIMIT 50"
                                : "SELECT o.body FROM statuses s CROSS JOIN orders o ON o.id = s.order_id WHERE s.status = ?2"
                                  " ORDER BY s.list_key DESC LIMIT 50")
        , viewer_(viewer)
    {
    }

    QList<Order> first() { return run(first_); }
    QList<Order> status()
    {
        status_.bind(2, features::orders::OrderListStatusFilterNames::name(kFiltered).toUtf8());
        return run(status_);
    }
    QList<Order> next(const Order &last)
    {
        next_.bind(2, OrderListKeys::listOrder(OrderJson::toFirestore(last))->toString().toUtf8());
        return run(next_);
    }

private:
    QList<Order> run(bench::Statement &st)
    {
        if (viewer_.member)
            st.bind(1, viewer_.uid.toUtf8());
        return decodeRows(st);
    }

    bench::Statement first_;
    bench::Statement next_;
    bench::Statement status_;
    Viewer viewer_;
};

// The first page of `query` beside the anchor's page `anchorPage`.
void firstPage(benchmark::State &state, const OrderListQuery &query, const std::function<QList<Order>()> &anchorPage)
{
    const Viewer &viewer = viewerOf(state);
    bench::listsInTurn<Order>(state, [&] { return tab(viewer, query)->first(); }, anchorPage, kPage, "orders", store().orders);
}

void BM_OrdersTab_FirstPage(benchmark::State &state)
{
    AnchorPages anchor(viewerOf(state));
    firstPage(state, wholeList(), [&] { return anchor.first(); });
}
BENCHMARK(BM_OrdersTab_FirstPage)->ArgName("member")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseManualTime();

void BM_OrdersTab_StatusPage(benchmark::State &state)
{
    AnchorPages anchor(viewerOf(state));
    firstPage(state, filteredOnly(), [&] { return anchor.status(); });
}
BENCHMARK(BM_OrdersTab_StatusPage)->ArgName("member")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseManualTime();

void BM_OrdersTab_NextPage(benchmark::State &state)
{
    const Viewer &viewer = viewerOf(state);
    AnchorPages anchor(viewer);
    const QList<Order> anchorFirst = anchor.first();
    {
        auto list = tab(viewer, wholeList());
        list->first();
        if (!bench::sameAs(state, list->next().mid(kPage), anchor.next(anchorFirst.last()), kPage))
            return;
    }
    bench::Pairs pairs;
    for (auto _ : state) {
        auto list = tab(viewer, wholeList());
        list->first();
        QList<Order> ours;
        QList<Order> theirs;
        state.SetIterationTime(pairs.run([&] { ours = list->next(); }, [&] { theirs = anchor.next(anchorFirst.last()); }));
        benchmark::DoNotOptimize(ours);
        benchmark::DoNotOptimize(theirs);
    }
    bench::reportPairs(state, pairs, "orders", store().orders);
}
BENCHMARK(BM_OrdersTab_NextPage)->ArgName("member")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseManualTime();

void BM_OrdersTab_Count(benchmark::State &state)
{
    const Viewer &viewer = viewerOf(state);
    bench::Statement anchor(store().files.anchor, viewer.member ? "SELECT count(*) FROM (SELECT rowid FROM orders WHERE creator = ?1"
                                                                  " UNION SELECT o.rowid FROM grants g CROSS JOIN orders o ON o.id = g.order_id WHERE g.user = ?1)"
                                                                : "SELECT count(*) FROM orders");
    const cloud::DocumentStore db = store().files.as(viewer.uid);
    bench::countsInTurn(state, *FirestoreOrderRepository::listQuery(db.collection(kOrdersPath), wholeList()), anchor, viewer.memberId(), "orders",
                        store().orders);
}
BENCHMARK(BM_OrdersTab_Count)->ArgName("member")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_OrdersTab_Memory(benchmark::State &state)
{
    for (auto _ : state) {
        const bench::ProcessMemory before = bench::ProcessMemory::now();
        std::vector<std::unique_ptr<bench::TabPages<Order>>> shown;
        for (const Viewer &viewer : {kManager, kClerk}) {
            shown.push_back(tab(viewer, wholeList()));
            shown.back()->first();
            shown.back()->next();
            const cloud::DocumentStore db = store().files.as(viewer.uid);
            benchmark::DoNotOptimize(await(FirestoreOrderRepository::listQuery(db.collection(kOrdersPath), wholeList())->count()));
        }
        const bench::ProcessMemory after = bench::ProcessMemory::now();
        bench::reportMemory(state, before, after, "orders", store().orders);
    }
}
BENCHMARK(BM_OrdersTab_Memory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    store();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
