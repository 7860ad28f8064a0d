/*
 * Feeds hand-built offers and orders to the reporting aggregators and checks which of them fall
 * into a period and what they add up to. Small builders make records with fixed UTC instants,
 * week3 resolves the period most tests share, and ReportingScopedAggregator or
 * ReportingProductionDeliveryAggregator returns the figures to compare. Offers are placed by their
 * date, orders by their creation, and production and delivery by the times at which stages were
 * entered. A period includes its start and excludes its end, which the boundary records at both
 * edges pin down.
 */
#include "features/reporting/domain/reporting_production_delivery_aggregator.h"
#include "features/reporting/domain/reporting_scoped_aggregator.h"
#include "features/reporting/domain/reporting_period_resolver.h"
#include "tests/support/machine_zone.h"

#include <gtest/gtest.h>

using namespace features;
using namespace features::reporting;
using offers::Offer;
using orders::Order;
using orders::OrderProductionPipelineRun;
using orders::OrderProductionStageEntry;
using orders::OrderStatus;

namespace {

// Built from its fields in UTC, never through the machine's zone.
QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

// Orders and stage entries hold cloud::Timestamp while offers hold QDateTime, so order times pass
// through here.
cloud::Timestamp stamp(const QDateTime &instant)
{
    return cloud::Timestamp::fromDateTime(instant);
}

// 2025-W03: 2025-01-12 21:00 UTC up to 2025-01-19 21:00 UTC.
ReportingPeriod week3()
{
    // Any instant inside the week would do; noon on Wednesday keeps well clear of both bounds.
    return ReportingPeriodResolver::resolve(utc(2025, 1, 15, 12), ReportingPeriodType::week);
}

Offer anOffer(const QString &id, const QDateTime &date, double volume = 10, qint64 quantity = 1, bool stainless = false)
{
    Offer offer;
    offer.id = id;
    offer.date = date;
    offer.volume = volume;
    offer.quantity = quantity;
    offer.isStainless = stainless;
    return offer;
}

// rootId has to be the id of the chain's first offer, since that is what ties an order placed on
// the revision back to the root.
Offer aRevision(const QString &id, const QString &rootId, const QDateTime &date)
{
    Offer offer = anOffer(id, date);
    offer.isRevision = true;
    offer.rootOfferId = rootId;
    return offer;
}

// Approved is the starting status so that the order counts; tests of other statuses overwrite it
// afterwards.
Order anOrder(const QString &id, const QString &sourceOfferId, const QDateTime &createdAt, double volume = 10, bool stainless = false)
{
    Order order;
    order.id = id;
    order.sourceOfferId = sourceOfferId;
    order.createdAt = stamp(createdAt);
    order.volume = volume;
    order.isStainless = stainless;
    order.status = OrderStatus::approved;
    return order;
}

QStringList eightStages()
{
    // The tests address stages by position: index 7, the eighth, is the one whose entry makes a
    // delivery, and the earlier ones tested make production.
    return {"cut", "bend", "weld", "coat", "panel", "pack", "ship", "assemble"};
}

// An order whose run in force has the eight stages, the first `entered.size()` of them done at
// the given instants (none: done without a time).
Order inProduction(const QString &id, const QList<std::optional<QDateTime>> &entered, double volume = 10)
{
    // Creation on 1 December 2024 lies outside week 3, so such an order can reach that week's
    // figures only through its stage entries.
    Order order = anOrder(id, QStringLiteral("offer-") + id, utc(2024, 12, 1), volume);
    OrderProductionPipelineRun run;
    run.stageSnapshot = eightStages();
    // entered may hold at most eight items, because the label is read from the snapshot at the
    // same index.
    for (qsizetype i = 0; i < entered.size(); ++i) {
        OrderProductionStageEntry stage;
        stage.stageLabel = run.stageSnapshot[i];
        if (entered[i])
            stage.enteredAt = stamp(*entered[i]);
        run.completedStages.append(stage);
    }
    order.productionRuns = {run};
    return order;
}

TEST(ReportingAggregationTest, OffersCountByDateWithinThePeriodBoundsAndTheirQuantity)
{
    const ReportingPeriod period = week3();
    const QList<Offer> offers{
        anOffer("at-start", period.start, 10, 3),                    // 30 m³
        anOffer("zero-quantity", utc(2025, 1, 14), 10, 0, true),     // 10 m³, stainless
        anOffer("negative-quantity", utc(2025, 1, 15), 10, -2),      // 10 m³
        anOffer("just-before-end", period.end.addMSecs(-1), 5, 2),   // 10 m³
        anOffer("at-end", period.end, 100),                          // next week
        anOffer("before", period.start.addMSecs(-1), 100),           // previous week
        aRevision("revision", "at-start", utc(2025, 1, 15)),         // never counted
        anOffer("invalid-date", QDateTime(), 100),                   // in no period
    };
    const ReportingSummary summary = ReportingScopedAggregator::aggregate(offers, {}, period);
    // The six numbers are count and volume in total, then for stainless, then for the rest. Volume
    // is multiplied by quantity, with zero and negative quantities taken as one: 30 + 10 + 10 + 10
    // = 60, of which 10 is stainless.
    EXPECT_EQ(summary.offers, (ReportingMaterialVolumeStats{4, 60, 1, 10, 3, 50}));
    EXPECT_EQ(summary.orders, ReportingMaterialVolumeStats::empty());
    EXPECT_TRUE(summary.hasData);
    // An instant carried in another zone is the same instant.
    const QDateTime sameAsEnd = period.end.toOffsetFromUtc(3 * 3600);
    // The end, 21:00 UTC on 19 January, reads as midnight on the 20th at +3 hours. It stays
    // outside, and one second earlier is inside.
    EXPECT_EQ(ReportingScopedAggregator::aggregate({anOffer("local", sameAsEnd)}, {}, period).offers.count, 0);
    EXPECT_EQ(ReportingScopedAggregator::aggregate({anOffer("local", sameAsEnd.addSecs(-1))}, {}, period).offers.count, 1);
}

TEST(ReportingAggregationTest, OrdersCountByCreationOneTankEachAndCancelledOnesAddNothing)
{
    const ReportingPeriod period = week3();
    Order cancelled = anOrder("cancelled", "o", utc(2025, 1, 14), 50);
    cancelled.status = OrderStatus::cancelled;
    Order pending = anOrder("pending", "o", utc(2025, 1, 16), 7, true);
    pending.status = OrderStatus::pendingApproval;
    // Unlike an offer, an order's volume is not multiplied: this one adds 7, not 28, giving 10 + 7
    // = 17 in total.
    pending.quantity = 4;
    const QList<Order> orders{anOrder("a", "o", period.start, 10), pending, cancelled, anOrder("late", "o", period.end, 99)};
    const ReportingSummary summary = ReportingScopedAggregator::aggregate({}, orders, period);
    EXPECT_EQ(summary.orders, (ReportingMaterialVolumeStats{2, 17, 1, 7, 1, 10}));
    // Revenue and costs never come from the device.
    EXPECT_EQ(summary.ordersApproved, 0);
    EXPECT_EQ(summary.revenueExclVatTry, 0.0);
    EXPECT_FALSE(summary.costBreakdown.hasCostData());
}

TEST(ReportingAggregationTest, AnOfferIsConvertedThroughItsChainOrItsLinkInThePeriodOfItsOwnDate)
{
    const ReportingPeriod period = week3();
    Offer linked = anOffer("linked", utc(2025, 1, 14));
    linked.linkedOrderId = QStringLiteral("order-elsewhere");
    Offer blankLink = anOffer("blank-link", utc(2025, 1, 14));
    // An empty link must not pass for a conversion, even though the field has been assigned.
    blankLink.linkedOrderId = QString();
    Order fromRevision = anOrder("o1", "chain-root", utc(2025, 2, 1));
    // The order names the root as its source and the revision as its active source. It is created
    // in February, outside the offer's week, to show that its own date does not matter.
    fromRevision.activeSourceOfferId = QStringLiteral("chain-rev");
    Order cancelled = anOrder("o2", "cancelled-source", utc(2025, 1, 14));
    cancelled.status = OrderStatus::cancelled;
    const QList<Offer> offers{
        anOffer("chain-root", utc(2025, 1, 13)),
        aRevision("chain-rev", "chain-root", utc(2025, 1, 27)),
        anOffer("direct", utc(2025, 1, 15)),
        linked,
        blankLink,
        anOffer("cancelled-source", utc(2025, 1, 15)),
        anOffer("not-ordered", utc(2025, 1, 15)),
        anOffer("ordered-last-week", utc(2025, 1, 8)),
    };
    // o3 is created in March yet converts an offer of week 3, while o4 is created in week 3 for an
    // offer of the week before and converts nothing there.
    const QList<Order> orders{fromRevision, anOrder("o3", "direct", utc(2025, 3, 1)), cancelled,
                              anOrder("o4", "ordered-last-week", utc(2025, 1, 15)),
                              // An order of an offer nobody here sees counts for none of these.
                              anOrder("o5", "unseen-offer", utc(2025, 1, 15))};
    const ReportingSummary summary = ReportingScopedAggregator::aggregate(offers, orders, period);
    // chain-root (through its revision), direct, linked.
    EXPECT_EQ(summary.offersConverted, 3);
    // Six of the eight offers are left: the revision is skipped and ordered-last-week is dated too
    // early.
    EXPECT_EQ(summary.offers.count, 6);
    // The week of the revision counts neither the revision nor a conversion.
    const ReportingPeriod revisionWeek = ReportingPeriodResolver::resolve(utc(2025, 1, 27, 12), ReportingPeriodType::week);
    // The revision's date and the creation of its order both fall in this week, so the zero shows
    // that neither of them places the conversion.
    EXPECT_EQ(ReportingScopedAggregator::aggregate(offers, orders, revisionWeek).offersConverted, 0);
    EXPECT_EQ(ReportingScopedAggregator::aggregate(offers, orders, revisionWeek).offers.count, 0);
    // With the order's own source only (no active revision) the root converts as well.
    Order plain = fromRevision;
    plain.activeSourceOfferId.reset();
    // Only chain-root and linked remain, because the order for direct is not passed this time. The
    // link counts without its order being in the list.
    EXPECT_EQ(ReportingScopedAggregator::aggregate(offers, {plain}, period).offersConverted, 2);
}

TEST(ReportingAggregationTest, ProductionAndDeliveryFollowTheEntryTimesOfTheRunInForce)
{
    const ReportingPeriod period = week3();
    const QDateTime in = utc(2025, 1, 15);
    const QDateTime out = utc(2025, 1, 1);
    // All eight entries start outside the period, so each case moves only the stages it is about
    // into it.
    QList<std::optional<QDateTime>> allEight(8, out);
    allEight[7] = in;
    QList<std::optional<QDateTime>> thirdAndEighth = allEight;
    thirdAndEighth[2] = in;
    const struct {
        const char *what;
        Order order;
        bool delivered, produced;
    } cases[] = {
        {"eighth entered in the period", inProduction("a", allEight), true, false},
        {"third and eighth in the period", inProduction("b", thirdAndEighth), true, true},
        {"third in the period", inProduction("c", {out, out, in}), false, true},
        {"first entered at the period's start", inProduction("d", {period.start}), false, true},
        {"first entered at the period's end", inProduction("e", {period.end}), false, false},
        {"entries without times", inProduction("f", {std::nullopt, std::nullopt, std::nullopt}), false, false},
        {"no entries", inProduction("g", {}), false, false},
    };
    QList<Order> orders;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The pair is delivered first, then produced. An eighth stage entered in the period is a
        // delivery but not production, so case a gives true and false.
        EXPECT_EQ(ReportingProductionDeliveryAggregator::contributionForOrder(c.order, period), std::make_pair(c.delivered, c.produced));
        // Orders are gathered in table order, which is what makes orders[1] below the case "b".
        orders << c.order;
    }
    // A pipeline of no stages counts nothing.
    Order noPipeline = anOrder("h", "x", utc(2024, 12, 1));
    EXPECT_EQ(ReportingProductionDeliveryAggregator::contributionForOrder(noPipeline, period), std::make_pair(false, false));

