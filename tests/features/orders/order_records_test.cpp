/*
 * Checks the stored records around an order: its revisions, the financial records filed for it,
 * and the prices and numbers taken from its offer. Fixtures are written as JSON and as documents
 * and read back, which must give an equal record, and altered copies show how missing, older or
 * unknown values are read. The pricing tests follow an offer's total down to one unit's share and
 * on to the record. The tests share the application settings singleton, which is reset around each
 * of them.
 */
#include "core/utils/money_rounding.h"
#include "core/stores/app_settings.h"
#include "core/utils/firestore_json.h"
#include "core/utils/format_exception.h"
#include "features/calculator/domain/bom_calculator_service.h"
#include "features/orders/domain/order_revision.h"
#include "features/orders/domain/revision_offer_context.h"
#include "features/orders/domain/orders_errors.h"
#include "features/orders/domain/rules/accounting_bom_cost_breakdown.h"
#include "features/orders/domain/rules/financial_record_builder.h"
#include "features/orders/domain/rules/order_source_offer_pricing_snapshot.h"
#include "tests/features/orders/order_fixtures.h"
#include "tests/support/test_support.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>

using namespace orderfixtures;

namespace {

// Writes the object out as text and parses it again, so the comparison covers what really reaches
// storage. A NaN, for instance, comes back as null.
QJsonObject throughText(const QJsonObject &json)
{
    return QJsonDocument::fromJson(QJsonDocument(json).toJson(QJsonDocument::Compact)).object();
}

// Turns the top-level keys into document fields and leaves nested objects and arrays to toValue().
// This lets one altered JSON object feed both readers.
cloud::MapValue asDocument(const QJsonObject &json)
{
    cloud::MapValue document;
    for (auto it = json.begin(); it != json.end(); ++it)
        document.emplace(it.key(), core::FirestoreJson::toValue(it.value()));
    return document;
}

// Fills the optional fields, so that a key lost in writing or reading breaks the equality check.
// Approval and rejection are set together to send both groups through the round trip.
OrderRevision fullRevision()
{
    OrderRevision revision;
    revision.id = QStringLiteral("rev-1");
    revision.orderId = QStringLiteral("order-1");
    revision.revisionNumber = 2;
    revision.revisionOfferId = QStringLiteral("18CC251F400-R2");
    revision.revisionOfferNumber = QStringLiteral("18CC251F400-R2");
    revision.requestedConfiguration = OrderRevisionRequestedConfiguration::fromOrder(fullOrder());
    revision.reason = OrderRevisionReason::siteConstraint;
    revision.reasonNote = QStringLiteral("Door too narrow");
    revision.operationalCostBearer = OrderRevisionOperationalCostBearer::thirdParty;
    revision.operationalCostInclVat = 1200;
    revision.status = OrderRevisionStatus::pendingCustomerApproval;
    // The four moments differ from one another, so a date read into the wrong field is noticed.
    revision.requestedAt = at(11);
    revision.requestedByUserId = QStringLiteral("sales-1");
    revision.offerCreatedAt = at(12);
    revision.offerCreatedByUserId = QStringLiteral("sales-1");
    revision.customerApprovedAt = at(13);
    revision.customerApprovedByUserId = QStringLiteral("manager-1");
    revision.rejectedAt = at(14);
    revision.rejectedByUserId = QStringLiteral("manager-1");
    revision.rejectionReason = QStringLiteral("Too late");
    revision.revisionGroupId = QStringLiteral("group-1");
    revision.groupedOrderIds = {QStringLiteral("order-1"), QStringLiteral("order-2")};
    return revision;
}

OrderRevision plainRevision()
{
    OrderRevision revision;
    revision.id = QStringLiteral("rev-1");
    revision.orderId = QStringLiteral("order-1");
    revision.requestedConfiguration = OrderRevisionRequestedConfiguration::fromOrder(plainOrder());
    // Needed even in the plain revision, because reading a document without a request time throws.
    revision.requestedAt = at(11);
    return revision;
}

// Prices are totals for the whole quantity, not per unit: offerFor(3, 300000) stands for three
// tanks at 100000 each.
offers::Offer offerFor(qint64 quantity, double priceExclVat)
{
    offers::Offer offer;
    offer.id = QStringLiteral("18CC251F400");
    offer.offerNumber = QStringLiteral("18CC251F400");
    offer.customerTitle = QStringLiteral("Acme Su Ltd.");
    offer.currency = QStringLiteral("USD");
    offer.priceExclVat = priceExclVat;
    // A plain product that is not rounded to cents; the pricing test replaces it where the exact
    // cents count.
    offer.priceInclVat = priceExclVat * 1.2;
    offer.quantity = quantity;
    offer.aFull = 3;
    offer.bFull = 2;
    offer.hFull = 2;
    offer.exchangeRate = 38.5;
    // Set against the default of false, so a record that shows true must have copied it from the
    // offer.
    offer.isShippingExcluded = true;
    return offer;
}

// The settings are one shared instance. Resetting it before a test drops what earlier tests left,
// and resetting it afterwards keeps this test's state from the next one.
class OrderRecordsTest : public ::testing::Test {
protected:
    void SetUp() override { core::AppSettings::resetInstanceForTesting(); }
    void TearDown() override { core::AppSettings::resetInstanceForTesting(); }
};

TEST_F(OrderRecordsTest, RevisionsReadBackFromBothStoredForms)
{
    for (const OrderRevision &revision : {plainRevision(), fullRevision()}) {
        EXPECT_EQ(OrderRevision::fromJson(throughText(revision.toJson())), revision);
        EXPECT_EQ(OrderRevision::fromFirestore(revision.id, revision.toFirestore()), revision);
    }
    // Values that are not set leave no key behind, which is how the reader later tells them from
    // stored ones.
    const QJsonObject plain = plainRevision().toJson();
    EXPECT_FALSE(plain.contains(QStringLiteral("operationalCostInclVat")));
    EXPECT_FALSE(plain.contains(QStringLiteral("operationalCostBearer")));
    EXPECT_FALSE(plain.contains(QStringLiteral("groupedOrderIds")));
    // The configuration is written with 11 keys even for a plain order, so adding or dropping a
    // key there changes this number.
    EXPECT_EQ(plain.value(QStringLiteral("requestedConfiguration")).toObject().size(), 11);
}

TEST_F(OrderRecordsTest, RevisionsOfTheFirstLayoutAndUnknownValuesRead)
{
    struct Case {
        const char *name;
        QJsonObject changes; // null removes the key
        std::function<void(const OrderRevision &)> check;
    };
    // Unknown texts fall back to a fixed value instead of failing: customer for the bearer,
    // pendingOffer for the status, other for the reason. The old technical step also reads as
    // pendingOffer, and the old commercial step as pendingCustomerApproval.
    const Case cases[] = {
        {"unknown bearer", {{"operationalCostBearer", "insurer"}},
         [](const OrderRevision &r) { EXPECT_EQ(r.operationalCostBearer, OrderRevisionOperationalCostBearer::customer); }},
        {"technical step", {{"status", "pendingTechnical"}},
         [](const OrderRevision &r) { EXPECT_EQ(r.status, OrderRevisionStatus::pendingOffer); }},
        {"commercial step", {{"status", "pendingCommercial"}},
         [](const OrderRevision &r) { EXPECT_EQ(r.status, OrderRevisionStatus::pendingCustomerApproval); }},
        {"unknown status", {{"status", "lost"}},
         [](const OrderRevision &r) { EXPECT_EQ(r.status, OrderRevisionStatus::pendingOffer); }},
        {"unknown reason", {{"reason", "weather"}},
         [](const OrderRevision &r) { EXPECT_EQ(r.reason, OrderRevisionReason::other); }},
        {"older approval keys",
         {{"technicalApprovedAt", "2024-05-06T11:00:00.000+03:00"}, {"commercialApprovedByUserId", "manager-9"}},
         [](const OrderRevision &r) {
             // 11:00 at +03:00 is 08:00 UTC, the same moment that the next case writes with a Z,
             // so both must equal at().
             EXPECT_EQ(r.offerCreatedAt, at());
             EXPECT_EQ(r.customerApprovedByUserId, QStringLiteral("manager-9"));
         }},
        {"newer key wins", {{"offerCreatedAt", "2024-05-06T08:00:00.000Z"}, {"technicalApprovedAt", "2020-01-01"}},
         [](const OrderRevision &r) { EXPECT_EQ(r.offerCreatedAt, at()); }},
        {"configuration at the top level",
         {{"requestedConfiguration", QJsonValue::Null}, {"aFull", 3}, {"material", QJsonValue::Null}},
         [](const OrderRevision &r) {
             // With the nested object removed, the sizes are looked up beside the revision's own
             // keys. Of the values checked, only aFull is present; the others show what a missing
             // key reads as.
             EXPECT_EQ(r.requestedConfiguration.aFull, 3);
             EXPECT_EQ(r.requestedConfiguration.material, QString());
             EXPECT_EQ(r.requestedConfiguration.volume, 0.0);
             EXPECT_TRUE(r.requestedConfiguration.hasModuleConfiguration);
         }},
        {"grouped ids keep non-empty texts", {{"groupedOrderIds", QJsonArray{"order-1", "", 7, "order-2"}}},
         [](const OrderRevision &r) {
             // The empty text and the number 7 are skipped without an error, and the two ids left
             // keep their order.
             EXPECT_EQ(r.groupedOrderIds, (QStringList{QStringLiteral("order-1"), QStringLiteral("order-2")}));
             EXPECT_TRUE(r.isGrouped());
         }},
        {"a single grouped id", {{"groupedOrderIds", QJsonArray{"order-7"}}},
         [](const OrderRevision &r) {
             // One id does not make a group: the stored order-7 is passed over in favour of the
             // revision's own order. Writing the revision still returns the list as it was read.
             EXPECT_EQ(r.effectiveGroupedOrderIds(), QStringList{QStringLiteral("order-1")});
             EXPECT_FALSE(r.isGrouped());
             EXPECT_EQ(r.toJson().value(QStringLiteral("groupedOrderIds")).toArray().size(), 1);
         }},
        {"empty offer id", {{"revisionOfferId", ""}},
         [](const OrderRevision &r) { EXPECT_EQ(r.revisionOfferId, std::nullopt); }},
    };
    for (const Case &c : cases) {
        // Built afresh for each case, so the changes of one case do not reach the next.
        QJsonObject json = plainRevision().toJson();
        for (auto it = c.changes.begin(); it != c.changes.end(); ++it) {
            if (it.value().isNull())
                json.remove(it.key());
            else
                json.insert(it.key(), it.value());
        }
        SCOPED_TRACE(c.name);
        c.check(OrderRevision::fromJson(json));
        // The same check runs on the document form, which holds the two readers to the same
        // defaults and the same older keys.
        c.check(OrderRevision::fromFirestore(QStringLiteral("rev-1"), asDocument(json)));
    }
    cloud::MapValue withoutRequestedAt = plainRevision().toFirestore();
    withoutRequestedAt.erase(QStringLiteral("requestedAt"));
    // Caught by hand instead of with EXPECT_THROW because the message is checked too. Reaching
    // ADD_FAILURE() means that nothing was thrown.
    try {
        OrderRevision::fromFirestore(QStringLiteral("rev-1"), withoutRequestedAt);
        ADD_FAILURE() << "read a revision without its request time";
    } catch (const core::FormatException &error) {
        // A missing key is reported as the value null.
        EXPECT_EQ(error.message(), QStringLiteral("Unsupported order revision date value: null"));
    }
}

TEST_F(OrderRecordsTest, RevisionCopiesClearWhatTheirFlagsName)
{
    const OrderRevision full = fullRevision();
    // The new cost and the clearing flag are given together, and the flag wins. The cost falls
    // back to zero, while the bearer becomes empty.
    const OrderRevision costless = full.copyWith({.operationalCostInclVat = 500.0, .clearOperationalCost = true});
    EXPECT_EQ(costless.operationalCostInclVat, 0.0);
    EXPECT_EQ(costless.operationalCostBearer, std::nullopt);
    // Two flags clear two separate groups, the offer's id and number and the three rejection
    // fields. The customer's approval belongs to neither and stays.
    const OrderRevision reopened = full.copyWith({.status = OrderRevisionStatus::pendingOffer,
                                                  .clearRevisionOffer = true,
                                                  .clearRejection = true});
    EXPECT_EQ(reopened.revisionOfferId, std::nullopt);
    EXPECT_EQ(reopened.revisionOfferNumber, std::nullopt);
    EXPECT_EQ(reopened.rejectedAt, std::nullopt);
    EXPECT_EQ(reopened.rejectedByUserId, std::nullopt);
    EXPECT_EQ(reopened.rejectionReason, std::nullopt);
    EXPECT_EQ(reopened.customerApprovedAt, full.customerApprovedAt);
}

TEST_F(OrderRecordsTest, ARecordIsPricedPerUnitAndFiledUnderItsApproval)
{
    Order order = plainOrder();
    order.workOrderNumber = 3001;
    // Quantity 3 and unit 2 describe the second tank of a three-tank offer, which is where the
    // suffix -2 in the record's number comes from.
    order.sourceOfferQuantity = 3;
    order.sourceOfferUnitIndex = 2;
    const offers::Offer offer = offerFor(3, 300000);

    const core::OrganizationSettings firm = core::OrganizationSettings::defaults();
    const FinancialRecord first = FinancialRecordBuilder::fromOfferAndOrder(offer, order, 2, firm, at(), QStringLiteral("manager-1"));
    EXPECT_EQ(first.id, order.id);
    // 300000 for three units gives 100000, and 360000 with VAT gives 120000. The quantity is then
    // 1, as the record covers a single tank.
    EXPECT_EQ(first.priceExclVat, 100000);
    EXPECT_EQ(first.priceInclVat, 120000);
    EXPECT_EQ(first.quantity, 1);
    EXPECT_EQ(first.sourceOfferNumber, QStringLiteral("18CC251F400-2"));
    EXPECT_EQ(first.workOrderNumber, 3001);
    EXPECT_EQ(first.exchangeRate, 38.5);
    EXPECT_TRUE(first.isShippingExcluded);
    EXPECT_EQ(first.costSnapshot->capturedAt, at());
    // A first record carries no revision key at all, unlike the one below, which stores 2.
    EXPECT_FALSE(first.toJson().contains(QStringLiteral("revisionNumber")));

    const FinancialRecord second =
        FinancialRecordBuilder::fromOfferAndOrder(offer, order, 2, firm, at(5), QStringLiteral("manager-1"), 2, QStringLiteral("rev-2"));
    // The revision number becomes part of the id, so the new record does not replace the one filed
    // under the order's own id.
    EXPECT_EQ(second.id, QStringLiteral("order-1_rev_2"));
    EXPECT_EQ(second.toJson().value(QStringLiteral("revisionNumber")), 2);
    EXPECT_EQ(second.orderRevisionId, QStringLiteral("rev-2"));

    for (const FinancialRecord &record : {first, second}) {
        EXPECT_EQ(FinancialRecord::fromJson(throughText(record.toJson())), record);
        EXPECT_EQ(FinancialRecord::fromFirestore(record.id, record.toFirestore()), record);
    }

    // A record cannot be built without a work-order number; the builder throws instead of leaving
    // the number empty.
    order.workOrderNumber.reset();
    EXPECT_THROW(FinancialRecordBuilder::fromOfferAndOrder(offer, order, 2, firm, at(), std::nullopt),
                 FinancialRecordWithoutWorkOrderNumberException);
}

TEST_F(OrderRecordsTest, TheStoredCostLeavesTheAssemblyPremiumOut)
{
    // The five values are material 40, production labor 10, assembly labor 5, assembly premium 2
    // and shipping 3. The total is 58, not 60, because the premium of 2 is left out.
    const FinancialRecordCostSnapshot snapshot = FinancialRecordBuilder::costSnapshot({40, 10, 5, 2, 3}, at());
    EXPECT_EQ(snapshot.materialCostTry, 40);
    EXPECT_EQ(snapshot.productionLaborCostTry, 10);
    EXPECT_EQ(snapshot.assemblyLaborCostTry, 5);
    EXPECT_EQ(snapshot.shippingCostTry, 3);
    EXPECT_EQ(snapshot.totalCostTry, 58);

    // The five parts of a real tank add up to its bill of materials' total cost.
    const offers::Offer offer = offerFor(1, 1000);
    const AccountingBomCostBreakdown costs = AccountingBomCostBreakdown::fromOffer(offer);
    // The total below is worked out from these shared settings, so it depends on the reset in
    // SetUp() and on nothing changing them in between.
    const auto &settings = core::AppSettings::instance();
    const double total = calculator::BomCalculatorService(offer.toTankParameters(), settings.thicknessRules(),
                                                          settings.priceParams(), offer.thicknessSnapshot)
                             .totalCostTl(settings.usdRate());
    // The premium is counted here, unlike in the stored snapshot. The tolerance allows for
    // rounding when the same parts are added in a different order.
    EXPECT_NEAR(costs.material + costs.productionLabor + costs.assemblyLabor + costs.assemblyPremium + costs.shipping,
                total, 1e-6);
    // Without these two checks a breakdown and a total that are both zero would pass as equal.
    EXPECT_GT(costs.productionLabor, 0);
    EXPECT_GT(costs.material, 0);
}

TEST_F(OrderRecordsTest, StoredRecordsReadWithTheirDefaults)
{
    QJsonObject json =
        FinancialRecordBuilder::fromOfferAndOrder(offerFor(1, 1000), fullOrder(), 1, core::OrganizationSettings::defaults(), at(), std::nullopt).toJson();
    for (const char *key : {"quantity", "isShippingExcluded", "isAssemblyExcluded", "paymentType", "schemaVersion",
                            "costSnapshot"})
        json.remove(QLatin1String(key));
    const FinancialRecord record = FinancialRecord::fromJson(json);
    EXPECT_EQ(record.quantity, 1);
    // The offer had this set to true before its key was removed, so false can only be the reader's
    // default.
    EXPECT_FALSE(record.isShippingExcluded);
    EXPECT_FALSE(record.isAssemblyExcluded);
    EXPECT_EQ(record.paymentType, QString());
    EXPECT_EQ(record.schemaVersion, 3);
    // A cost snapshot may be absent, as the read above shows, but one that is present and not an
    // object is refused.
    json.insert(QStringLiteral("costSnapshot"), QStringLiteral("none"));
    EXPECT_THROW(FinancialRecord::fromJson(json), core::FormatException);
}

// Each unit takes its share of the offer's totals to the cent, the first units the cents an even
// split leaves, so the units always add up to the offer.
TEST_F(OrderRecordsTest, AnOrderCopiesItsUnitsShareOfTheOfferPricing)
{
    struct Row {
        qint64 quantity;
        double price;
        QList<double> shares;
    };
    // 1000 is 100000 cents: three times 33333 leaves one cent, which goes to the first unit.
    // 12345.67 is 1234567 cents: seven times 176366 leaves five, so five units get 1763.67 and two
    // get 1763.66. A quantity of 0 is treated as one unit.
    const Row rows[] = {
        {3, 300000, {100000, 100000, 100000}},
        {0, 5000, {5000}},
        {3, 1000, {333.34, 333.33, 333.33}},
        {2, 0.01, {0.01, 0}},
        {7, 12345.67, {1763.67, 1763.67, 1763.67, 1763.67, 1763.67, 1763.66, 1763.66}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.price);
        offers::Offer offer = offerFor(row.quantity, row.price);
        // 12345.67 with VAT comes to 14814.804, which is not a whole number of cents and could not
        // be split into shares that add up to it.
        offer.priceInclVat = core::MoneyRounding::toCents(row.price * 1.2);
        qint64 exclCents = 0;
        qint64 inclCents = 0;
        for (qint64 unit = 1; unit <= qint64(row.shares.size()); ++unit) {
            const OrderSourceOfferPricingSnapshot snapshot = OrderSourceOfferPricingSnapshot::forShare(offer, unit);
            // This compares doubles exactly, so the share has to be the very value that the
            // literal in the table gives.
            EXPECT_EQ(snapshot.unitPriceExclVat, row.shares.at(unit - 1)) << "unit " << unit;
            EXPECT_EQ(snapshot.currency, QStringLiteral("USD"));
            EXPECT_EQ(snapshot.exchangeRate, 38.5);
            // Summing whole cents avoids the small errors that adding values such as 333.33 would
            // collect. llround() is needed because the product may land just beside a whole
            // number, which a cast would cut down.
            exclCents += std::llround(snapshot.unitPriceExclVat * 100);
            inclCents += std::llround(snapshot.unitPriceInclVat * 100);
        }
        EXPECT_EQ(exclCents, std::llround(offer.priceExclVat * 100));
        EXPECT_EQ(inclCents, std::llround(offer.priceInclVat * 100));
    }
    // A share outside the offer's units is its nearest unit's.
    EXPECT_EQ(OrderSourceOfferPricingSnapshot::forShare(offerFor(3, 1000), 9).unitPriceExclVat, 333.33);
    // The unit is appended when the offer has more than one; a single-unit offer keeps its bare
    // number.
    EXPECT_EQ(OrderSourceOfferNumber::forUnit(QStringLiteral("A1"), 3, 2), QStringLiteral("A1-2"));
    EXPECT_EQ(OrderSourceOfferNumber::forUnit(QStringLiteral("A1"), 1, 1), QStringLiteral("A1"));
}

TEST_F(OrderRecordsTest, RevisionOffersAreNumberedByUnitOnlyWhenOneTankOfSeveralIsRevised)
{
    struct Row {
        const char *name;
        qint64 offerQuantity;
        QStringList grouped;
        qint64 quantity;
        const char *number;
    };
    // The first and the last row both revise one tank, but only the first offer has others to tell
    // it from, so it alone carries the unit. Two tanks revised together share one number without a
    // unit.
    const Row rows[] = {
        {"one of three alone", 3, {QStringLiteral("order-1")}, 1, "ROOT-2-R1"},
        {"two of three together", 3, {QStringLiteral("order-1"), QStringLiteral("order-2")}, 2, "ROOT-R1"},
        {"a one-tank offer", 1, {QStringLiteral("order-1")}, 1, "ROOT-R1"},
    };
    for (const Row &row : rows) {
        RevisionOfferContext context;
        context.order = plainOrder();
        context.order.sourceOfferQuantity = row.offerQuantity;
        // Stays 2 even for the one-tank offer, which shows that the quantity decides whether the
        // unit is written.
        context.order.sourceOfferUnitIndex = 2;
        context.rootOfferNumber = QStringLiteral("ROOT");
        // Becomes the ending -R1 of the number; the unit, where there is one, comes before it.
        context.offerRevisionNumber = 1;
        context.groupedOrderIds = row.grouped;
        // The quantity of the revision follows the number of grouped orders, not the quantity of
        // the original offer.
        EXPECT_EQ(context.revisionQuantity(), row.quantity) << row.name;
        EXPECT_EQ(context.revisionOfferNumber(), QLatin1String(row.number)) << row.name;
    }
}

} // namespace
