#include "cloud/back_end_exception.h"
#include "cloud/documents/document_reference.h"
#include "cloud/documents/document_snapshot.h"
#include "cloud/documents/local_document_backend.h"
#include "cloud/functions/trigger_registry.h"
#include "cloud/storage_factory.h"
#include "features/reporting/backend/report_rollup_revenue.h"
#include "features/reporting/backend/report_rollup_triggers.h"
#include "features/reporting/domain/reporting_scoped_aggregator.h"
#include "features/reporting/services/reporting_service.h"
#include "features/reporting/domain/reporting_period_resolver.h"
#include "tests/features/reporting/report_rollup_fixture.h"
#include "tests/support/machine_zone.h"
#include "tests/support/rollups_commit_hook.h"

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace rollupfixture;
using features::reporting::ReportingPeriod;
using features::reporting::ReportingPeriodResolver;
using features::reporting::ReportingPeriodType;
using features::reporting::ReportingScopedAggregator;
using features::reporting::ReportingService;
using features::reporting::ReportRollupRevenue;
using features::reporting::ReportRollupTriggers;

namespace {

const QString kFirm = QStringLiteral("firm-a");

// The back end's rollup triggers on a temporary database: every write through `store` starts
// them, as a commit of the back end does, and `settle` waits until every run they started (the
// rebuilds included) has ended.
class ReportRollupTriggerTest : public ::testing::Test {
protected:
    void SetUp() override { open(); }

    void open(const QString &file = QStringLiteral("firm.sqlite3"))
    {
        ASSERT_TRUE(dir.isValid());
        triggers = std::make_shared<cloud::TriggerRegistry>();
        ReportRollupTriggers::registerIn(*triggers);
        // A failing run shows at once rather than after a back-off.
        triggers->setRetryPolicy(1, 1, 1);
        store.emplace(cloud::DocumentStore::openUnchecked(dir.filePath(file), triggers));
    }

    void settle() { QCoro::waitFor(triggers->waitForIdle()); }

    std::map<QString, ReportingSummary> rollups()
    {
        return storedRollups(QCoro::waitFor(store->collection(rootPath(kFirm) + QStringLiteral("/report_rollups")).get()));
    }
    cloud::DocumentSnapshot rollup(const QString &id)
    {
        return QCoro::waitFor(store->doc(rootPath(kFirm) + QStringLiteral("/report_rollups/") + id).get());
    }
    bool queueIsEmpty()
    {
        return !QCoro::waitFor(store->doc(rootPath(kFirm) + QStringLiteral("/report_rollup_queue/pending")).get()).exists();
    }
    void put(const QString &relativePath, cloud::MapValue fields)
    {
        QCoro::waitFor(store->doc(rootPath(kFirm) + QLatin1Char('/') + relativePath).set(std::move(fields)));
    }
    void putOffer(const Offer &offer) { put(QStringLiteral("offers/") + offer.id, offer.toFirestore()); }
    void putOrder(const Order &order) { put(QStringLiteral("orders/") + order.id, features::orders::OrderJson::toFirestore(order)); }