    // Cancelled orders add nothing; volumes are the order's own.
    Order cancelled = inProduction("cancelled", thirdAndEighth, 40);
    cancelled.status = OrderStatus::cancelled;
    orders << cancelled;
    // A volume different from the default 10 shows in both sums, since this order is both produced
    // and delivered.
    orders[1].volume = 12.5;
    // Production comes first: b, c and d give 12.5 + 10 + 10 = 32.5. Delivery is a and b, 10 +
    // 12.5 = 22.5. The cancelled order would have added 40 to each.
    EXPECT_EQ(ReportingProductionDeliveryAggregator::aggregate(orders, period), (ReportingProductionDeliveryStats{3, 32.5, 2, 22.5}));

    // Only the run in force counts: an older run's entries in the period do not.
    Order revised = inProduction("revised", thirdAndEighth);
    OrderProductionPipelineRun second;
    second.revisionNumber = 1;
    second.stageSnapshot = eightStages();
    revised.productionRuns.append(second);
    // The second run has no completed stages, so choosing it leaves nothing to count, although the
    // first run would give both a delivery and production.
    revised.activeProductionRevisionNumber = 1;
    EXPECT_EQ(ReportingProductionDeliveryAggregator::contributionForOrder(revised, period), std::make_pair(false, false));
}

