// Reporting at the scale of a busy firm: 10,000 offers and 5,000 orders.
//
// BM_DeviceTrend_SixWeeks: the six-period trend a sales or operations user's device counts, from
//   records already read (the repositories are read once per trend, outside this figure).
// BM_RollupUpdate_OneOrderChange: the back end's work after one order's stage is entered: the
//   trigger marks the periods the change touches and the rebuild brings the firm's records up to
//   date (a running back end has decoded them once, at its start, and reads again what the
//   store's log names since), recomputes those periods and writes their rollups; timed from the
//   write to the moment no trigger run is left. "first_run_ms" is the first change's rebuild in a
//   back end that has read nothing of the firm yet, which decodes the whole firm.
#include "bench/support/await_task.h"
#include "cloud/documents/document_reference.h"
#include "cloud/documents/document_store.h"
#include "cloud/documents/write_batch.h"
#include "cloud/functions/trigger_registry.h"
#include "features/offers/domain/offer.h"
#include "features/orders/domain/financial_record.h"
#include "features/orders/domain/order_json.h"
#include "features/reporting/backend/report_rollup_triggers.h"
#include "features/reporting/domain/reporting_scoped_aggregator.h"
#include "features/reporting/services/reporting_service.h"
#include "features/reporting/domain/reporting_period_resolver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <optional>

using bench::await;
using features::offers::Offer;
using features::orders::FinancialRecord;
using features::orders::FinancialRecordCostSnapshot;
using features::orders::Order;
using features::orders::OrderJson;
using features::orders::OrderProductionPipelineRun;
using features::orders::OrderProductionStageEntry;
using features::orders::OrderStatus;
using namespace features::reporting;

