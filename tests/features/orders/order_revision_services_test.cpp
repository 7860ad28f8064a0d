/*
 * Pins down four parts of order revisions: what a revised tank costs to ship and assemble, how an
 * approved revision is applied to an order and undone again, which orders share one revision
 * request, and how a revision's offer draft is filled in. The services are called directly on
 * values built by the helpers here, so no store, network or signed-in user takes part. The
 * expected figures were worked out by hand from the helpers' round prices, so a change to a
 * helper's number moves the expectations of the tests that use it. The group resolver alone is
 * asynchronous, and its tasks are run to their end with QCoro::waitFor.
 */
#include "tests/features/orders/order_fixtures.h"

#include "core/models/bom_price_parameter.h"
#include "features/offers/domain/offer.h"
#include "features/orders/revisions/order_revision_controller.h"
#include "features/orders/domain/orders_errors.h"
#include "features/orders/domain/rules/order_revision_apply_service.h"
#include "features/orders/domain/rules/order_revision_group_resolver.h"
#include "features/orders/domain/rules/order_revision_revert_service.h"
#include "features/orders/revisions/order_revision_operational_cost_calculator.h"

#include <QCoroTask>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace orderfixtures;
using Calculator = OrderRevisionOperationalCostCalculator;

namespace {

// The stages that fresh runs are expected to carry. There are three of them, which also sets the
// upper limit for the done count of run().
const QStringList kStages = {QStringLiteral("Sac Kesim"), QStringLiteral("Kaynak"), QStringLiteral("Sevkiyat")};

// Each side is given as a count of whole modules followed by a count of half ones, so tankOrder(3,
// 1, 2, 0, 1, 1, 10) is 3½ × 2 × 1½. The volume is passed separately and is not derived from the
// sides; tests set it freely to choose a tier or to drop the volume's share of the cost.
Order tankOrder(qint64 a, qint64 aHalf, qint64 b, qint64 bHalf, qint64 h, qint64 hHalf, double volume)
{
    Order order = plainOrder();
    order.aFull = a;
    order.aHalf = aHalf;
    order.bFull = b;
    order.bHalf = bHalf;
    order.hFull = h;
    order.hHalf = hHalf;
    order.volume = volume;
    return order;
}

// The key is passed for both text arguments, since the tests tell the parameters apart by key
// alone.
core::BomPriceParameter price(const char *key, double value, core::PriceCurrency currency = core::PriceCurrency::tl)
{
    return core::BomPriceParameter(QString::fromLatin1(key), QString::fromLatin1(key), value, currency);
}

// Lira prices transport 100, transport_base 1,000, montage 50, montage_bonus 10; VAT 20; one
// tier of margin 25.
Calculator::Rates liraRates()
{
    Calculator::Rates rates;
    rates.priceParams = core::BomUnitPriceParameters::fromList(
        {price("transport", 100), price("transport_base", 1000), price("montage", 50), price("montage_bonus", 10)});
    rates.kdvRate = 20;
    // Both rates carry a third decimal on purpose: 40.126 has to become 40.13 and 44.004 has to
    // become 44.00, so a calculation that skips the rounding misses the expected values.
    rates.usdRate = 40.126;
    rates.eurRate = 44.004;
    rates.volumePricingTiers = {core::VolumePricingTier(QStringLiteral("t0"), 0, 25, 20)};
    return rates;
}

// An additional margin of 0 means the offer has none of its own, and the tier's margin then
// applies.
offers::Offer liraOffer(double additionalMargin = 0, bool vatFree = false, const QString &currency = QStringLiteral("TL"))
{
    offers::Offer offer;
    offer.currency = currency;
    offer.isVatFree = vatFree;
    offer.additionalMarginPercent = additionalMargin;
    return offer;
}

// The cost's parts for unit prices of 1 lira: the counts themselves.
double panels(const Order &order)
{
    // With 1 lira per panel and a base price of 0, the shipping cost in lira equals the number of
    // panels: a cost of 20 reads as 20 panels.
    Calculator::Rates rates;
    rates.priceParams = core::BomUnitPriceParameters::fromList({price("transport", 1), price("transport_base", 0)});
    return Calculator::shippingCostTl(Calculator::tankParamsFromOrder(order), rates);
}

double wallPanels(const Order &order)
{
    // The same device for assembly: 1 lira per wall panel and no bonus, so the cost is the count
    // of wall panels. The roof is not part of it, which is why a 2 × 2 × 2 tank gives 16 here and
    // 20 in panels().
    Calculator::Rates rates;
    rates.priceParams = core::BomUnitPriceParameters::fromList({price("montage", 1), price("montage_bonus", 0)});
    return Calculator::assemblyCostTl(Calculator::tankParamsFromOrder(order), rates, 0);
}

} // namespace