TEST(ReportingAggregationTest, WithoutCommercialFiguresOnlyProductionAndDeliveryDecideHasData)
{
    const ReportingPeriod period = week3();
    const QList<Offer> offers{anOffer("a", utc(2025, 1, 14))};
    const QList<Order> justCreated{anOrder("o", "a", utc(2025, 1, 14))};
    // The last argument turns the commercial figures off. The offer and the order both lie in the
    // week, and the same input without that argument does have data.
    const ReportingSummary none = ReportingScopedAggregator::aggregate(offers, justCreated, period, false);
    EXPECT_EQ(none, ReportingSummary::empty());
    EXPECT_FALSE(none.hasData);
    EXPECT_TRUE(ReportingScopedAggregator::aggregate(offers, justCreated, period).hasData);

    const QList<Order> produced{inProduction("p", {utc(2025, 1, 14)})};
    const ReportingSummary ops = ReportingScopedAggregator::aggregateProductionDeliveryOnly(produced, period);
    // Leaving offers out and switching the commercial figures off must lead to the same summary,
    // so the two ways of asking cannot drift apart.
    EXPECT_EQ(ops, ReportingScopedAggregator::aggregate(offers, produced, period, false));
    EXPECT_EQ(ops.offers.count, 0);
    EXPECT_EQ(ops.offersConverted, 0);
    EXPECT_EQ(ops.productionDelivery.producedCount, 1);
    EXPECT_TRUE(ops.hasData);
}

TEST(ReportingAggregationTest, PeriodsAreTheSameUnderAnyMachineZone)
{
    // The two offers are one second apart, on either side of the week's end at 21:00 UTC, so a
    // bound shifted by the machine's zone would change the count.
    const QList<Offer> offers{anOffer("late-sunday", utc(2025, 1, 19, 20, 59, 59)), anOffer("monday", utc(2025, 1, 19, 21))};
    for (const char *zone : {"UTC", "America/New_York", "Asia/Tokyo", "Europe/Istanbul"}) {
        SCOPED_TRACE(zone);
        testsupport::MachineZone machine(zone);
        // week3 is called again inside the loop so that resolving the period, and not just
        // counting, runs under each zone.
        const ReportingSummary summary = ReportingScopedAggregator::aggregate(offers, {}, week3());
        EXPECT_EQ(summary.offers.count, 1);
    }
}

} // namespace
