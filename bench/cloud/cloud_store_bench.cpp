// Speed of the document store on this machine: single writes and reads, the common list query
// (filter, order, limit 50 over 10,000 documents) and the time from a commit to the listener's
// snapshot.
#include "bench/support/await_task.h"
#include "cloud/back_end_exception.h"
#include "cloud/documents/document_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

using namespace cloud;
using bench::await;

namespace {

// Must stay a multiple of 500: the loading loop in Store writes whole batches of 500 and does not
// cut the last one short. The latency benchmark also names the last order, order-9999, by hand.
constexpr int kCollectionSize = 10000;

// Every field follows from the index alone, so each run loads the same data. Creation times lie
// one minute apart and rise with i, which makes the highest index the newest order.
MapValue orderDocument(int i)
{
    // "approved" stands twice, so indexes with i % 4 equal to 1 or 3 get it: 5,000 of the 10,000
    // orders.
    static const char *kStatuses[] = {"pendingApproval", "approved", "cancelled", "approved"};
    return {{"id", QStringLiteral("order-%1").arg(i)},
            {"status", kStatuses[i % 4]},
            {"createdByUserId", QStringLiteral("user-%1").arg(i % 25)},
            {"visibleToUserIds", ArrayValue{QStringLiteral("user-%1").arg((i + 1) % 25), QStringLiteral("user-%1").arg((i + 7) % 25)}},
            {"createdAt", Timestamp::fromMicrosecondsSinceEpoch(1'700'000'000'000'000 + qint64(i) * 60'000'000)},
            {"customerTitle", QStringLiteral("Customer %1").arg(i)},
            {"workOrderNumber", 3000 + i},
            {"volume", 12.5 + i % 40},
            {"hold", MapValue{{"isOnHold", i % 9 == 0}, {"reason", "other"}}}};
}

// One store of 10,000 orders, made once for the whole run.
struct Store {
    Store()
        : db(DocumentStore::openUnchecked(dir.filePath(QStringLiteral("bench.db"))))
    {
        const CollectionReference orders = db.collection(QStringLiteral("companies/c1/modular_tank/root/orders"));
        // Twenty commits of 500 documents each, every one awaited before the next batch is built.
        for (int start = 0; start < kCollectionSize; start += 500) {
            WriteBatch batch = db.batch();
            for (int i = start; i < start + 500; ++i)
                batch.set(orders.doc(QStringLiteral("order-%1").arg(i)), orderDocument(i));
            await(batch.commit());
        }
    }
    // Declared before db because members are built in this order and destroyed in reverse: the
    // directory exists when the database file is opened in it, and is removed only after db is
    // gone.
    QTemporaryDir dir;
    DocumentStore db;
};

Store &store()
{
    // Built on the first call, which main makes before any benchmark runs, so the loading is not
    // part of a measured time.
    static Store s;
    return s;
}

void BM_SingleDocumentWrite(benchmark::State &state)
{
    // Kept apart from the orders, so these writes do not change the collection that the query
    // benchmarks read.
    const CollectionReference scratch = store().db.collection(QStringLiteral("companies/c1/scratch"));
    int i = 0;
    for (auto _ : state) {
        ++i;
        // Ids cycle through d0 to d99: write 1 goes to d1, write 100 to d0 and write 101 to d1
        // again. The collection therefore stops growing at 100 documents, and later writes replace
        // existing ones.
        await(scratch.doc(QStringLiteral("d%1").arg(i % 100)).set(orderDocument(i)));
    }
}
BENCHMARK(BM_SingleDocumentWrite)->Unit(benchmark::kMicrosecond);

void BM_SingleDocumentRead(benchmark::State &state)
{
    const CollectionReference orders = store().db.collection(QStringLiteral("companies/c1/modular_tank/root/orders"));
    int i = 0;
    for (auto _ : state) {
        const DocumentSnapshot snap = await(orders.doc(QStringLiteral("order-%1").arg((i++ * 7919) % kCollectionSize)).get());
        benchmark::DoNotOptimize(snap.exists());
    }
}
BENCHMARK(BM_SingleDocumentRead)->Unit(benchmark::kMicrosecond);

// The orders list of a manager: one status, newest first, first page of 50.
void BM_FilterOrderLimit50Of10000(benchmark::State &state)
{
    // Built once outside the loop, so only running it is timed. With 5,000 approved orders to
    // choose from, the limit of 50 is what ends the page.
    const Query query = store()
                            .db.collection(QStringLiteral("companies/c1/modular_tank/root/orders"))
                            .whereEqualTo(QStringLiteral("status"), "approved")
                            .orderBy(QStringLiteral("createdAt"), Query::Direction::Descending)
                            .limit(50);
    for (auto _ : state) {
        const QuerySnapshot result = await(query.get());
        if (result.size() != 50)
            state.SkipWithError("wrong page size");
    }
}
BENCHMARK(BM_FilterOrderLimit50Of10000)->Unit(benchmark::kMicrosecond);

// A rare value: few matches spread over the whole collection.
void BM_SelectiveFilterOrderLimit50Of10000(benchmark::State &state)
{
    // An order lists user-3 when i % 25 is 2 or 21, since (2 + 1) % 25 and (21 + 7) % 25 are both
    // 3. That gives 800 matches in 10,000, still more than one page.
    const Query query = store()
                            .db.collection(QStringLiteral("companies/c1/modular_tank/root/orders"))
                            .whereArrayContains(QStringLiteral("visibleToUserIds"), "user-3")
                            .orderBy(QStringLiteral("createdAt"), Query::Direction::Descending)
                            .limit(50);
    for (auto _ : state)
        benchmark::DoNotOptimize(await(query.get()).size());
}
BENCHMARK(BM_SelectiveFilterOrderLimit50Of10000)->Unit(benchmark::kMicrosecond);

// From the moment a commit has returned to the moment the listener holds the new snapshot. The
// changed order is the newest, so it is on the listened page.
void BM_CommitToListenerLatency(benchmark::State &state)
{
    const CollectionReference orders = store().db.collection(QStringLiteral("companies/c1/modular_tank/root/orders"));
    // order-9999 is on this page because 9999 % 4 is 3, an approved status, and no order has a
    // later creation time. Renaming it changes neither field, so it stays there.
    const Query query = orders.whereEqualTo(QStringLiteral("status"), "approved")
                            .orderBy(QStringLiteral("createdAt"), Query::Direction::Descending)
                            .limit(50);
    int snapshots = 0;
    bool failed = false;
    ListenerRegistration reg = query.addSnapshotListener([&](const QuerySnapshot &) { ++snapshots; },
                                                         [&](const BackEndException &e) {
                                                             failed = true;
                                                             state.SkipWithError(e.what());
                                                         });
    // The first snapshot only reports the starting state. It is waited for here so that it is not
    // taken for the answer to the first update; a listener error ends the wait too.
    while (snapshots == 0 && !failed)
        QCoreApplication::processEvents();
    static int round = 0; // every run of the benchmark must change the title again
    QElapsedTimer timer;
    for (auto _ : state) {
        // Read before the update, so a snapshot that arrives while the commit is still being
        // awaited counts as well.
        const int before = snapshots;
        await(orders.doc(QStringLiteral("order-9999")).update({{"customerTitle", QStringLiteral("Renamed %1").arg(++round)}}));
        timer.start();
        while (snapshots == before && !failed)
            QCoreApplication::processEvents();
        // Only the wait after the commit is reported, in seconds; the update itself stays out of
        // the figure. UseManualTime in the registration makes the library use this value.
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    // The callbacks hold references to snapshots, failed and state, so the listener has to go
    // before these leave scope.
    reg.remove();
}
BENCHMARK(BM_CommitToListenerLatency)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Checked before the store is loaded, so a mistyped option ends the program without that work.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    store();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