TEST(OrderRevisionOperationalCost, PanelCountsFollowTheTanksModulesAndLayers)
{
    struct Case {
        const char *tank;
        Order order;
        double panels;
        double wallPanels;
    };
    // The first tank has a perimeter of 8 modules, so two layers make 16 wall panels, and its 2 ×
    // 2 roof adds 4 for a total of 20. The last one ships 6 of wall and 1.5 × 1.5 = 2.25 of roof,
    // together 8.25. Its assembly count is 8 because the 4 half modules of the wall count as whole
    // pieces beside the 4 whole ones.
    const Case cases[] = {
        {"2 × 2, two layers", tankOrder(2, 0, 2, 0, 2, 0, 10), 20, 16},
        // L 3.5, W 2: perimeter 11, two layers (the top one half-height) and the roof 7.
        {"3½ × 2 × 1½", tankOrder(3, 1, 2, 0, 1, 1, 10), 29, 22},
        // Perimeter 2 × 1.5 + 2 × 1.5 = 6 whole; a single layer of whole modules plus halves.
        {"1½ × 1½ × 1", tankOrder(1, 1, 1, 1, 1, 0, 2), 8.25, 8},
    };
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(panels(c.order), c.panels) << c.tank;
        EXPECT_DOUBLE_EQ(wallPanels(c.order), c.wallPanels) << c.tank;
    }
}

