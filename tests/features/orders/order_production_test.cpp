/*
 * Checks how an order's production progress is read and written when it may hold several runs,
 * told apart by revision number, beside its top-level stage lists. Helpers build the runs and the
 * approved orders, and the resolver then answers for the pipeline, the finished count and the next
 * stage. Writing goes through withActiveRun(), which also updates the top-level lists when the
 * run's revision is the active one. The last tests turn to the order itself: what copyWith()
 * changes, and when a cancellation counts as a rejection.
 */
#include "features/orders/domain/rules/order_production_stage_resolver.h"
#include "tests/features/orders/order_fixtures.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using namespace orderfixtures;

namespace {

using Resolver = OrderProductionStageResolver;

// The finished entries follow the first labels of stages, so done must not exceed their number or
// at() runs past the end. run(0, {}, 0) gives a run with neither labels nor entries.
OrderProductionPipelineRun run(qint64 revision, QStringList stages, qsizetype done)
{
    OrderProductionPipelineRun r{revision, stages, {}, std::nullopt};
    for (qsizetype i = 0; i < done; ++i)
        r.completedStages << entry(stages.at(i));
    return r;
}

// activeRevision need not belong to a run in the list. Passing 5 with runs 0 and 1 is how the
// fallback to the last run is reached.
Order approvedWith(QList<OrderProductionPipelineRun> runs, qint64 activeRevision)
{
    Order order = plainOrder();
    order.status = OrderStatus::approved;
    order.productionRuns = std::move(runs);
    order.activeProductionRevisionNumber = activeRevision;
    return order;
}

// The two lists share no label and differ in length, so a pipeline taken from the wrong run shows
// at once.
const QStringList kThree = {QStringLiteral("Kesim"), QStringLiteral("Kaynak"), QStringLiteral("Boya")};
const QStringList kTwo = {QStringLiteral("Düzeltme"), QStringLiteral("Test")};

TEST(OrderProductionTest, TheRunInForceDecidesEveryReading)
{
    struct Row {
        const char *name;
        Order order;
        QStringList pipeline;
        qsizetype done;
        // Empty when no stage is left, which covers a finished pipeline as well as an order that
        // has no stages.
        std::optional<QString> next;
        bool nextIsLast;
        bool fullyCompleted;
        // This and the filter part ways in one row: an approved order with nothing done yet passes
        // the filter but is not in production.
        bool inProduction;
        bool inProductionFilter;
    };
    Order topLevelOnly = plainOrder();
    topLevelOnly.status = OrderStatus::approved;
    topLevelOnly.productionStageSnapshot = kThree;
    topLevelOnly.completedProductionStages = {entry(kThree.at(0))};
    // The run holds one finished entry but no labels, so the pipeline is made from the entry's own
    // label. One of one is done, hence fully completed with no next stage.
    Order labelsFromEntries = approvedWith({run(0, {}, 0)}, 0);
    labelsFromEntries.productionRuns[0].completedStages = {entry(QStringLiteral("Eski"))};
    // Copied after the lists are filled, so it differs from topLevelOnly by status alone. Progress
    // still reads one of three with Kaynak next, but both production readings turn false.
    Order pendingWithStages = topLevelOnly;
    pendingWithStages.status = OrderStatus::pendingApproval;

    // In the first row revision 1 is active with one of two stages done, so Test is next and also
    // last. An approved order without stages has zero of zero done and must not count as fully
    // completed.
    const Row rows[] = {
        {"run of the active revision", approvedWith({run(0, kThree, 3), run(1, kTwo, 1)}, 1), kTwo, 1,
         QStringLiteral("Test"), true, false, true, true},
        {"no run of that revision: the last", approvedWith({run(0, kThree, 3), run(1, kTwo, 0)}, 5), kTwo, 0,
         QStringLiteral("Düzeltme"), false, false, false, true},
        {"older run still in force", approvedWith({run(0, kThree, 3), run(1, kTwo, 0)}, 0), kThree, 3, std::nullopt,
         false, true, false, false},
        {"no runs: the top-level lists", topLevelOnly, kThree, 1, QStringLiteral("Kaynak"), false, false, true, true},
        {"no labels: the entries' labels", labelsFromEntries, {QStringLiteral("Eski")}, 1, std::nullopt, false, true,
         false, false},
        {"approved without stages", approvedWith({}, 0), {}, 0, std::nullopt, false, false, false, false},
        {"pending with stages", pendingWithStages, kThree, 1, QStringLiteral("Kaynak"), false, false, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Resolver::pipeline(row.order), row.pipeline);
        EXPECT_EQ(Resolver::completedCount(row.order), row.done);
        EXPECT_EQ(Resolver::nextStageLabel(row.order), row.next);
        EXPECT_EQ(Resolver::isNextStageLast(row.order), row.nextIsLast);
        EXPECT_EQ(Resolver::isFullyCompleted(row.order), row.fullyCompleted);
        EXPECT_EQ(Resolver::isInProduction(row.order), row.inProduction);
        EXPECT_EQ(Resolver::matchesInProductionFilter(row.order), row.inProductionFilter);
    }
}

TEST(OrderProductionTest, LabelsComeFromTheEntryThenThePipeline)
{
    Order order = approvedWith({run(0, kThree, 1)}, 0);
    // A finished stage keeps the label stored with its entry, even where the pipeline names it
    // differently. Position 2 has no entry yet and takes its label from the pipeline.
    order.productionRuns[0].completedStages[0].stageLabel = QStringLiteral("Kesim (eski ad)");
    EXPECT_EQ(Resolver::labelAt(0, order), QStringLiteral("Kesim (eski ad)"));
    EXPECT_EQ(Resolver::labelAt(2, order), QStringLiteral("Boya"));
    // Positions past the end or below zero give an empty text instead of an error. Qt compares a
    // null and an empty string as equal, so either would pass.
    EXPECT_EQ(Resolver::labelAt(3, order), QString());
    EXPECT_EQ(Resolver::labelAt(-1, order), QString());
    EXPECT_EQ(Resolver::lastCompletedEntry(order)->stageLabel, QStringLiteral("Kesim (eski ad)"));
    EXPECT_EQ(Resolver::lastCompletedEntry(approvedWith({}, 0)), std::nullopt);
}

TEST(OrderProductionTest, WritingARunKeepsTheTopLevelListsOnTheRunInForce)
{
    // An order that never had runs gains its top-level run before the new one is written.
    Order order = plainOrder();
    order.status = OrderStatus::approved;
    order.productionStageSnapshot = kThree;
    order.completedProductionStages = {entry(kThree.at(0))};
    const OrderProductionPipelineRun advanced = run(0, kThree, 2);
    const Order written = Resolver::withActiveRun(order, advanced);
    // The top-level lists stand for revision 0, and writing revision 0 replaces that run instead
    // of adding a second, which leaves exactly one.
    EXPECT_EQ(written.productionRuns, QList<OrderProductionPipelineRun>{advanced});
    EXPECT_EQ(written.completedProductionStages, advanced.completedStages);

    // A run that is not in force is stored but leaves the mirror alone.
    const Order revised = Resolver::withActiveRun(written, run(1, kTwo, 0));
    EXPECT_EQ(revised.productionRuns.size(), 2);
    EXPECT_EQ(revised.productionStageSnapshot, kThree);

    // Once the revision's run is in force, writing it mirrors it.
    Order switched = revised;
    // Changing the number moves no list by itself: the top-level lists still show the three old
    // stages until the next withActiveRun().
    switched.activeProductionRevisionNumber = 1;
    const Order progressed = Resolver::withActiveRun(switched, run(1, kTwo, 1));
    EXPECT_EQ(progressed.productionStageSnapshot, kTwo);
    EXPECT_EQ(progressed.completedProductionStages.size(), 1);
    // The earlier revision's run stays as it was written, with its two finished stages.
    EXPECT_EQ(progressed.productionRuns.at(0), advanced);
}

TEST(OrderProductionTest, CopiesChangeOnlyWhatTheyAreToldAndFlagsWin)
{
    const Order full = fullOrder();
    EXPECT_EQ(full.copyWith({}), full);

    Order expected = full;
    expected.status = OrderStatus::cancelled;
    EXPECT_EQ(full.copyWith({.status = OrderStatus::cancelled}), expected);

    // The reason and the flag contradict each other on purpose. The flag wins and empties the
    // whole hold, including who set it and when.
    const Order released = full.copyWith({.holdReason = OrderHoldReason::other, .clearHold = true});
    EXPECT_FALSE(released.isOnHold);
    EXPECT_EQ(released.holdReason, std::nullopt);
    EXPECT_EQ(released.holdNotes, std::nullopt);
    EXPECT_EQ(released.holdSetByUserId, std::nullopt);
    EXPECT_EQ(released.holdSetAt, std::nullopt);

    // One flag empties the date together with the fields kept beside it: its keys, its sort value,
    // and who assigned it and when. The work-order number lies outside that group and must stay.
    const Order unplanned = full.copyWith({.plannedAssemblyDate = at(99), .clearPlannedAssemblyDate = true});
    EXPECT_EQ(unplanned.plannedAssemblyDate, std::nullopt);
    EXPECT_TRUE(unplanned.plannedAssemblyDateKeys.isEmpty());
    EXPECT_EQ(unplanned.plannedAssemblyDateAssignedAt, std::nullopt);
    EXPECT_EQ(unplanned.plannedAssemblyDateAssignedByUserId, std::nullopt);
    EXPECT_EQ(unplanned.assemblyPlanSortAt, std::nullopt);
    EXPECT_EQ(unplanned.workOrderNumber, full.workOrderNumber);

    // Unlike a hold, the cancellation data is cleared field by field, so a caller that reactivates
    // an order has to name the flags one by one. reactivatedAt is not named and keeps its value.
    const Order reactivated = full.copyWith({.status = OrderStatus::approved,
                                             .clearStatusBeforeCancel = true,
                                             .clearCancelledByUserId = true,
                                             .clearCancelledAt = true,
                                             .clearCancellationReason = true,
                                             .clearActiveSourceOfferId = true});
    EXPECT_EQ(reactivated.statusBeforeCancel, std::nullopt);
    EXPECT_EQ(reactivated.cancelledByUserId, std::nullopt);
    EXPECT_EQ(reactivated.cancelledAt, std::nullopt);
    EXPECT_EQ(reactivated.cancellationReason, std::nullopt);
    EXPECT_EQ(reactivated.activeSourceOfferId, std::nullopt);
    EXPECT_EQ(reactivated.reactivatedAt, full.reactivatedAt);
    EXPECT_EQ(full.copyWith({.sourceOfferExchangeRate = 40.0, .clearSourceOfferExchangeRate = true}).sourceOfferExchangeRate,
              std::nullopt);
}

TEST(OrderProductionTest, ARejectionIsACancellationWhileWaitingForApproval)
{
    Order order = plainOrder();
    order.status = OrderStatus::cancelled;
    // Both halves have the status cancelled and differ in this text alone, so it is the earlier
    // status that makes a cancellation a rejection.
    order.statusBeforeCancel = QStringLiteral("pendingApproval");
    EXPECT_TRUE(order.wasRejectedDuringApproval());
    order.statusBeforeCancel = QStringLiteral("approved");
    EXPECT_FALSE(order.wasRejectedDuringApproval());
}

} // namespace