    QTemporaryDir dir;
    std::shared_ptr<cloud::TriggerRegistry> triggers;
    std::optional<cloud::DocumentStore> store;
};

TEST_F(ReportRollupTriggerTest, AScriptedFirmGivesTheHandComputedRollupsUnderAnyMachineZone)
{
    for (const char *zone : {"UTC", "America/New_York", "Asia/Tokyo"}) {
        SCOPED_TRACE(zone);
        testsupport::MachineZone machine(zone);
        store.reset();
        open(QStringLiteral("firm-") + QString::fromLatin1(zone).replace(QLatin1Char('/'), QLatin1Char('-')) + QStringLiteral(".sqlite3"));
        QCoro::waitFor(Script::make().write(*store, rootPath(kFirm)));
        settle();
        EXPECT_EQ(rollups(), expectedRollups());
        EXPECT_TRUE(queueIsEmpty());
        // A2's dollars had no rate of their own; the rollup says so.
        EXPECT_EQ(rollup(QStringLiteral("week_2025-W02")).get(QStringLiteral("ordersAtSettingsRate")), cloud::Value(1));
        EXPECT_EQ(rollup(QStringLiteral("week_2025-W03")).get(QStringLiteral("ordersAtSettingsRate")), cloud::Value(0));
        EXPECT_EQ(rollup(QStringLiteral("month_2025-02")).get(QStringLiteral("periodKey")), cloud::Value(QStringLiteral("2025-02")));
    }
}

TEST_F(ReportRollupTriggerTest, ChangesMoveFiguresBetweenPeriodsByTheirBeforeAndAfterValues)
{
    const Script script = Script::make();
    QCoro::waitFor(script.write(*store, rootPath(kFirm)));
    settle();

    // A1's "ship" is undone: W04 loses the delivery but keeps the production of "weld".
    Order a1 = script.orders[0];
    a1.productionRuns[1].completedStages.removeLast();
    putOrder(a1);
    settle();
    EXPECT_EQ(rollups().at(QStringLiteral("week_2025-W04")).productionDelivery, (features::reporting::ReportingProductionDeliveryStats{1, 10, 0, 0}));
    EXPECT_EQ(rollups().at(QStringLiteral("month_2025-01")).productionDelivery, (features::reporting::ReportingProductionDeliveryStats{1, 10, 0, 0}));

    // A2 cancelled: its order, conversion share and money leave W02 and January; O1 stays
    // converted through A1.
    Order a2 = script.orders[1];
    a2.status = OrderStatus::cancelled;
    putOrder(a2);
    settle();
    const ReportingSummary w02 = rollups().at(QStringLiteral("week_2025-W02"));
    EXPECT_EQ(w02.orders.count, 1);
    EXPECT_EQ(w02.offersConverted, 1);
    EXPECT_EQ(w02.ordersApproved, 1);
    EXPECT_EQ(w02.revenueExclVatTry, 105000.0);

    // O4 moved a week back (its date edited): W05 and February lose it, W04 and January gain it,
    // and it stays converted by A4 in its new period.
    Offer o4 = script.offers[4];
    o4.date = utc(1, 22, 9);
    putOffer(o4);
    settle();
    const std::map<QString, ReportingSummary> now = rollups();
    EXPECT_EQ(now.at(QStringLiteral("week_2025-W05")).offers.count, 0);
    EXPECT_EQ(now.at(QStringLiteral("week_2025-W05")).offersConverted, 0);
    EXPECT_EQ(now.at(QStringLiteral("month_2025-02")).offers.count, 0);
    EXPECT_EQ(now.at(QStringLiteral("week_2025-W04")).offers.count, 1);
    EXPECT_EQ(now.at(QStringLiteral("week_2025-W04")).offersConverted, 1);
    EXPECT_EQ(now.at(QStringLiteral("month_2025-01")).offers.count, 4);
    EXPECT_EQ(now.at(QStringLiteral("month_2025-01")).offersConverted, 2);
    EXPECT_TRUE(queueIsEmpty());
}

// A removal starts the triggers as every other write does, and a new dollar rate in the firm's
// settings reprices the dollar records filed without a rate of their own.
TEST_F(ReportRollupTriggerTest, RemovalsAndANewSettingsRateMoveTheFigures)
{
    QCoro::waitFor(Script::make().write(*store, rootPath(kFirm)));
    settle();

    cloud::MapValue settings;
    settings[QStringLiteral("usdRate")] = cloud::Value(45.0);
    settings[QStringLiteral("eurRate")] = cloud::Value(45.0);
    put(QStringLiteral("organization_settings/global"), settings);
    settle();
    EXPECT_EQ(rollups().at(QStringLiteral("week_2025-W02")).revenueExclVatTry, 195000.0);
    EXPECT_EQ(rollups().at(QStringLiteral("month_2025-01")).revenueExclVatTry, 195000.0);
    EXPECT_EQ(rollups().at(QStringLiteral("week_2025-W02")).revenueWithCostExclVatTry, 105000.0) << "A1 has a rate of its own";

    // O3 removed: W03 and January forget it.
    QCoro::waitFor(store->doc(rootPath(kFirm) + QStringLiteral("/offers/O3")).deleteDocument());
    settle();
    EXPECT_EQ(rollups().at(QStringLiteral("week_2025-W03")).offers.count, 0);
    EXPECT_EQ(rollups().at(QStringLiteral("month_2025-01")).offers.count, 2);

    // A2 removed: its order and its money leave W02 and January.
    QCoro::waitFor(store->doc(rootPath(kFirm) + QStringLiteral("/orders/A2")).deleteDocument());
    settle();
    const ReportingSummary w02 = rollups().at(QStringLiteral("week_2025-W02"));
    EXPECT_EQ(w02.orders.count, 1);
    EXPECT_EQ(w02.ordersApproved, 1);
    EXPECT_EQ(w02.revenueExclVatTry, 105000.0);
    EXPECT_EQ(rollups().at(QStringLiteral("month_2025-01")).revenueExclVatTry, 105000.0);
    EXPECT_TRUE(queueIsEmpty());
}

TEST_F(ReportRollupTriggerTest, ARepeatedRunAndABurstOfWritesLeaveTheSameFigures)
{
    const Script script = Script::make();
    QCoro::waitFor(script.write(*store, rootPath(kFirm)));
    settle();
    const std::map<QString, ReportingSummary> first = rollups();

    // The same write's trigger run again, as after a crash before its outbox entry went.
    const cloud::TriggerEvent again{rootPath(kFirm) + QStringLiteral("/orders/A1"),
                                    {{QStringLiteral("companyId"), kFirm}, {QStringLiteral("productId"), QStringLiteral("modular_tank")}, {QStringLiteral("id"), QStringLiteral("A1")}},
                                    std::nullopt,
                                    features::orders::OrderJson::toFirestore(script.orders[0]),
                                    QString(),
                                    QString(),
                                    *store};
    QCoro::waitFor(ReportRollupTriggers::markTouchedPeriods(again));
    QCoro::waitFor(ReportRollupTriggers::markTouchedPeriods(again));
    settle();
    EXPECT_EQ(rollups(), first);

    // Twenty rewrites of the same records back to back.
    for (int i = 0; i < 5; ++i)
        QCoro::waitFor(script.write(*store, rootPath(kFirm)));
    settle();
    EXPECT_EQ(rollups(), first);
    EXPECT_TRUE(queueIsEmpty());
}

// A back end that stops in the middle of a burst, after its marks were committed and before the
// rebuild they start ran, loses nothing: the marks are in the store, and the next start rebuilds
// them.
TEST_F(ReportRollupTriggerTest, MarksLeftByAStopBeforeTheRebuildAreRebuiltAtTheNextStart)
{
    const Script script = Script::make();
    QCoro::waitFor(script.write(*store, rootPath(kFirm)));
    QCoro::waitFor(store->doc(QStringLiteral("global_users/founder")).set({{"companyId", kFirm}, {"productId", QStringLiteral("modular_tank")}}));
    settle();
    ASSERT_EQ(rollups(), expectedRollups());

    // The burst: A2 cancelled, O3 removed, then the back end stops before rebuilding.
    triggers->unregisterTrigger(ReportRollupTriggers::kRebuildReportRollups);
    Order a2 = script.orders[1];
    a2.status = OrderStatus::cancelled;
    putOrder(a2);
    QCoro::waitFor(store->doc(rootPath(kFirm) + QStringLiteral("/offers/O3")).deleteDocument());
    settle();
    store.reset();
    triggers.reset();
    {
        cloud::DocumentStore stopped = cloud::DocumentStore::openUnchecked(dir.filePath(QStringLiteral("firm.sqlite3")));
        const cloud::DocumentSnapshot queue = QCoro::waitFor(stopped.doc(rootPath(kFirm) + QStringLiteral("/report_rollup_queue/pending")).get());
        ASSERT_TRUE(queue.get(QStringLiteral("periods")).isMap());
        const cloud::MapValue marks = queue.get(QStringLiteral("periods")).toMap();
        for (const char *period : {"week_2025-W02", "week_2025-W03", "month_2025-01"})
            EXPECT_TRUE(marks.count(QString::fromLatin1(period))) << period;
    }

    // The next start, on the same file.
    triggers = std::make_shared<cloud::TriggerRegistry>();
    ReportRollupTriggers::registerIn(*triggers);
    auto backend = std::make_shared<cloud::LocalDocumentBackend>(
        cloud::StorageFactory::documentEngine(QString::fromLatin1(cloud::StorageFactory::kEmbeddedEngine), dir.filePath(QStringLiteral("firm.sqlite3"))),
        nullptr, triggers);
    store.emplace(cloud::DocumentStore(backend));
    triggers->sweep(backend);
    settle();
    const std::map<QString, ReportingSummary> now = rollups();
    EXPECT_EQ(now.at(QStringLiteral("week_2025-W03")).offers.count, 0);
    EXPECT_EQ(now.at(QStringLiteral("week_2025-W02")).orders.count, expectedRollups().at(QStringLiteral("week_2025-W02")).orders.count - 1);
    EXPECT_TRUE(queueIsEmpty());
}

TEST_F(ReportRollupTriggerTest, AtStartMissingAndOutdatedRollupsAreRebuiltOnce)
{
    // Records written while no trigger ran, a rollup with wrong figures, one of an older
    // version, one of a period whose records are gone, and a document that names no period.
    std::optional<cloud::DocumentStore> plain;
    plain.emplace(cloud::DocumentStore::openUnchecked(dir.filePath(QStringLiteral("plain.sqlite3"))));
    QCoro::waitFor(Script::make().write(*plain, rootPath(kFirm)));
    const auto putPlain = [&](const QString &path, cloud::MapValue fields) { QCoro::waitFor(plain->doc(path).set(std::move(fields))); };
    putPlain(QStringLiteral("global_users/founder"), {{"companyId", kFirm}, {"productId", QStringLiteral("modular_tank")}});
    const QString rollups = rootPath(kFirm) + QStringLiteral("/report_rollups/");
    putPlain(rollups + QStringLiteral("week_2025-W03"), {{"offersCount", 9}, {"rollupVersion", 1}});
    putPlain(rollups + QStringLiteral("week_2025-W04"), {{"ordersProducedCount", 1}, {"ordersProducedVolumeM3", 10.0}, {"ordersDeliveredCount", 1}, {"ordersDeliveredVolumeM3", 10.0}});
    putPlain(rollups + QStringLiteral("week_2024-W10"), {{"offersCount", 3}, {"rollupVersion", 1}});
    putPlain(rollups + QStringLiteral("notes"), {{"offersCount", 3}});
    plain.reset();

    // The back end starts on that file.
    auto backend = std::make_shared<cloud::LocalDocumentBackend>(
        cloud::StorageFactory::documentEngine(QString::fromLatin1(cloud::StorageFactory::kEmbeddedEngine), dir.filePath(QStringLiteral("plain.sqlite3"))),
        nullptr, triggers);
    store.emplace(cloud::DocumentStore(backend));
    triggers->sweep(backend);
    settle();
    std::map<QString, ReportingSummary> expected = expectedRollups();
    expected[QStringLiteral("week_2024-W10")] = ReportingSummary::empty();
    expected[QStringLiteral("notes")] = ReportingSummary::fromFigures(summary({3, 0, 0, 0, 0, 0}, {}, 0, {}));
    EXPECT_EQ(this->rollups(), expected);
    EXPECT_TRUE(queueIsEmpty());

    // Once per start: sweeping the same store again rebuilds nothing.
    const cloud::Value stamped = rollup(QStringLiteral("week_2025-W02")).get(QStringLiteral("updatedAt"));
    triggers->sweep(backend);
    settle();
    EXPECT_EQ(rollup(QStringLiteral("week_2025-W02")).get(QStringLiteral("updatedAt")), stamped);
}

// Random histories of a firm (offers and their chains, orders, their records, approvals, stages,
// cancellations, removals, new settings rates), written in bursts: after each, every rollup holds
// what a full aggregation of every record gives, the money included.
TEST_F(ReportRollupTriggerTest, RollupsEqualAFullAggregationOverRandomHistories)
{
    std::mt19937 random(48);
    const auto pick = [&random](int below) { return int(random() % unsigned(below)); };
    const QDateTime from = utc(1, 1, 0);
    // Any minute of the first quarter of 2025.
    const auto anyTime = [&] { return from.addSecs(qint64(pick(90 * 24 * 60)) * 60); };

    std::map<QString, Offer> offers;
    std::map<QString, Order> orders;
    std::map<QString, FinancialRecord> records;
    ReportRollupRevenue::SettingsRates rates{40, 45};
    const auto putRates = [&] {
        cloud::MapValue settings;
        settings[QStringLiteral("usdRate")] = cloud::Value(rates.usdRate);
        settings[QStringLiteral("eurRate")] = cloud::Value(rates.eurRate);
        put(QStringLiteral("organization_settings/global"), settings);
    };
    const auto anyOffer = [&]() -> const Offer & { return std::next(offers.begin(), pick(int(offers.size())))->second; };
    const auto anyOrder = [&]() -> Order & { return std::next(orders.begin(), pick(int(orders.size())))->second; };
    // Whole lira, rates and costs: every sum is exact in any order.
    const auto newRecord = [&](const Order &order, qint64 revision) {
        const char *currencies[] = {"TL", "USD", "EUR"};
        std::optional<double> rate;
        if (pick(2) == 0)
            rate = double(30 + pick(10));
        std::optional<FinancialRecordCostSnapshot> snapshot;
        if (pick(2) == 0)
            snapshot = cost(100.0 * pick(50), 100.0 * pick(10), 100.0 * pick(10), 100.0 * pick(5));
        FinancialRecord record = scriptRecord(order, revision, anyTime(), currencies[pick(3)], 100.0 * (1 + pick(100)), rate, snapshot);
        record.quantity = 1 + pick(3);
        return record;
    };
    const auto putRecord = [&](const FinancialRecord &record) {
        records[record.id] = record;
        put(QStringLiteral("financial_records/") + record.id, record.toFirestore());
    };
    const auto remove = [&](const QString &relativePath) {
        QCoro::waitFor(store->doc(rootPath(kFirm) + QLatin1Char('/') + relativePath).deleteDocument());
    };

    // Many chains: a first offer converted only through one of its revisions is common.
    for (int i = 0; i < 80; ++i) {
        Offer offer = scriptOffer("", anyTime(), 0.5 * (1 + pick(40)), pick(4) - 1, pick(3) == 0);
        offer.id = QStringLiteral("offer-%1").arg(i);
        if (i >= 30 && pick(3) != 0) {
            offer.isRevision = true;
            offer.rootOfferId = QStringLiteral("offer-%1").arg(pick(30));
        }
        if (pick(8) == 0)
            offer.linkedOrderId = QStringLiteral("linked-%1").arg(i);
        offers[offer.id] = offer;
    }
    // A busy week: more offers dated in it than the firm has orders and revised offers, so its
    // rebuilds start from those links rather than from the week's offers.
    for (int i = 0; i < 250; ++i) {
        Offer offer = scriptOffer("", utc(2, 10, 0).addSecs(qint64(pick(7 * 24 * 60)) * 60), 0.5 * (1 + pick(40)), pick(4) - 1, pick(3) == 0);
        offer.id = QStringLiteral("busy-%1").arg(i, 3, 10, QLatin1Char('0'));
        if (i >= 10 && pick(6) == 0) {
            offer.isRevision = true;
            offer.rootOfferId = QStringLiteral("busy-%1").arg(pick(10), 3, 10, QLatin1Char('0'));
        }
        offers[offer.id] = offer;
    }
    for (int i = 0; i < 40; ++i) {
        const Offer &source = anyOffer();
        Order order = scriptOrder("", "", anyTime(), 0.5 * (1 + pick(40)), pick(3) == 0);
        order.id = QStringLiteral("order-%1").arg(i);
        // From a revision: named as the chain's first offer with the revision in force, or as
        // the revision itself.
        order.sourceOfferId = source.isRevision && pick(2) == 0 ? *source.rootOfferId : source.id;
        if (source.isRevision && order.sourceOfferId != source.id)
            order.activeSourceOfferId = source.id;
        order.status = pick(5) == 0 ? OrderStatus::cancelled : OrderStatus::approved;
        if (pick(2) == 0)
            order.approvedAt = stamp(anyTime());
        OrderProductionPipelineRun pass;
        for (int s = 0, stages = 3 + pick(6); s < stages; ++s)
            pass.stageSnapshot << QStringLiteral("stage-%1").arg(s);
        for (int s = 0, done = pick(int(pass.stageSnapshot.size()) + 1); s < done; ++s)
            pass.completedStages << OrderProductionStageEntry{pass.stageSnapshot[s], stamp(anyTime()), std::nullopt, std::nullopt, std::nullopt};
        order.productionRuns = {pass};
        orders[order.id] = order;
    }

    // A burst marks most periods at once; each period is also rebuilt alone (its mark the only
    // one), from the records its own index names.
    const auto rebuildEachAlone = [&] {
        for (ReportingPeriodType type : {ReportingPeriodType::week, ReportingPeriodType::month}) {
            ReportingPeriod period = ReportingPeriodResolver::resolve(utc(1, 1, 0).addDays(-40), type);
            for (int step = 0; step < 30; ++step, period = ReportingPeriodResolver::next(period)) {
                cloud::MapValue marks;
                marks[ReportingPeriodResolver::rollupDocumentId(period)] = cloud::Value(qint64(1));
                cloud::MapValue queue;
                queue[QStringLiteral("periods")] = cloud::Value(marks);
                put(QStringLiteral("report_rollup_queue/pending"), queue);
                settle();
            }
        }
    };
    const auto checkAgainstFullAggregation = [&](const char *when) {
        SCOPED_TRACE(when);
        const QList<Offer> allOffers = [&] { QList<Offer> list; for (const auto &[id, offer] : offers) list << offer; return list; }();
        const QList<Order> allOrders = [&] { QList<Order> list; for (const auto &[id, order] : orders) list << order; return list; }();
        const ReportRollupRevenue::Records allRecords([&] { QList<FinancialRecord> list; for (const auto &[id, record] : records) list << record; return list; }());
        const std::map<QString, ReportingSummary> stored = rollups();
        for (ReportingPeriodType type : {ReportingPeriodType::week, ReportingPeriodType::month}) {
            ReportingPeriod period = ReportingPeriodResolver::resolve(utc(1, 1, 0).addDays(-40), type);
            for (int step = 0; step < 30; ++step, period = ReportingPeriodResolver::next(period)) {
                const ReportingSummary full = ReportRollupRevenue::withFigures(ReportingScopedAggregator::aggregate(allOffers, allOrders, period),
                                                                               ReportRollupRevenue::compute(allOrders, allRecords, period, rates));
                const auto found = stored.find(ReportingPeriodResolver::rollupDocumentId(period));
                SCOPED_TRACE(period.key.toStdString());
                if (found == stored.end()) {
                    EXPECT_FALSE(full.hasData);
                    continue;
                }
                EXPECT_EQ(found->second, full);
                EXPECT_EQ(found->second.offersConverted, full.offersConverted);
                EXPECT_EQ(found->second.revenueExclVatTry, full.revenueExclVatTry);
            }
        }
        EXPECT_TRUE(queueIsEmpty());
    };
    const auto check = [&](const char *when) {
        checkAgainstFullAggregation(when);
        rebuildEachAlone();
        checkAgainstFullAggregation(QByteArray(QByteArray(when) + " and each period rebuilt alone").constData());
    };

    putRates();
    for (const auto &[id, offer] : offers)
        putOffer(offer);
    for (const auto &[id, order] : orders) {
        putOrder(order);
        if (pick(3) != 0)
            putRecord(newRecord(order, 0));
    }
    settle();
    check("as written");

    // Waves of changes, each written as a burst: cancellations, reactivations, more stages, another
    // active offer, moved dates and approvals, new revisions of a record, removals, new rates.
    for (int wave = 0; wave < 4; ++wave) {
        for (int i = 0; i < 30 && orders.size() > 10; ++i) {
            Order &order = anyOrder();
            switch (pick(7)) {
            case 0:
                order.status = order.status == OrderStatus::cancelled ? OrderStatus::approved : OrderStatus::cancelled;
                break;
            case 1: {
                OrderProductionPipelineRun &pass = order.productionRuns[0];
                if (pass.completedStages.size() < pass.stageSnapshot.size())
                    pass.completedStages << OrderProductionStageEntry{pass.stageSnapshot[pass.completedStages.size()], stamp(anyTime()), std::nullopt,
                                                                      std::nullopt, std::nullopt};
                break;
            }
            case 2:
                order.activeSourceOfferId = anyOffer().id;
                break;
            case 3:
                // Approved again elsewhere: the order's first approval moves between periods.
                order.approvedAt = pick(4) == 0 ? std::nullopt : std::optional<cloud::Timestamp>(stamp(anyTime()));
                break;
            case 4: {
                // A record's approval moved, or a new revision put in force.
                const FinancialRecord *first = records.count(FinancialRecord::documentId(order.id, 0)) ? &records.at(FinancialRecord::documentId(order.id, 0)) : nullptr;
                if (first && pick(2) == 0) {
                    FinancialRecord moved = *first;
                    moved.approvedAt = stamp(anyTime());
                    putRecord(moved);
                } else {
                    const qint64 revision = first ? order.activeRevisionNumber + 1 : 0;
                    order.activeRevisionNumber = revision;
                    putRecord(newRecord(order, revision));
                }
                break;
            }
            case 5:
                if (!order.productionRuns[0].completedStages.isEmpty())
                    order.productionRuns[0].completedStages.removeLast();
                break;
            default: {
                // Gone, with its records; the ids are not used again.
                const QString id = order.id;
                for (auto it = records.begin(); it != records.end();) {
                    if (it->second.orderId == id) {
                        remove(QStringLiteral("financial_records/") + it->first);
                        it = records.erase(it);
                    } else {
                        ++it;
                    }
                }
                remove(QStringLiteral("orders/") + id);
                orders.erase(id);
                continue;
            }
            }
            putOrder(order);
            Offer offer = anyOffer();
            if (pick(6) == 0 && offers.size() > 20) {
                remove(QStringLiteral("offers/") + offer.id);
                offers.erase(offer.id);
            } else {
                offer.date = anyTime();
                offers[offer.id] = offer;
                putOffer(offer);
            }
        }
        if (wave % 2 == 1) {
            rates = {double(35 + pick(10)), double(40 + pick(10))};
            putRates();
        }
        settle();
        check(QStringLiteral("wave %1").arg(wave).toUtf8().constData());
    }

    // A new rate alone, every period's figures counted and kept since the last wave: those of the
    // orders priced at the settings' rate are counted again at the new one.
    rates = {rates.usdRate + 1, rates.eurRate + 2};
    putRates();
    settle();
    check("a new rate alone");
}

// Rollup id -> its stored fields but the moment of writing and the store's change sequence it
// was read at (each store counts its own).
using RollupFields = std::map<QString, cloud::MapValue>;

RollupFields rollupFieldsOf(const cloud::DocumentStore &store)
{
    RollupFields fields;
    const cloud::QuerySnapshot rollups = QCoro::waitFor(store.collection(rootPath(kFirm) + QStringLiteral("/report_rollups")).get());
    for (const cloud::DocumentSnapshot &doc : rollups.docs()) {
        cloud::MapValue data = doc.data();
        data.erase(QStringLiteral("updatedAt"));
        data.erase(QStringLiteral("sourceSequence"));
        fields[doc.id()] = std::move(data);
    }
    return fields;
}

// A back end that keeps the records it decoded between rebuilds, against one that has read
// nothing yet: after each kind of change the periods a fresh start computes hold the same.
class ReportRollupKeptRecordsTest : public ReportRollupTriggerTest {
protected:
    // What a back end starting on a copy of the firm's records computes: the copy lies elsewhere,
    // so nothing read before is known there.
    RollupFields freshRollups()
    {
        const QString file = dir.filePath(QStringLiteral("fresh-%1.sqlite3").arg(++copies));
        {
            cloud::DocumentStore copy = cloud::DocumentStore::openUnchecked(file);
            for (const char *collection : {"offers", "orders", "financial_records", "organization_settings"}) {
                const QString path = rootPath(kFirm) + QLatin1Char('/') + QString::fromLatin1(collection);
                const cloud::QuerySnapshot docs = QCoro::waitFor(store->collection(path).get());
                for (const cloud::DocumentSnapshot &doc : docs.docs())
                    QCoro::waitFor(copy.doc(path + QLatin1Char('/') + doc.id()).set(doc.data()));
            }
            QCoro::waitFor(copy.doc(QStringLiteral("global_users/founder"))
                               .set({{"companyId", kFirm}, {"productId", QStringLiteral("modular_tank")}}));
        }
        auto registry = std::make_shared<cloud::TriggerRegistry>();
        ReportRollupTriggers::registerIn(*registry);
        auto backend = std::make_shared<cloud::LocalDocumentBackend>(
            cloud::StorageFactory::documentEngine(QString::fromLatin1(cloud::StorageFactory::kEmbeddedEngine), file), nullptr, registry);
        registry->sweep(backend);
        QCoro::waitFor(registry->waitForIdle());
        return rollupFieldsOf(cloud::DocumentStore(backend));
    }