TEST(OrderRevisionOperationalCost, MarginCurrencyAndVatAsTheOfferHasThem)
{
    // This tank has 20 panels and 16 wall panels, so shipping is 20 × 100 + 1,000 = 3,000, and the
    // first part of the assembly is 16 × 50 = 800.
    const Order order = tankOrder(2, 0, 2, 0, 2, 0, 10);
    // Shipping 3,000 and assembly 800 + 100 + 160: 4,060 lira before the margin.
    struct Case {
        const char *name;
        offers::Offer offer;
        double expected;
    };
    // Margin comes first and VAT after it: 4,060 × 1.25 = 5,075, then × 1.20 = 6,090. The offer's
    // own margin replaces the tier's, even when it is lower, and is not added to it. Conversion to
    // the offer's currency is the last division, and a currency other than USD or EUR leaves the
    // lira amount as it is.
    const Case cases[] = {
        {"lira, margin 25, VAT 20", liraOffer(25), 6090},
        {"lira, VAT-free", liraOffer(25, true), 5075},
        {"no margin of its own: the tier's 25", liraOffer(0, true), 5075},
        {"margin 5 beats the tier's 25", liraOffer(5, true), 4060 * 1.05},
        {"USD divides by the rate rounded to 40.13", liraOffer(25, true, QStringLiteral("USD")), 5075 / 40.13},
        {"EUR divides by the rate rounded to 44.00", liraOffer(25, true, QStringLiteral("EUR")), 5075 / 44.0},
        {"any other currency stays in lira", liraOffer(25, true, QStringLiteral("GBP")), 5075},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(Calculator::operationalCostInclVat(order, c.offer, liraRates()), c.expected, 1e-9) << c.name;
}

TEST(OrderRevisionOperationalCost, TheTierIsTheOrdersAndForeignPricesUseRoundedRates)
{
    // The second tier starts at 50 m³ with a margin of 10, against 25 for the one starting at 0,
    // so the result shows which tier was picked.
    Calculator::Rates rates = liraRates();
    rates.volumePricingTiers = {core::VolumePricingTier(QStringLiteral("small"), 0, 25, 20),
                                core::VolumePricingTier(QStringLiteral("large"), 50, 10, 20)};
    // The 60 m³ order takes the large tier's 10 %, whatever tank a configurator holds.
    const Order large = tankOrder(2, 0, 2, 0, 2, 0, 60);
    // The panels are those of the 10 m³ tank, but the volume's share rises from 100 to 600. That
    // makes 4,560 before the margin and 5,016 with the large tier's 10 %.
    EXPECT_NEAR(Calculator::operationalCostInclVat(large, liraOffer(0, true), rates), (3000 + 800 + 600 + 160) * 1.10, 1e-9);

    // A transport price kept in USD and one kept in EUR, each at its own rounded rate.
    rates.priceParams = core::BomUnitPriceParameters::fromList({price("transport", 2, core::PriceCurrency::usd),
                                                                price("transport_base", 10, core::PriceCurrency::eur),
                                                                price("montage", 0), price("montage_bonus", 0)});
    const Order order = tankOrder(2, 0, 2, 0, 2, 0, 0);
    // With both assembly prices at 0, only shipping is left: 20 panels × 2 USD × 40.13 = 1,605.20
    // and 10 EUR × 44.00 = 440, together 2,045.20 lira. The offer's margin of 100 doubles this to
    // 4,090.40, and the offer is VAT-free.
    EXPECT_NEAR(Calculator::operationalCostInclVat(order, liraOffer(100, true), rates), (20 * 2 * 40.13 + 10 * 44.0) * 2, 1e-9);
}

namespace {

// The id follows from the number alone, and the order id is the same for each revision. A test
// that mixes several orders has to overwrite both, as the group test does.
OrderRevision revisionNumbered(qint64 n, OrderRevisionStatus status = OrderRevisionStatus::approved)
{
    OrderRevision revision;
    revision.id = QStringLiteral("rev-%1").arg(n);
    revision.orderId = QStringLiteral("order-1");
    revision.revisionNumber = n;
    revision.status = status;
    return revision;
}

// The first `done` stages are marked complete, so `done` must stay between 0 and the size of
// kStages; QList::at does not accept an index past the end. Run 0 gets no start time, which
// matches the run that applying a revision creates for the work done before it.
OrderProductionPipelineRun run(qint64 n, int done = 0)
{
    OrderProductionPipelineRun r;
    r.revisionNumber = n;
    r.stageSnapshot = kStages;
    for (int i = 0; i < done; ++i)
        r.completedStages.append(entry(kStages.at(i)));
    if (n > 0)
        r.startedAt = at(n);
    return r;
}

// Two tanks for 2,000 without VAT give a unit price of 1,000. The volume is a × 2 × 3, in step
// with the fixed b and h. An empty rate stands for an offer that was written without one.
offers::Offer tankOffer(const QString &id, qint64 a, std::optional<double> rate)
{
    offers::Offer offer;
    offer.id = id;
    offer.offerNumber = id + QStringLiteral("-N");
    offer.quantity = 2;
    offer.date = QDateTime(QDate(2026, 4, 1), QTime(9, 0), Qt::UTC);
    offer.aFull = a;
    offer.bFull = 2;
    offer.hFull = 3;
    offer.volume = a * 6.0;
    offer.material = QStringLiteral("Paslanmaz");
    offer.isStainless = true;
    offer.currency = QStringLiteral("USD");
    offer.priceExclVat = 2000;
    offer.priceInclVat = 2400;
    offer.exchangeRate = rate;
    return offer;
}

} // namespace

TEST(OrderRevisionApply, AnOrderWithoutRunsGetsItsOldRunAndTheNewOneAndFollowsTheOffer)
{
    Order order = plainOrder();
    order.status = OrderStatus::approved;
    order.sourceOfferUnitIndex = 2;
    // These old values must not survive: the rate has to be cleared, since the new offer carries
    // none, and the old stage has to move into run 0 and leave the top level.
    order.sourceOfferExchangeRate = 38.5;
    order.productionStageSnapshot = {QStringLiteral("Old")};
    order.completedProductionStages = {entry(QStringLiteral("Old"))};

    const Order applied = OrderRevisionApplyService::applyApprovedRevision(order, revisionNumbered(1), tankOffer(QStringLiteral("R1"), 4, std::nullopt),
                                                                           kStages, at(77));
    ASSERT_EQ(applied.productionRuns.size(), 2);
    EXPECT_EQ(applied.productionRuns.at(0).revisionNumber, 0);
    // The stages finished before the revision are kept as history in run 0. That run has no start
    // time, because the order recorded none for it.
    EXPECT_EQ(applied.productionRuns.at(0).completedStages, order.completedProductionStages);
    EXPECT_FALSE(applied.productionRuns.at(0).startedAt);
    EXPECT_EQ(applied.productionRuns.at(1).revisionNumber, 1);
    EXPECT_EQ(applied.productionRuns.at(1).stageSnapshot, kStages);
    EXPECT_EQ(applied.productionRuns.at(1).startedAt, at(77));
    EXPECT_EQ(applied.activeRevisionNumber, 1);
    EXPECT_EQ(applied.activeProductionRevisionNumber, 1);
    EXPECT_EQ(applied.activeSourceOfferId, QStringLiteral("R1"));
    EXPECT_EQ(applied.productionStageSnapshot, kStages);
    EXPECT_TRUE(applied.completedProductionStages.isEmpty());
    // The number is the new offer's number followed by the order's unit index, here 2, which the
    // revision leaves untouched.
    EXPECT_EQ(applied.sourceOfferNumber, QStringLiteral("R1-N-2"));
    EXPECT_EQ(applied.aFull, 4);
    EXPECT_EQ(applied.hFull, 3);
    EXPECT_TRUE(applied.isStainless);
    EXPECT_EQ(applied.sourceOfferUnitPriceExclVat, 1000);
    EXPECT_EQ(applied.sourceOfferCurrency, QStringLiteral("USD"));
    EXPECT_FALSE(applied.sourceOfferExchangeRate) << "an offer without a rate leaves none";
    // What the revision does not own stays.
    EXPECT_EQ(applied.sourceOfferId, order.sourceOfferId);
    EXPECT_EQ(applied.status, OrderStatus::approved);
    EXPECT_EQ(applied.sourceOfferUnitIndex, 2);
}

TEST(OrderRevisionRevert, TheRestoredRunAndActiveNumbersAsTheRunsLeftThem)
{
    struct Case {
        const char *runs;
        QList<OrderProductionPipelineRun> before;
        qint64 active;
        QList<qint64> runsAfter;
        qint64 activeProductionAfter;
    };
    // The active revision number simply drops by one, while the active production number is that
    // of the last run left. The second case separates the two: cancelling 3 makes revision 2
    // active, but 2 has no run, so production goes back to run 1.
    const Case cases[] = {
        {"{0,1} cancelling 1", {run(0, 2), run(1)}, 1, {0}, 0},
        {"{0,1,3} cancelling 3 (2 never approved)", {run(0, 3), run(1, 1), run(3)}, 3, {0, 1}, 1},
        {"only the run of 2", {run(2)}, 2, {1}, 1},
    };
    for (const Case &c : cases) {
        Order order = plainOrder();
        order.status = OrderStatus::approved;
        order.activeRevisionNumber = c.active;
        order.activeProductionRevisionNumber = c.active;
        order.activeSourceOfferId = QStringLiteral("R%1").arg(c.active);
        order.productionRuns = c.before;
        order.productionStageSnapshot = c.before.last().stageSnapshot;
        // Marked differently from the stages inside the runs, so the check below can tell whether
        // the stages came from the restored run or were merely left as they stood.
        order.completedProductionStages = {entry(kStages.at(0), QStringLiteral("top-level"))};
        const offers::Offer baseline = tankOffer(QStringLiteral("BASE"), 5, 39.0);

        const Order reverted = OrderRevisionRevertService::revertApprovedRevision(baseline, order, revisionNumbered(c.active));
        QList<qint64> numbers;
        for (const OrderProductionPipelineRun &r : reverted.productionRuns)
            numbers.append(r.revisionNumber);
        EXPECT_EQ(numbers, c.runsAfter) << c.runs;
        EXPECT_EQ(reverted.activeRevisionNumber, c.active - 1) << c.runs;
        EXPECT_EQ(reverted.activeProductionRevisionNumber, c.activeProductionAfter) << c.runs;
        // The last run is the one production continues with, so the order's own stage list has to
        // mirror it. In the third case this run was created by the revert itself.
        const OrderProductionPipelineRun &restored = reverted.productionRuns.last();
        EXPECT_EQ(reverted.completedProductionStages, restored.completedStages) << c.runs;
        EXPECT_EQ(reverted.aFull, 5) << c.runs;
        EXPECT_EQ(reverted.sourceOfferExchangeRate, 39.0) << c.runs;
        // Back on revision 0 the order follows its first offer again.
        EXPECT_EQ(reverted.activeSourceOfferId, c.active == 1 ? std::nullopt : std::optional<QString>(QStringLiteral("BASE"))) << c.runs;
    }

    // The only run was the cancelled one's: a run n − 1 rebuilt from the top-level stages.
    Order lone = plainOrder();
    // Nothing is left once run 2 is removed, so an order without any run must not come out. The
    // new run gets number 2 − 1 = 1, takes the top-level stages so that finished work is not lost,
    // and has no start time.
    lone.activeRevisionNumber = 2;
    lone.productionRuns = {run(2)};
    lone.completedProductionStages = {entry(kStages.at(0), QStringLiteral("top-level"))};
    const Order rebuilt = OrderRevisionRevertService::revertApprovedRevision(tankOffer(QStringLiteral("B"), 2, 1.0), lone, revisionNumbered(2));
    ASSERT_EQ(rebuilt.productionRuns.size(), 1);
    EXPECT_EQ(rebuilt.productionRuns.at(0).revisionNumber, 1);
    EXPECT_EQ(rebuilt.productionRuns.at(0).completedStages, lone.completedProductionStages);
    EXPECT_FALSE(rebuilt.productionRuns.at(0).startedAt);
}

// Revisions have to be undone from the newest backwards. Undoing 2 while 3 is active would remove
// the wrong state, so the service throws and names both numbers in its message.
TEST(OrderRevisionRevert, OnlyTheActiveRevisionIsUndone)
{
    Order order = plainOrder();
    order.activeRevisionNumber = 3;
    try {
        OrderRevisionRevertService::revertApprovedRevision(tankOffer(QStringLiteral("B"), 2, 1.0), order, revisionNumbered(2));
        // Reached only if nothing was thrown; without it the test would pass when the check
        // disappears from the service.
        FAIL() << "reverted a revision that is not active";
    } catch (const OrderRevisionStateError &e) {
        EXPECT_STREQ(e.what(), "Cannot revert revision 2 while 3 is active.");
    }
}

TEST(OrderRevisionGroup, MembersComeFromTheGroupInItsOrder)
{
    // The request covers four orders: o1 is the caller's own, o2 has a pending revision in the
    // group, o3 has an approved one, and o4 has no stored revision at all.
    OrderRevision own = revisionNumbered(3, OrderRevisionStatus::pendingCustomerApproval);
    own.orderId = QStringLiteral("o1");
    own.revisionGroupId = QStringLiteral("g");
    own.groupedOrderIds = {QStringLiteral("o1"), QStringLiteral("o2"), QStringLiteral("o3"), QStringLiteral("o4")};
    own.revisionOfferId = QStringLiteral("R");
    auto member = [](const QString &orderId, qint64 n, OrderRevisionStatus status, const QString &group, const QString &offer) {
        OrderRevision r = revisionNumbered(n, status);
        // The id joins the order id and the number, so "o21" is revision 1 of o2 and "o31" is
        // revision 1 of o3.
        r.id = orderId + QString::number(n);
        r.orderId = orderId;
        r.revisionGroupId = group;
        r.revisionOfferId = offer;
        return r;
    };
    const QMap<QString, QList<OrderRevision>> stored{
        {QStringLiteral("o2"), {member(QStringLiteral("o2"), 1, OrderRevisionStatus::pendingOffer, QStringLiteral("g"), QString())}},
        // o3's pending revision belongs to another request.
        {QStringLiteral("o3"), {member(QStringLiteral("o3"), 1, OrderRevisionStatus::approved, QStringLiteral("g"), QStringLiteral("R")),
                                member(QStringLiteral("o3"), 2, OrderRevisionStatus::pendingOffer, QStringLiteral("other"), QString())}},
    };
    // The order id is a by-value parameter, so the coroutine keeps its own copy while suspended.
    // The captured table belongs to the closure instead, which therefore has to outlive the tasks
    // it starts. For an order that is not in the table, value() gives an empty list.
    OrderRevisionGroupResolver resolver([stored](QString orderId) -> QCoro::Task<QList<OrderRevision>> { co_return stored.value(orderId); });

    // The caller's revision is used as passed in, though the table has no entry for o1. From o3
    // nothing is taken: its revision in this group is already approved, and its pending one
    // belongs to group "other".
    const QList<OrderRevision> pending = QCoro::waitFor(resolver.pendingMembers(own));
    ASSERT_EQ(pending.size(), 2);
    EXPECT_EQ(pending.at(0).id, own.id);
    EXPECT_EQ(pending.at(1).id, QStringLiteral("o21"));
    const QList<OrderRevision> sharing = QCoro::waitFor(resolver.membersSharingOffer(own));
    ASSERT_EQ(sharing.size(), 1) << "own revision is not stored in this table; o3's first with offer R is";
    EXPECT_EQ(sharing.at(0).id, QStringLiteral("o31"));
    // The pending members have the numbers 3 and 1, so the result is 3. An empty list gives 1, the
    // lowest revision number, and not 0.
    EXPECT_EQ(OrderRevisionGroupResolver::maxRevisionNumber(pending), 3);
    EXPECT_EQ(OrderRevisionGroupResolver::maxRevisionNumber({}), 1);

    // A group of one order needs no look-up result: the revision itself is its only member, even
    // though the table does not contain it.
    OrderRevision single = own;
    single.groupedOrderIds = {QStringLiteral("o1")};
    EXPECT_EQ(QCoro::waitFor(resolver.pendingMembers(single)), QList<OrderRevision>{single});
}

TEST(OrderRevisionOfferDraft, TheCostTravelsOnlyWhenTheCustomerBearsOne)
{
    RevisionOfferContext context;
    context.order = plainOrder(QStringLiteral("o1"));
    context.parentOffer = tankOffer(QStringLiteral("PARENT"), 3, 38.0);
    context.rootOfferNumber = QStringLiteral("PARENT");
    context.offerRevisionNumber = 1;
    context.groupedOrderIds = {QStringLiteral("o1")};
    offers::Offer draft = tankOffer(QStringLiteral("draft"), 4, 38.0);
    draft.createdByUserId = QStringLiteral("sales-1");

    // The first two fields go into the context; the last two are what the decorated offer must
    // hold.
    struct Case {
        OrderRevisionOperationalCostBearer bearer;
        double cost;
        double onOffer;
        std::optional<QString> bearerOnOffer;
    };
    // The cost reaches the offer only when the customer pays and the amount is above 0, as with
    // 250. In the other rows, the offer shows 0 and names no bearer, so 500 borne by the
    // manufacturer does not show on what the customer receives.
    const Case cases[] = {
        {OrderRevisionOperationalCostBearer::customer, 250, 250, QStringLiteral("customer")},
        {OrderRevisionOperationalCostBearer::customer, 0, 0, std::nullopt},
        {OrderRevisionOperationalCostBearer::manufacturer, 500, 0, std::nullopt},
        {OrderRevisionOperationalCostBearer::thirdParty, 500, 0, std::nullopt},
    };
    for (const Case &c : cases) {
        context.operationalCostBearer = c.bearer;
        context.operationalCostInclVat = c.cost;
        // The draft's own id, "draft", is replaced: id and offer number both become the number the
        // context works out, while the parent and the linked order come from the context.
        const offers::Offer offer = OrderRevisionController::decorateRevisionOfferDraft(draft, context);
        EXPECT_EQ(offer.revisionOperationalCostInclVat, c.onOffer) << c.cost;
        EXPECT_EQ(offer.revisionOperationalCostBearer, c.bearerOnOffer) << c.cost;
        EXPECT_TRUE(offer.isRevision);
        EXPECT_EQ(offer.id, context.revisionOfferNumber());
        EXPECT_EQ(offer.offerNumber, context.revisionOfferNumber());
        EXPECT_EQ(offer.parentOfferId, QStringLiteral("PARENT"));
        EXPECT_EQ(offer.linkedOrderId, QStringLiteral("o1"));
    }
}