namespace {

constexpr int kOffers = 10000;
constexpr int kOrders = 5000;
const QString kRoot = QStringLiteral("companies/c1/modular_tank/root");
// 2025-01-01 00:00 UTC; the records spread over a year, one offer every 52 minutes.
constexpr qint64 kStartMillis = 1735689600000LL;

QDateTime when(int i, qint64 spacingMinutes)
{
    return QDateTime::fromMSecsSinceEpoch(kStartMillis + qint64(i) * spacingMinutes * 60000, Qt::UTC);
}

Offer offer(int i)
{
    Offer o;
    o.id = QStringLiteral("offer-%1").arg(i, 5, 10, QLatin1Char('0'));
    o.offerNumber = QString::number(0x18C0000000LL + i, 16).toUpper();
    o.customerTitle = QStringLiteral("Customer %1").arg(i);
    o.city = QStringLiteral("Izmir");
    o.priceExclVat = 100000 + i;
    o.priceInclVat = (100000 + i) * 1.2;
    o.date = when(i, 52);
    o.aFull = 2 + i % 5;
    o.bFull = 2;
    o.hFull = 2;
    o.volume = 8 + i % 20;
    o.quantity = 1 + i % 3;
    o.isStainless = i % 4 == 0;
    o.material = o.isStainless ? QStringLiteral("Krom") : QStringLiteral("Galvaniz");
    if (i % 10 == 9) {
        o.isRevision = true;
        o.rootOfferId = QStringLiteral("offer-%1").arg(i - 1, 5, 10, QLatin1Char('0'));
    }
    return o;
}

// Order i comes from offer 2i, a day after it, approved two days after it; most are in production.
Order order(int i)
{
    Order o;
    o.id = QStringLiteral("order-%1").arg(i, 5, 10, QLatin1Char('0'));
    o.sourceOfferId = offer(2 * i).id;
    o.sourceOfferNumber = offer(2 * i).offerNumber;
    o.customerTitle = QStringLiteral("Customer %1").arg(i);
    o.createdAt = cloud::Timestamp::fromDateTime(when(2 * i, 52).addDays(1));
    o.approvedAt = cloud::Timestamp::fromDateTime(when(2 * i, 52).addDays(2));
    o.status = i % 20 == 0 ? OrderStatus::cancelled : OrderStatus::approved;
    o.volume = 8 + i % 20;
    o.isStainless = i % 4 == 0;
    OrderProductionPipelineRun run;
    run.stageSnapshot = {"cut", "bend", "weld", "coat", "panel", "pack", "ship", "assemble"};
    for (int s = 0; s < i % 9; ++s)
        run.completedStages << OrderProductionStageEntry{run.stageSnapshot[s], cloud::Timestamp::fromDateTime(when(2 * i, 52).addDays(3 + s)),
                                                         std::nullopt, std::nullopt, std::nullopt};
    o.productionRuns = {run};
    return o;
}

FinancialRecord record(const Order &o)
{
    FinancialRecord r;
    r.id = FinancialRecord::documentId(o.id, 0);
    r.orderId = o.id;
    r.workOrderNumber = 3000;
    r.sourceOfferId = o.sourceOfferId;
    r.currency = QStringLiteral("TL");
    r.priceExclVat = 100000;
    r.approvedAt = *o.approvedAt;
    FinancialRecordCostSnapshot cost;
    cost.materialCostTry = 50000;
    cost.totalCostTry = 50000;
    r.costSnapshot = cost;
    return r;
}

void BM_DeviceTrend_SixWeeks(benchmark::State &state)
{
    QList<Offer> offers;
    for (int i = 0; i < kOffers; ++i)
        offers << offer(i);
    QList<Order> orders;
    for (int i = 0; i < kOrders; ++i)
        orders << order(i);
    const ReportingPeriod last = ReportingPeriodResolver::resolve(when(kOffers / 2, 52), ReportingPeriodType::week);
    for (auto _ : state) {
        for (const ReportingPeriod &period : ReportingService::trendPeriods(last))
            benchmark::DoNotOptimize(ReportingScopedAggregator::aggregate(offers, orders, period));
    }
}
BENCHMARK(BM_DeviceTrend_SixWeeks)->Unit(benchmark::kMillisecond);

struct Firm {
    Firm()
    {
        const QString path = dir.filePath(QStringLiteral("firm.sqlite3"));
        {
            cloud::DocumentStore seed = cloud::DocumentStore::openUnchecked(path);
            for (int start = 0; start < kOffers; start += 500) {
                cloud::WriteBatch batch = seed.batch();
                for (int i = start; i < start + 500; ++i)
                    batch.set(seed.doc(kRoot + QStringLiteral("/offers/") + offer(i).id), offer(i).toFirestore());
                await(batch.commit());
            }
            for (int start = 0; start < kOrders; start += 250) {
                cloud::WriteBatch batch = seed.batch();
                for (int i = start; i < start + 250; ++i) {
                    const Order o = order(i);
                    batch.set(seed.doc(kRoot + QStringLiteral("/orders/") + o.id), OrderJson::toFirestore(o));
                    batch.set(seed.doc(kRoot + QStringLiteral("/financial_records/") + o.id), record(o).toFirestore());
                }
                await(batch.commit());
            }
        }
        triggers = std::make_shared<cloud::TriggerRegistry>();
        ReportRollupTriggers::registerIn(*triggers);
        store.emplace(cloud::DocumentStore::openUnchecked(path, triggers));
    }

    QTemporaryDir dir;
    std::shared_ptr<cloud::TriggerRegistry> triggers;
    std::optional<cloud::DocumentStore> store;
};

void BM_RollupUpdate_OneOrderChange(benchmark::State &state)
{
    static Firm firm;
    // An order with stages left: each round enters its next stage, or starts it over.
    Order changed = order(kOrders / 2 + 1);
    QElapsedTimer timer;
    const auto changeOnce = [&] {
        OrderProductionPipelineRun &run = changed.productionRuns[0];
        if (run.completedStages.size() == run.stageSnapshot.size())
            run.completedStages.clear();
        else
            run.completedStages << OrderProductionStageEntry{run.stageSnapshot[run.completedStages.size()],
                                                             cloud::Timestamp::fromDateTime(when(kOffers / 2, 52).addDays(run.completedStages.size())),
                                                             std::nullopt, std::nullopt, std::nullopt};
        timer.start();
        await(firm.store->doc(kRoot + QStringLiteral("/orders/") + changed.id).set(OrderJson::toFirestore(changed)));
        await(firm.triggers->waitForIdle());
        return timer.nsecsElapsed();
    };
    static const qint64 firstRun = changeOnce();
    qint64 nanos = 0;
    qint64 rounds = 0;
    for (auto _ : state) {
        nanos += changeOnce();
        ++rounds;
    }
    state.counters["backend_ms"] = double(nanos) / 1e6 / double(rounds);
    state.counters["first_run_ms"] = double(firstRun) / 1e6;
}
BENCHMARK(BM_RollupUpdate_OneOrderChange)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