    // Every period of the fresh start as this back end keeps it.
    void expectAsFresh(const char *after)
    {
        SCOPED_TRACE(after);
        const RollupFields kept = rollupFieldsOf(*store);
        const RollupFields fresh = freshRollups();
        ASSERT_FALSE(fresh.empty());
        for (const auto &[id, fields] : fresh) {
            SCOPED_TRACE(id.toStdString());
            const auto found = kept.find(id);
            ASSERT_NE(found, kept.end());
            EXPECT_EQ(found->second, fields);
        }
    }

    int copies = 0;
};

TEST_F(ReportRollupKeptRecordsTest, AfterAChangeADeleteAndAnotherHandlesWriteTheRollupsAreAFreshStarts)
{
    const Script script = Script::make();
    QCoro::waitFor(script.write(*store, rootPath(kFirm)));
    settle();
    expectAsFresh("the script");

    // A change: A2 cancelled.
    Order a2 = script.orders[1];
    a2.status = OrderStatus::cancelled;
    putOrder(a2);
    settle();
    expectAsFresh("a change");

    // A delete starts no rebuild of its own; the next one, over the same periods, must not count
    // the order any more. A3's record goes too, and A1's record of revision 1: A1 is priced by
    // its first record again.
    QCoro::waitFor(store->doc(rootPath(kFirm) + QStringLiteral("/orders/A2")).deleteDocument());
    QCoro::waitFor(store->doc(rootPath(kFirm) + QStringLiteral("/financial_records/") + FinancialRecord::documentId(QStringLiteral("A1"), 1)).deleteDocument());
    Order a1 = script.orders[0];
    a1.productionRuns[1].completedStages.removeLast();
    putOrder(a1);
    settle();
    expectAsFresh("a delete");

    // Another handle on the same file, as another process has it, changes O1's volume and
    // writes a new order, without triggers; a later write here touches their periods.
    {
        cloud::DocumentStore other = cloud::DocumentStore::openUnchecked(dir.filePath(QStringLiteral("firm.sqlite3")));
        Offer o1 = script.offers[0];
        o1.volume = 30;
        QCoro::waitFor(other.doc(rootPath(kFirm) + QStringLiteral("/offers/O1")).set(o1.toFirestore()));
        Order a5 = scriptOrder("A5", "O2", utc(1, 8, 13), 5, true);
        QCoro::waitFor(other.doc(rootPath(kFirm) + QStringLiteral("/orders/A5")).set(features::orders::OrderJson::toFirestore(a5)));
    }
    Offer o2 = script.offers[1];
    o2.quantity = 3;
    putOffer(o2);
    settle();
    expectAsFresh("another handle's writes");
    EXPECT_EQ(rollups().at(QStringLiteral("week_2025-W02")).offers.totalVolumeM3, 2 * 30 + 3 * 5.0);
}

// The file replaced by another store at the same place (restored from a copy, say): what was kept
// of the old one counts for nothing there, though the new one's log knows fewer writes.
TEST_F(ReportRollupKeptRecordsTest, AnotherStoreAtTheSamePlaceIsReadAfresh)
{
    const Script script = Script::make();
    QCoro::waitFor(script.write(*store, rootPath(kFirm)));
    settle();
    const std::map<QString, ReportingSummary> before = rollups();

    store.reset();
    triggers.reset();
    const QString file = dir.filePath(QStringLiteral("firm.sqlite3"));
    for (const QString &part : QStringList{file, file + QStringLiteral("-wal"), file + QStringLiteral("-shm")})
        QFile::remove(part);
    open();
    // Only O1 and O2 in the new store, and one write of O2 to start a rebuild.
    putOffer(script.offers[0]);
    putOffer(script.offers[1]);
    settle();
    expectAsFresh("a new store");
    EXPECT_EQ(rollups().at(QStringLiteral("week_2025-W02")).orders.count, 0);
    EXPECT_NE(rollups().at(QStringLiteral("week_2025-W02")), before.at(QStringLiteral("week_2025-W02")));
}

// The code a task failed with, none when it ended well (QCoro::waitFor never returns from a task
// that throws).
QCoro::Task<QString> failureOf(QCoro::Task<void> task)
{
    QString code;
    try {
        co_await std::move(task);
    } catch (const cloud::BackEndException &e) {
        code = e.code();
    }
    co_return code;
}

// A rebuild whose commit is lost on every attempt ends when what beat it were new marks: each
// such write starts a run of its own, which rebuilds them. Lost to anything else, it starts again
// at once, and only a rebuild that keeps losing fails, its marks left for the run's retry. Either
// way the figures are those a fresh start gives, with the record written meanwhile, once the next
// run (or the same one) has ended.
TEST_F(ReportRollupKeptRecordsTest, ARebuildLosingItsCommitEndsToNewMarksAndOtherwiseStartsAgain)
{
    const Script script = Script::make();
    QCoro::waitFor(script.write(*store, rootPath(kFirm)));
    settle();
    const QString file = dir.filePath(QStringLiteral("firm.sqlite3"));
    const QString queue = rootPath(kFirm) + QStringLiteral("/report_rollup_queue/pending");
    // Written beside the back end, whose triggers see none of these writes.
    const std::unique_ptr<cloud::DocumentEngine> beside =
        cloud::StorageFactory::documentEngine(QString::fromLatin1(cloud::StorageFactory::kEmbeddedEngine), file);
    const auto write = [&](const QString &path, cloud::MapValue fields) {
        cloud::Mutation set;
        set.path = cloud::ResourcePath::document(path);
        set.data = std::move(fields);
        beside->commit({set}, QString(), {});
    };
    Offer o1 = script.offers[0];
    const cloud::Timestamp date = cloud::Timestamp::fromDateTime(o1.date);
    const QString week = ReportingPeriodResolver::rollupDocumentId(ReportingPeriodResolver::resolve(date, ReportingPeriodType::week));
    const QString month = ReportingPeriodResolver::rollupDocumentId(ReportingPeriodResolver::resolve(date, ReportingPeriodType::month));
    const auto marks = [&](qint64 times) {
        cloud::MapValue periods;
        periods[week] = cloud::Value(times);
        periods[month] = cloud::Value(times);
        cloud::MapValue fields;
        fields[QStringLiteral("periods")] = cloud::Value(periods);
        return fields;
    };

    // The store's five attempts of a commit are lost to each write before it.
    constexpr int kAttempts = 5;
    const struct {
        const char *what;
        bool newMarks;
        // The commits of rollups that lose; -1: every one.
        int losing;
        const char *failure;
    } cases[] = {
        {"lost to new marks", true, -1, ""},
        {"lost to a rollup written meanwhile, once", false, kAttempts, ""},
        {"lost to a rollup written meanwhile, every time", false, -1, cloud::codes::kAborted},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        o1.volume += 1;
        write(rootPath(kFirm) + QStringLiteral("/offers/O1"), o1.toFirestore());
        write(queue, marks(1));
        int commits = 0;
        cloud::DocumentStore rebuilding = cloud::DocumentStore::openUnchecked(std::make_unique<testsupport::RollupsCommitHookEngine>(
            cloud::StorageFactory::documentEngine(QString::fromLatin1(cloud::StorageFactory::kEmbeddedEngine), file), [&] {
                if (c.losing >= 0 && commits >= c.losing)
                    return;
                ++commits;
                if (c.newMarks)
                    write(queue, marks(1 + commits));
                else
                    write(rootPath(kFirm) + QStringLiteral("/report_rollups/") + week, {{QStringLiteral("interposed"), commits}});
            }));
        const QString failure = QCoro::waitFor(failureOf(ReportRollupTriggers::rebuildMarked(rebuilding, kFirm, QStringLiteral("modular_tank"))));
        EXPECT_EQ(failure, QString::fromLatin1(c.failure));
        if (c.newMarks)
            EXPECT_EQ(commits, kAttempts);
        if (c.losing < 0) {
            // The marks are where the rebuild found them or newer; the run of the new marks (or
            // the retry) on the back end's own handle.
            EXPECT_FALSE(queueIsEmpty());
            QCoro::waitFor(ReportRollupTriggers::rebuildMarked(*store, kFirm, QStringLiteral("modular_tank")));
        }
        EXPECT_TRUE(queueIsEmpty());
        expectAsFresh(c.what);
        // O1's two tanks and O2's one.
        EXPECT_EQ(rollups().at(week).offers.totalVolumeM3, 2 * o1.volume + 5.0);
    }
}

TEST(ReportRollupRevenueTest, RecordsArePricedInLiraAtTheirOwnRateOrTodaysSettingsRate)
{
    const ReportRollupRevenue::SettingsRates rates{40, 45};
    const struct {
        const char *currency;
        double price;
        qint64 quantity;
        std::optional<double> rate;
        double lira;
        bool settingsRate;
    } cases[] = {
        {"TL", 1000, 1, std::nullopt, 1000, false},
        {"TL", 1000, 3, 35.0, 3000, false},
        {"USD", 100, 2, 35.0, 7000, false},
        {"USD", 100, 1, std::nullopt, 4000, true},
        {"EUR", 100, 1, 0.0, 4500, true},
        {"eur", 100, 1, 50.0, 5000, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.currency);
        FinancialRecord record;
        record.currency = QString::fromLatin1(c.currency);
        record.priceExclVat = c.price;
        record.quantity = c.quantity;
        record.exchangeRate = c.rate;
        bool usedSettingsRate = false;
        EXPECT_DOUBLE_EQ(ReportRollupRevenue::revenueTry(record, rates, &usedSettingsRate), c.lira);
        EXPECT_EQ(usedSettingsRate, c.settingsRate);
    }
}

} // namespace
