// The orders tab over one firm of 10,000 orders (KORVALINE_BENCH_ORDERS=100000 or 1000000; see
// bench/support/orders_tab_store.h for the firm, the data path and the plain SQLite anchor):
//
//   BM_OrdersTab_FirstPage   the list made and started until its first page of 50 is in hand
//   BM_OrdersTab_NextPage    the first page in hand (not timed), then the second page asked for
//   BM_OrdersTab_StatusPage  the first page of the cancelled orders alone (the status filter)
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

OrderListQuery cancelledOnly()
{
    return OrderListQuery{features::orders::OrderListStatusFilterSelection::only(features::orders::OrderListStatusFilter::cancelled), {}};
}

// The anchor's pages: by the key's index (the next page from a key on, a status's from its own
// index), a member's the newest of its own rows and of its grants.
class AnchorPages {
public:
    explicit AnchorPages(const Viewer &viewer)
        : first_(store().anchor,
                 viewer.member ? "SELECT o.body FROM ("
                                 " SELECT r FROM (SELECT rowid AS r FROM orders WHERE creator = ?1 ORDER BY list_key DESC LIMIT 50)"
                                 " UNION SELECT r FROM (SELECT o2.rowid AS r FROM grants g CROSS JOIN orders o2 ON o2.id = g.order_id"
                                 " WHERE g.user = ?1 ORDER BY g.list_key DESC LIMIT 50)) p CROSS JOIN orders o ON o.rowid = p.r"
                                 " ORDER BY o.list_key DESC LIMIT 50"
                               : "SELECT body FROM orders ORDER BY list_key DESC LIMIT 50")
        , next_(store().anchor,
                viewer.member ? "SELECT o.body FROM ("
                                " SELECT r FROM (SELECT rowid AS r FROM orders WHERE creator = ?1 AND list_key < ?2 ORDER BY list_key DESC LIMIT 50)"
                                " UNION SELECT r FROM (SELECT o2.rowid AS r FROM grants g CROSS JOIN orders o2 ON o2.id = g.order_id"
                                " WHERE g.user = ?1 AND g.list_key < ?2 ORDER BY g.list_key DESC LIMIT 50)) p CROSS JOIN orders o ON o.rowid = p.r"
                                " ORDER BY o.list_key DESC LIMIT 50"
                              : "SELECT body FROM orders WHERE list_key < ?2 ORDER BY list_key DESC LIMIT 50")
        , status_(store().anchor,
                  viewer.member ? "SELECT o.body FROM statuses s CROSS JOIN orders o ON o.id = s.order_id WHERE s.status = 'cancelled'"
                                  " AND (o.creator = ?1 OR EXISTS (SELECT 1 FROM grants g WHERE g.order_id = o.id AND g.user = ?1))"
                                  " ORDER BY s.list_key DESC LIMIT 50"
                                : "SELECT o.body FROM statuses s CROSS JOIN orders o ON o.id = s.order_id WHERE s.status = 'cancelled'"
                                  " ORDER BY s.list_key DESC LIMIT 50")
        , viewer_(viewer)
    {
    }

    QList<Order> first() { return run(first_); }
    QList<Order> status() { return run(status_); }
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

bool sameAs(benchmark::State &state, const QList<Order> &ours, const QList<Order> &theirs)
{
    if (ours.size() != kPage || idsOf(ours) != idsOf(theirs)) {
        state.SkipWithError("the anchor's list is not ours");
        return false;
    }
    return true;
}

void report(benchmark::State &state, const bench::Pairs &pairs)
{
    state.counters["orders"] = store().orders;
    state.counters["anchor_us"] = double(pairs.theirs) / 1000.0 / double(std::max<qint64>(pairs.count, 1));
    state.counters["vs_anchor"] = double(pairs.ours) / double(std::max<qint64>(pairs.theirs, 1));
}

// The first page of `query` against the anchor's page `anchorPage`.
template<class AnchorPage>
void firstPage(benchmark::State &state, const OrderListQuery &query, AnchorPage anchorPage)
{
    const Viewer &viewer = viewerOf(state);
    if (!sameAs(state, tab(viewer, query)->first(), anchorPage()))
        return;
    bench::Pairs pairs;
    for (auto _ : state) {
        QList<Order> ours;
        QList<Order> theirs;
        state.SetIterationTime(pairs.run([&] { ours = tab(viewer, query)->first(); }, [&] { theirs = anchorPage(); }));
        benchmark::DoNotOptimize(ours);
        benchmark::DoNotOptimize(theirs);
    }
    report(state, pairs);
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
    firstPage(state, cancelledOnly(), [&] { return anchor.status(); });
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
        if (!sameAs(state, list->next().mid(kPage), anchor.next(anchorFirst.last())))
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
    report(state, pairs);
}
BENCHMARK(BM_OrdersTab_NextPage)->ArgName("member")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseManualTime();

void BM_OrdersTab_Count(benchmark::State &state)
{
    const Viewer &viewer = viewerOf(state);
    bench::Statement anchor(store().anchor, viewer.member ? "SELECT count(*) FROM (SELECT rowid FROM orders WHERE creator = ?1"
                                                            " UNION SELECT o.rowid FROM grants g CROSS JOIN orders o ON o.id = g.order_id WHERE g.user = ?1)"
                                                          : "SELECT count(*) FROM orders");
    const auto anchorCount = [&] {
        if (viewer.member)
            anchor.bind(1, viewer.uid.toUtf8());
        anchor.step();
        const qint64 n = anchor.integer(0);
        anchor.reset();
        return n;
    };
    const cloud::DocumentStore db = store().as(viewer.uid);
    const cloud::Query counted = *FirestoreOrderRepository::listQuery(db.collection(kOrdersPath), wholeList());
    if (await(counted.count()) != anchorCount()) {
        state.SkipWithError("the anchor's count is not ours");
        return;
    }
    bench::Pairs pairs;
    for (auto _ : state) {
        qint64 ours = 0;
        qint64 theirs = 0;
        state.SetIterationTime(pairs.run([&] { ours = await(counted.count()); }, [&] { theirs = anchorCount(); }));
        benchmark::DoNotOptimize(ours);
        benchmark::DoNotOptimize(theirs);
    }
    report(state, pairs);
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
            const cloud::DocumentStore db = store().as(viewer.uid);
            benchmark::DoNotOptimize(await(FirestoreOrderRepository::listQuery(db.collection(kOrdersPath), wholeList())->count()));
        }
        const bench::ProcessMemory after = bench::ProcessMemory::now();
        state.counters["orders"] = store().orders;
        state.counters["rss_mb"] = after.residentMb;
        state.counters["anon_mb"] = after.anonymousMb;
        state.counters["file_mb"] = after.fileMb;
        state.counters["tab_rss_mb"] = after.residentMb - before.residentMb;
        state.counters["tab_anon_mb"] = after.anonymousMb - before.anonymousMb;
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
