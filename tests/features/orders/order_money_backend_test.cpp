// The money of offers and orders as the back end computes it, driven by crafted clients of every
// kind of back end: the embedded one, and a real korvaline-server on SQLite and on PostgreSQL.
// Each attack stands beside its control.

#include "tests/cloud/backend_testbed.h"
#include "tests/features/orders/order_fixtures.h"

#include "cloud/documents/document_snapshot.h"
#include "cloud/documents/query_snapshot.h"
#include "cloud/documents/set_options.h"
#include "cloud/documents/write_batch.h"
#include "core/models/organization_settings_firestore.h"
#include "core/utils/money_rounding.h"
#include "features/calculator/domain/bom_calculator_service.h"
#include "features/calculator/domain/calculator_settings.h"
#include "features/calculator/domain/thickness_rules_resolver.h"
#include "features/offers/backend/offer_price_check.h"
#include "features/offers/backend/offer_pricing_functions.h"
#include "features/offers/domain/offer.h"
#include "features/offers/utils/offer_money.h"
#include "features/orders/backend/offer_linked_order_pricing_sync_service.h"
#include "features/orders/backend/order_approval_functions.h"
#include "features/orders/backend/order_creation_functions.h"
#include "features/orders/domain/financial_record.h"
#include "features/orders/domain/order_creation.h"
#include "features/orders/domain/order_json.h"
#include "features/orders/domain/rules/order_store_fields.h"
#include "features/orders/domain/rules/order_source_offer_pricing_snapshot.h"
#include "features/orders/domain/rules/financial_record_builder.h"
#include "features/reporting/backend/report_rollup_triggers.h"
#include "features/reporting/domain/reporting_summary.h"
#include "features/reporting/services/reporting_service.h"
#include "features/reporting/domain/reporting_period_resolver.h"

#include <QDateTime>

#include <cmath>

using namespace backendtest;
using namespace orderfixtures;
using features::offers::Offer;
using features::offers::OfferPriceCheck;
using features::offers::OfferPricingFunctions;

namespace {

// joinFirm puts each member into this firm, and kRoot spells the same id inside its path by hand,
// so the two must change together. With only one changed, members would belong to another firm
// than the documents they act on.
const QString kCompany = QStringLiteral("firmA");
const QString kRoot = QStringLiteral("companies/firmA/modular_tank/root");
// The payment type labels are the link between an offer and the firm's settings:
// firmSettingsDocument() stores them and the offers send them back. Both sides take them from here
// so that they match letter for letter, Turkish capitals included.
const QString kCash = QStringLiteral("SİPARİŞTE PEŞİN OLARAK");
const QString kCard = QStringLiteral("KREDİ KARTI TEK ÇEKİM");
const QString kDenied = QStringLiteral("permission-denied");

QString path(const char *collection, const QString &id)
{
    return kRoot + QLatin1Char('/') + QString::fromLatin1(collection) + QLatin1Char('/') + id;
}

// Money sums are compared as whole cents, because adding doubles leaves binary noise that an exact
// comparison would trip over. The amount is rounded to cents first and the product rounded again,
// since a value such as 1234.57 times 100 need not come out as exactly 123457.
qint64 cents(double amount)
{
    return std::llround(core::MoneyRounding::toCents(amount) * 100.0);
}

// The firm's settings as its organisation settings document holds them: a card surcharge beside
// the cash price, its own dollar rate (so a cost the back end works out can only be the firm's),
// and its production stages.
cloud::MapValue firmSettingsDocument()
{
    cloud::ArrayValue types;
    // The two percentages set the floors apart: 0 leaves the cash price alone, 10 raises the
    // card's. The floor test relies on this gap to show which of the two the back end applied.
    types.emplace_back(cloud::MapValue{{QStringLiteral("label"), kCash}, {QStringLiteral("adjustmentPercent"), 0.0}});
    types.emplace_back(cloud::MapValue{{QStringLiteral("label"), kCard}, {QStringLiteral("adjustmentPercent"), 10.0}});
    cloud::ArrayValue stages;
    stages.emplace_back(QStringLiteral("Sac Kesim"));
    stages.emplace_back(QStringLiteral("Sevkiyat"));
    return {{QStringLiteral("paymentTypeConfigs"), cloud::Value(types)},
            {QStringLiteral("usdRate"), 41.5},
            {QStringLiteral("productionStages"), cloud::Value(stages)}};
}

// Decodes the very map that SetUp stores, through the application's own reader, so an expectation
// worked out in the test and a figure worked out by the back end start from the same settings.
core::OrganizationSettings firm()
{
    return core::OrganizationSettingsFirestore::fromFirestore(firmSettingsDocument());
}

// A galvanised tank of `a` × `b` × `h` modules, with the volume the firm's module sizes give it.
Offer tankOffer(const QString &id, const QString &creator, qint64 a = 3, qint64 b = 2, qint64 h = 2)
{
    // The payment type, its percentage and the quantity are not set here and keep the defaults of
    // Offer. Tests that need others set them on the returned copy.
    Offer o;
    o.id = id;
    o.offerNumber = id;
    o.customerTitle = QStringLiteral("Acme Su Ltd.");
    o.currency = QStringLiteral("TL");
    o.city = QStringLiteral("İzmir");
    o.contactName = QStringLiteral("Ayşe");
    o.contactPhone = QStringLiteral("+905321234567");
    o.date = QDateTime(QDate(2026, 3, 1), QTime(10, 0));
    o.aFull = a;
    o.bFull = b;
    o.hFull = h;
    o.isStainless = false;
    o.material = QStringLiteral("Galvaniz");
    o.createdByUserId = creator;
    // The scope object lives until the function returns, so the volume below is worked out while
    // the firm's module sizes are in force. The back end refuses a volume that is 0.02 off, so
    // every offer sent to "createOffer" depends on this figure agreeing with its own.
    const core::OrganizationSettings settings = firm();
    const features::calculator::CalculatorSettings::Scope scope(
        {settings.fullModuleWidth(), settings.fullModuleLength(), settings.halfModuleWidth()}, settings.eurRate());
    o.volume = features::calculator::BomCalculatorService(o.toTankParameters(), settings.thicknessRules()).volumeM3();
    return o;
}

// `o` priced at `unitTl` a tank, its totals rounded as the application rounds them.
Offer pricedAt(Offer o, double unitTl)
{
    // The totals depend on the quantity the offer has at this moment, so a test that wants several
    // units has to set the quantity before it calls pricedAt.
    const features::offers::OfferMoney::Prices prices = features::offers::OfferMoney::pricesFor(unitTl, o.quantity, 20);
    o.priceExclVat = prices.priceExclVat;
    o.priceInclVat = prices.priceInclVat;
    return o;
}

// `o` with the totals given as they stand (a manager's price need not be a multiple of its units).
Offer withTotal(Offer o, double exclVat)
{
    // The quantity is not read, so tests may set it afterwards and the total still stands:
    // 1,000.00 for three units remains 1,000.00. The VAT total is rounded to cents, as with
    // 1,000.01, whose 1,200.012 becomes 1,200.01.
    o.priceExclVat = exclVat;
    o.priceInclVat = core::MoneyRounding::toCents(exclVat * 1.2);
    return o;
}

// Copies the pricing fields alone, the adjustment percentage included, so a test can forge that
// percentage on an offer and have it travel in the request.
Offer::PricingUpdate pricingOf(const Offer &o)
{
    Offer::PricingUpdate u;
    u.currency = o.currency;
    u.priceExclVat = o.priceExclVat;
    u.priceInclVat = o.priceInclVat;
    u.paymentType = o.paymentType;
    u.paymentTypeAdjustmentPercent = o.paymentTypeAdjustmentPercent;
    return u;
}

// Each scenario writes its starting documents and reads the outcome through operatorStore(), while
// the step under test goes through a member's own client. A refusal therefore belongs to that
// member's call and not to the preparation, and a result is read from the store itself instead of
// being taken from the answer.
class OrderMoneyBackendTest : public BackendFixture {
protected:
    // A handle and not an owner: the client comes from connect() as a reference, and copying a
    // Member copies only the pointer to it.
    struct Member {
        Client *client = nullptr;
        QString uid;
    };

    void SetUp() override
    {
        // A skip or a fatal failure in the base SetUp ends only that function, so this one has to
        // look for it and return. Otherwise it would go on with a back end that never started.
        BackendFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Floors, costs and production stages are all drawn from this document, so it has to be
        // stored before a test prices or approves anything.
        storetest::succeed(operatorStore().doc(path("organization_settings", QStringLiteral("global"))).set(firmSettingsDocument()));
        // Each of the four members is given a single flag, so a call that passes or fails can be
        // traced to that one right. The root member has its standing from the flag and does not
        // hold kRootAddress.
        manager = member(QStringLiteral("manager@a.test"), {{QStringLiteral("isManager"), true}});
        quoter = member(QStringLiteral("quoter@a.test"), {{QStringLiteral("createQuotes"), true}});
        approver = member(QStringLiteral("approver@a.test"), {{QStringLiteral("approveOrders"), true}});
        root = member(QStringLiteral("root@a.test"), {{QStringLiteral("isRoot"), true}});
    }

    // The servers know the firm's root administrator by address: a member holding that address
    // without having proved it is staff.
    void configureServer(testsupport::KorvalineServerProcess &process) override
    {
        process.setVariable(QStringLiteral("KORVALINE_ROOT_ADMIN_EMAIL"), kRootAddress);
    }
    // None of the members made in SetUp uses this address. It is joined only in the test about
    // verification, so the lifted floor cannot leak into the other scenarios.
    static inline const QString kRootAddress = QStringLiteral("boss@a.test");

    // A computer signed in as a new member of firm A; in embedded mode its own process hosts the
    // back end's functions and triggers, as the application does.
    Member member(const QString &email, const cloud::MapValue &flags)
    {
        // Every member gets a client of its own, so several can be signed in at once within one
        // test and act in turn.
        Client &c = connect();
        if (!serverMode()) {
            // The functions answer the calls made through failureOf and answerOf. The two triggers
            // do the work the tests wait for with waitUntil: carrying an offer's new price into
            // its orders and records, and carrying records into the month's report.
            OfferPricingFunctions::registerIn(*c.core->functionRegistry());
            OrderCreationFunctions::registerIn(*c.core->functionRegistry());
            OrderApprovalFunctions::registerIn(*c.core->functionRegistry());
            OfferLinkedOrderPricingSyncService::registerIn(*c.core->triggerRegistry());
            features::reporting::ReportRollupTriggers::registerIn(*c.core->triggerRegistry());
        }
        const QString uid = joinFirm(c, kCompany, email, flags);
        return Member{&c, uid};
    }

    // Gives the error code of a call, or an empty string when the call went through. That is why
    // the tables below write "" as the refusal of a row that must succeed, and why other checks
    // compare with QString().
    static QString failureOf(const Member &m, const QString &name, cloud::MapValue data)
    {
        return storetest::failure(m.client->functions().callable(name).call(std::move(data)));
    }
    // For calls that have to succeed because the test needs their answer or their effect. Calls
    // that may be refused go through failureOf.
    static cloud::MapValue answerOf(const Member &m, const QString &name, cloud::MapValue data)
    {
        return storetest::value(m.client->functions().callable(name).call(std::move(data)));
    }

    // The whole offer travels in the request, with its volume, thicknesses and percentage, so a
    // test can forge any of them by changing the Offer first.
    static cloud::MapValue createData(const Offer &o) { return {{QStringLiteral("offer"), cloud::Value(o.toFirestore())}}; }
    static cloud::MapValue repriceData(const QString &id, const Offer::PricingUpdate &u)
    {
        return {{QStringLiteral("offerId"), id}, {QStringLiteral("pricing"), cloud::Value(OfferPricingFunctions::encodePricing(u))}};
    }

    // Reads with the operator's access, so the answer does not depend on what the acting member
    // may see. A document that does not exist gives nullopt, which keeps it apart from one that
    // exists with no fields.
    std::optional<cloud::MapValue> stored(const QString &fullPath)
    {
        const cloud::DocumentSnapshot doc = storetest::value(operatorStore().doc(fullPath).get());
        return doc.exists() ? std::optional<cloud::MapValue>(doc.data()) : std::nullopt;
    }
    // The value() call throws when the document is missing, so a test that expects a stored offer
    // fails at this point instead of comparing against a default one.
    Offer storedOffer(const QString &id) { return Offer::fromFirestore(id, stored(path("offers", id)).value()); }
    Order storedOrder(const QString &id) { return OrderJson::fromFirestore(id, stored(path("orders", id)).value()); }
    // Stays optional because a record exists only once its order is approved. Tests that
    // dereference the result directly do so after the approval.
    std::optional<FinancialRecord> storedRecord(const QString &id)
    {
        const std::optional<cloud::MapValue> data = stored(path("financial_records", id));
        return data ? std::optional<FinancialRecord>(FinancialRecord::fromFirestore(id, *data)) : std::nullopt;
    }

    // Writes the document directly instead of calling "createOffer", so the price and volume are
    // stored exactly as given, with no floor or volume check in between.
    void seed(const Offer &o) { storetest::succeed(operatorStore().doc(path("offers", o.id)).set(o.toFirestore())); }
    void seed(const Order &o) { storetest::succeed(operatorStore().doc(path("orders", o.id)).set(OrderJson::toFirestore(o))); }

    // Unit `unit` of `offer`, waiting for approval, made by `creator` with the unit's share.
    Order pendingOrder(const QString &id, const Offer &offer, qint64 unit, const QString &creator)
    {
        // The offer's number, quantity and totals are all read here, so the offer must be complete
        // before it is passed in. A quantity set later would leave the order with another share
        // than the back end works out.
        Order order = plainOrder(id);
        order.createdByUserId = creator;
        order.sourceOfferId = offer.id;
        order.sourceOfferNumber = OrderSourceOfferNumber::forUnit(offer.offerNumber, offer.quantity, unit);
        order.sourceOfferUnitIndex = unit;
        order.sourceOfferQuantity = offer.quantity;
        // Units count from 1 and the shares add up to the total, with the odd cent going to the
        // first. For 1,000.00 over three units, unit 1 gets 333.34 and unit 2 gets 333.33, while
        // 1,200.00 with VAT splits evenly into 400.00.
        const OrderSourceOfferPricingSnapshot share = OrderSourceOfferPricingSnapshot::forShare(offer, unit);
        order.sourceOfferCurrency = share.currency;
        order.sourceOfferUnitPriceExclVat = share.unitPriceExclVat;
        order.sourceOfferUnitPriceInclVat = share.unitPriceInclVat;
        return order;
    }

    Member manager;
    Member quoter;
    Member approver;
    Member root;
};

// The staff floor takes the payment type's adjustment from the firm's settings by its label,
// through both pricing functions: the figure the request carries is neither used nor stored.
TEST_P(OrderMoneyBackendTest, TheStaffFloorTakesThePaymentTypeFromTheFirmThroughBothFunctions)
{
    const Offer shape = tankOffer(QStringLiteral("SHAPE"), quoter.uid);
    const auto floorOf = [&](const QString &label) {
        Offer o = shape;
        o.paymentType = label;
        // The offer's own percentage plays no part.
        o.paymentTypeAdjustmentPercent = -99;
        // The floor comes from the same function the application uses, so this test does not prove
        // the floor's amount. What it proves is which percentage the back end feeds into it.
        return OfferPriceCheck::staffUnitFloorTl(o, firm());
    };
    // Rounded up to the cent, never to the nearest: a floor of 1234.561 becomes 1234.57, while the
    // nearest cent, 1234.56, would lie below the floor and turn the rows priced exactly at it into
    // refusals.
    const double cashFloor = std::ceil(floorOf(kCash) * 100) / 100;
    const double cardFloor = std::ceil(floorOf(kCard) * 100) / 100;
    // Guards the table itself. If the card's floor were not clearly above the cash floor, the row
    // that offers a card sale at the cash floor could pass or fail without saying anything about
    // the label.
    ASSERT_GT(cardFloor, cashFloor * 1.05);

    // Each refused row has an accepted one beside it. The first would pass if the sent -99 %
    // pulled the floor down; the third would pass if the sent 0 % replaced the card's 10. An
    // unknown label is held to the unadjusted floor and stored with 0, whatever was sent. In
    // refused rows storedPercent is not looked at.
    const struct {
        const char *what;
        QString label;
        double sentPercent;
        double unitTl;
        const char *refusal;
        double storedPercent;
    } rows[] = {
        {"cash sent as -99 % at 74 % of its floor", kCash, -99, cashFloor * 0.74, "failed-precondition", 0},
        {"cash sent as -99 % at its floor", kCash, -99, cashFloor, "", 0},
        {"the card's +10 % sent as 0 % at the cash floor", kCard, 0, cashFloor, "failed-precondition", 0},
        {"the card at its own floor", kCard, 10, cardFloor, "", 10},
        {"a label the firm has no payment type for", QStringLiteral("NAKİT"), -50, cashFloor, "", 0},
    };
    // Numbers the documents of each row, C1 and U1 for the first, C2 and U2 for the second, so no
    // row meets an offer left by an earlier one.
    int n = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        // Through "createOffer".
        Offer made = tankOffer(QStringLiteral("C%1").arg(++n), quoter.uid);
        made.paymentType = row.label;
        made.paymentTypeAdjustmentPercent = row.sentPercent;
        made = pricedAt(made, row.unitTl);
        EXPECT_EQ(failureOf(quoter, OfferPricingFunctions::kCreateOffer, createData(made)), QString::fromLatin1(row.refusal));
        if (!*row.refusal)
            EXPECT_EQ(storedOffer(made.id).paymentTypeAdjustmentPercent, row.storedPercent);
        else
            EXPECT_FALSE(stored(path("offers", made.id)));

        // Through "updateOfferPricing", on an offer of the quoter's stored at a fair price.
        const Offer fair = pricedAt(tankOffer(QStringLiteral("U%1").arg(n), quoter.uid), cardFloor * 1.5);
        // One and a half times the card's floor is above every price the rows send, so the stored
        // price afterwards tells a kept offer from a repriced one.
        seed(fair);
        Offer repriced = fair;
        repriced.paymentType = row.label;
        repriced.paymentTypeAdjustmentPercent = row.sentPercent;
        repriced = pricedAt(repriced, row.unitTl);
        EXPECT_EQ(failureOf(quoter, OfferPricingFunctions::kUpdateOfferPricing, repriceData(fair.id, pricingOf(repriced))),
                  QString::fromLatin1(row.refusal));
        const Offer after = storedOffer(fair.id);
        EXPECT_EQ(after.priceExclVat, *row.refusal ? fair.priceExclVat : repriced.priceExclVat);
        // A refused repricing must leave the percentage alone as well as the price: the seeded
        // offer has 0 there, because tankOffer sets none.
        EXPECT_EQ(after.paymentTypeAdjustmentPercent, *row.refusal ? 0 : row.storedPercent);
    }
}

// An approval is the back end's function: a client's own writes of it are refused however honest
// or forged, a counter step alone too; the function files the record from the stored offer with
// the firm's settings, at its own time, under the next number.
TEST_P(OrderMoneyBackendTest, ApprovalIsTheBackEndsAndTakesNothingFromTheClient)
{
    const Offer offer = withTotal(tankOffer(QStringLiteral("OF"), quoter.uid), 1000);
    Offer three = offer;
    three.quantity = 3;
    // The total was fixed for the offer before the quantity became 3, so the three units share
    // 1,000.00 and do not cost 1,000.00 each.
    seed(three);
    for (qint64 unit = 1; unit <= 3; ++unit)
        seed(pendingOrder(QStringLiteral("o%1").arg(unit), three, unit, quoter.uid));
    // Read back from the store instead of kept from the seeding, so the later comparison sets one
    // decoded order against another.
    const Order before = storedOrder(QStringLiteral("o1"));

    // The approval as a crafted client writes it: the counter, a record and the order.
    const cloud::DocumentStore db = approver.client->documents();
    const auto approvalBatch = [&](bool counter, bool record, bool order, double price, const cloud::Timestamp &when) {
        // The record is built by the application's own builder and only its price is then
        // overwritten, so it has the shape of a real one and its refusal cannot be put down to a
        // malformed document.
        FinancialRecord forged = FinancialRecordBuilder::fromOfferAndOrder(three, before.copyWith([] {
            OrderCopyWith numbered;
            numbered.workOrderNumber = 3000;
            return numbered;
        }()), 1, firm(), when, approver.uid);
        forged.priceExclVat = price;
        forged.priceInclVat = price * 1.2;
        Order approvedOrder = before;
        approvedOrder.status = OrderStatus::approved;
        approvedOrder.workOrderNumber = 3000;
        approvedOrder.approvedAt = when;
        approvedOrder.approvedByUserId = approver.uid;
        // Up to three writes go into one batch, which is committed as a whole. The flags choose
        // which of them are staged, so the same code yields the full approval and each of its
        // steps alone.
        auto batch = std::make_shared<cloud::WriteBatch>(db.batch());
        if (counter)
            batch->set(db.doc(path("counters", QStringLiteral("work_order_number"))), {{QStringLiteral("current"), 3000}});
        if (record)
            batch->set(db.doc(path("financial_records", QStringLiteral("o1"))), forged.toFirestore());
        if (order)
            batch->update(db.doc(path("orders", QStringLiteral("o1"))), OrderStoreFields::orderUpdates(before, approvedOrder));
        // The lambda captures nothing and takes the batch as a parameter, because a coroutine
        // keeps its parameters in its own frame. A captured batch would belong to the temporary
        // lambda, which is gone by the time a suspended commit resumes.
        return [](std::shared_ptr<cloud::WriteBatch> staged) -> QCoro::Task<void> { co_await staged->commit(); }(batch);
    };
    const cloud::Timestamp in2001 = cloud::Timestamp::fromDateTime(QDateTime(QDate(2001, 1, 15), QTime(12, 0), Qt::UTC));
    const cloud::Timestamp now = cloud::Timestamp::fromMillisecondsSinceEpoch(QDateTime::currentMSecsSinceEpoch());
    // The second row is the telling one: its price is the unit's real share and its time is the
    // present, so the refusal cannot come from the figures. Where no record is staged the price of
    // 0 has no effect.
    const struct {
        const char *what;
        bool counter, record, order;
        double price;
        cloud::Timestamp when;
    } attacks[] = {
        {"the whole approval at 1.00 in 2001", true, true, true, 1.0, in2001},
        {"the whole approval with honest figures", true, true, true, 333.34, now},
        {"the counter step alone", true, false, false, 0, now},
        {"a record alone", false, true, false, 333.34, now},
        {"the order alone", false, false, true, 0, in2001},
    };
    for (const auto &attack : attacks) {
        SCOPED_TRACE(attack.what);
        EXPECT_EQ(storetest::failure(approvalBatch(attack.counter, attack.record, attack.order, attack.price, attack.when)), kDenied);
    }
    // The refused batches must leave nothing behind, not even one of their writes. The absence of
    // the counter matters further down too: with no counter stored, the first real approval starts
    // at 3000.
    EXPECT_FALSE(stored(path("counters", QStringLiteral("work_order_number"))));
    EXPECT_FALSE(stored(path("financial_records", QStringLiteral("o1"))));
    EXPECT_EQ(storedOrder(QStringLiteral("o1")), before);

    // The function: nobody but who may approve the order as stored.
    const auto approve = [](const Member &m, const QString &id) { return failureOf(m, OrderApprovalFunctions::kApproveOrder, OrderApprovalFunctions::approveOrderData(id)); };
    // A missing right is answered by the function with "failed-precondition", unlike the
    // "permission-denied" that the store gives to direct writes.
    EXPECT_EQ(approve(quoter, QStringLiteral("o1")), QStringLiteral("failed-precondition")) << "no right";
    // This member does hold the approval right, so the refusal can only come from having made the
    // order. The other orders are made by the quoter, which is why the approver and the manager
    // can approve them.
    const Member creatorApprover = member(QStringLiteral("creator@a.test"), {{QStringLiteral("approveOrders"), true}});
    seed(pendingOrder(QStringLiteral("own"), three, 3, creatorApprover.uid));
    EXPECT_EQ(approve(creatorApprover, QStringLiteral("own")), QStringLiteral("failed-precondition")) << "self-approval";
    EXPECT_EQ(approve(approver, QStringLiteral("missing")), QStringLiteral("not-found"));

    // The times taken before and after the call enclose the moment of approval, with one
    // millisecond of slack on each side. A time supplied by a client, such as the one in 2001,
    // would fall outside.
    const qint64 startedMs = QDateTime::currentMSecsSinceEpoch();
    const QList<Order> answered = OrderApprovalFunctions::ordersOf(answerOf(approver, OrderApprovalFunctions::kApproveOrder, OrderApprovalFunctions::approveOrderData(QStringLiteral("o1"))));
    const qint64 endedMs = QDateTime::currentMSecsSinceEpoch();
    ASSERT_EQ(answered.size(), 1);
    const Order approved = storedOrder(QStringLiteral("o1"));
    // The function's answer has to be the order as it was stored, so a caller may show it without
    // reading the document again.
    EXPECT_EQ(answered.first(), approved);
    EXPECT_EQ(approved.status, OrderStatus::approved);
    EXPECT_EQ(approved.workOrderNumber, 3000);
    EXPECT_EQ(approved.approvedByUserId, approver.uid);
    EXPECT_EQ(approved.productionStageSnapshot, firm().productionStages());
    const FinancialRecord record = storedRecord(QStringLiteral("o1")).value();
    EXPECT_EQ(record.workOrderNumber, 3000);
    EXPECT_EQ(record.priceExclVat, 333.34) << "unit 1's share of 1,000.00";
    EXPECT_EQ(record.priceInclVat, 400.00);
    EXPECT_GE(record.approvedAt.millisecondsSinceEpoch(), startedMs - 1);
    EXPECT_LE(record.approvedAt.millisecondsSinceEpoch(), endedMs + 1);
    // Order and record have to carry the same instant, not two readings of the clock.
    EXPECT_EQ(approved.approvedAt, record.approvedAt);
    ASSERT_TRUE(record.costSnapshot);
    // The expected cost is worked out here with the firm's settings and its rate of 41.5. The
    // tolerance covers only the rounding noise of summed doubles, so a cost at another rate would
    // stand out.
    const AccountingBomCostBreakdown firmCost = FinancialRecordBuilder::firmCost(three, firm());
    EXPECT_NEAR(record.costSnapshot->materialCostTry, firmCost.material, 1e-6) << "priced with the firm's dollar rate";
    EXPECT_EQ(stored(path("counters", QStringLiteral("work_order_number")))->at(QStringLiteral("current")).toInteger(), 3000);

    // Once approved, the order takes no second number; the next order takes the next one.
    EXPECT_EQ(approve(approver, QStringLiteral("o1")), QStringLiteral("failed-precondition"));
    EXPECT_EQ(stored(path("counters", QStringLiteral("work_order_number")))->at(QStringLiteral("current")).toInteger(), 3000);
    // Shows two things at once: the refused second approval used up no number, since this order
    // gets 3001, and a manager may approve without the approveOrders flag.
    EXPECT_EQ(approve(manager, QStringLiteral("o2")), QString());
    EXPECT_EQ(storedOrder(QStringLiteral("o2")).workOrderNumber, 3001);
    EXPECT_EQ(storedRecord(QStringLiteral("o2"))->priceExclVat, 333.33);
}

// A record's price changes only by following its offer: a manager's own edit of a record or of an
// order's price is refused; the offer's new price reaches both through the back end.
TEST_P(OrderMoneyBackendTest, ARecordsPriceFollowsItsOfferAndNothingElse)
{
    Offer offer = withTotal(tankOffer(QStringLiteral("OF"), manager.uid), 50000);
    // Set after the total, so 50,000.00 is the price of both units and each order carries
    // 25,000.00.
    offer.quantity = 2;
    seed(offer);
    seed(pendingOrder(QStringLiteral("o1"), offer, 1, quoter.uid));
    seed(pendingOrder(QStringLiteral("o2"), offer, 2, quoter.uid));
    // The records come from real approvals and are not seeded, so the price edits below are aimed
    // at documents as the back end files them.
    for (const QString &id : {QStringLiteral("o1"), QStringLiteral("o2")})
        answerOf(manager, OrderApprovalFunctions::kApproveOrder, OrderApprovalFunctions::approveOrderData(id));
    ASSERT_EQ(storedRecord(QStringLiteral("o1"))->priceExclVat, 25000);

    const cloud::DocumentStore db = manager.client->documents();
    // The reference and the fields are parameters, so the coroutine holds its own copies of them
    // while it waits for the store.
    const auto update = [](cloud::DocumentReference doc, cloud::MapValue fields) -> QCoro::Task<void> { co_await doc.update(std::move(fields)); };
    const struct {
        const char *what;
        const char *collection;
        const char *field;
    } attacks[] = {
        {"the record's price", "financial_records", "priceExclVat"},
        {"the record's price with VAT", "financial_records", "priceInclVat"},
        {"the order's unit price", "orders", "sourceOfferUnitPriceExclVat"},
    };
    for (const auto &attack : attacks) {
        SCOPED_TRACE(attack.what);
        // Tried by the manager and by the holder of the root flag, since the rule gives no one a
        // way to edit these prices directly.
        for (const Member *m : {&manager, &root}) {
            const cloud::DocumentReference doc = m->client->documents().doc(path(attack.collection, QStringLiteral("o1")));
            EXPECT_EQ(storetest::failure(update(doc, {{QString::fromLatin1(attack.field), 0.50}})), kDenied);
        }
    }
    EXPECT_EQ(storedRecord(QStringLiteral("o1"))->priceExclVat, 25000);

    // The manager's new price of the offer: both orders and both records follow, each its share.
    Offer::PricingUpdate cheaper = pricingOf(offer);
    // An odd number of cents over two units: 4,000,001 cents split into 2,000,001 for unit 1 and
    // 2,000,000 for unit 2. The total with VAT, 48,000.012, is rounded to 48,000.01.
    cheaper.priceExclVat = 40000.01;
    cheaper.priceInclVat = core::MoneyRounding::toCents(40000.01 * 1.2);
    EXPECT_EQ(failureOf(manager, OfferPricingFunctions::kUpdateOfferPricing, repriceData(offer.id, cheaper)), QString());
    // The orders and records are brought up to date by a trigger and not by the call itself, so
    // the new price may arrive after the call has answered. The test polls for it instead of
    // reading once.
    ASSERT_TRUE(testsupport::waitUntil([&] { return storedRecord(QStringLiteral("o2"))->priceExclVat == 20000; }));
    EXPECT_EQ(storedRecord(QStringLiteral("o1"))->priceExclVat, 20000.01);
    EXPECT_EQ(storedOrder(QStringLiteral("o1")).sourceOfferUnitPriceExclVat, 20000.01);
    EXPECT_EQ(storedOrder(QStringLiteral("o2")).sourceOfferUnitPriceExclVat, 20000);
    // The two shares with VAT are added before they are turned into cents, and must give the
    // offer's 48,000.01 with no cent lost or gained between the units.
    EXPECT_EQ(cents(storedRecord(QStringLiteral("o1"))->priceInclVat + storedRecord(QStringLiteral("o2"))->priceInclVat),
              cents(cheaper.priceInclVat));
}

// What an offer derives from its tank is the back end's to work out: a volume that is not the
// tank's is refused, the thicknesses are the firm's.
TEST_P(OrderMoneyBackendTest, ATanksDerivedFiguresAreTheBackEnds)
{
    // The change is made on a copy, so the offer passed in can serve several rows. Every row has
    // the same unit price, and two of them are accepted with it, so a refusal comes from the
    // tank's figures and not from the price.
    const auto made = [](Offer o, const std::function<void(Offer &)> &change) {
        change(o);
        return createData(pricedAt(o, 100000));
    };
    const Offer small = tankOffer(QStringLiteral("T1"), manager.uid, 1, 1, 1);
    // A record without module counts, as a legacy offer is stored.
    cloud::MapValue legacy = made(tankOffer(QStringLiteral("T3"), manager.uid), [](Offer &) {});
    // The keys are erased from the encoded map and not set to zero on the Offer, so the request
    // lacks them altogether. toMap gives a copy here, so the edited map has to be put back into
    // the request below.
    cloud::MapValue legacyOffer = legacy.at(QStringLiteral("offer")).toMap();
    for (const char *key : {"aFull", "aHalf", "bFull", "bHalf", "hFull", "hHalf"})
        legacyOffer.erase(QString::fromLatin1(key));
    legacy[QStringLiteral("offer")] = cloud::Value(legacyOffer);
    // The refused rows each break one agreement within the offer: volume against modules, counts
    // against what can be built, material against the stainless flag. The accepted T5 row is
    // different in kind: forged thicknesses do not cause a refusal, they are replaced.
    const struct {
        const char *what;
        QString id;
        cloud::MapValue data;
        const char *refusal;
    } rows[] = {
        {"a 1 × 1 × 1 tank of 500 m³", QStringLiteral("T1"), made(small, [](Offer &o) { o.volume = 500; }), "invalid-argument"},
        {"a volume two hundredths off", QStringLiteral("T2"), made(tankOffer(QStringLiteral("T2"), manager.uid), [](Offer &o) { o.volume += 0.02; }), "invalid-argument"},
        {"no module counts", QStringLiteral("T3"), legacy, "invalid-argument"},
        {"counts the configurator never makes", QStringLiteral("T4"), made(tankOffer(QStringLiteral("T4"), manager.uid), [](Offer &o) { o.aHalf = 3; }), "invalid-argument"},
        {"a galvanised tank printed as stainless", QStringLiteral("T7"), made(tankOffer(QStringLiteral("T7"), manager.uid), [](Offer &o) {
             o.material = QStringLiteral("Paslanmaz Sac");
         }), "invalid-argument"},
        {"the tank's own volume, thicknesses forged", QStringLiteral("T5"), made(tankOffer(QStringLiteral("T5"), manager.uid), [](Offer &o) {
             o.thicknessSnapshot = features::calculator::ResolvedThicknessSnapshot{};
         }), ""},
        {"a 1 × 1 × 1 tank of its own volume", QStringLiteral("T6"), made(small, [](Offer &o) { o.id = o.offerNumber = QStringLiteral("T6"); }), ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(failureOf(manager, OfferPricingFunctions::kCreateOffer, row.data), QString::fromLatin1(row.refusal));
        // One check covers both outcomes: the offer exists exactly when the row names no refusal.
        EXPECT_EQ(stored(path("offers", row.id)).has_value(), !*row.refusal);
    }
    const Offer kept = storedOffer(QStringLiteral("T5"));
    EXPECT_DOUBLE_EQ(kept.volume, tankOffer(QStringLiteral("T5"), manager.uid).volume);
    // The request carried an empty snapshot, so a match with the thicknesses resolved from the
    // firm's rules shows that they were worked out anew. The 2 agrees with the full-module height
    // tankOffer gives by default.
    EXPECT_EQ(kept.thicknessSnapshot, features::calculator::ThicknessRulesResolver::resolve(2, 0, false, false, firm().thicknessRules(), kept.volume));
    EXPECT_DOUBLE_EQ(storedOffer(QStringLiteral("T6")).volume, small.volume);
}

// An offer that orders name stays, whoever asks and whatever the orders' status; one without
// orders goes for who may delete.
TEST_P(OrderMoneyBackendTest, AnOfferWithOrdersIsNeverDeleted)
{
    // The five offers differ only in which orders name them, so the price, the tank and the maker
    // play no part in whether a delete is refused.
    const Offer base = pricedAt(tankOffer(QStringLiteral("BASE"), manager.uid), 100000);
    Offer withPending = base;
    withPending.id = withPending.offerNumber = QStringLiteral("PENDING");
    Offer withCancelled = base;
    withCancelled.id = withCancelled.offerNumber = QStringLiteral("CANCELLED");
    Offer followed = base;
    followed.id = followed.offerNumber = QStringLiteral("FOLLOWED");
    // A revision of BASE. The order "r" below has BASE as its source and this one as its active
    // source, so a single order holds both offers in place, each through a different field.
    followed.isRevision = true;
    followed.parentOfferId = base.id;
    Offer free = base;
    free.id = free.offerNumber = QStringLiteral("FREE");
    for (const Offer &o : {base, withPending, withCancelled, followed, free})
        seed(o);
    seed(pendingOrder(QStringLiteral("p"), withPending, 1, quoter.uid));
    Order cancelled = pendingOrder(QStringLiteral("c"), withCancelled, 1, quoter.uid);
    // Cancelling does not release the offer for deletion, although in the repricing test below a
    // cancelled order does release its price.
    cancelled.status = OrderStatus::cancelled;
    cancelled.statusBeforeCancel = QStringLiteral("pendingApproval");
    seed(cancelled);
    Order revised = pendingOrder(QStringLiteral("r"), base, 1, quoter.uid);
    revised.activeSourceOfferId = followed.id;
    seed(revised);

    // Deletes through the member's own client and returns the error code, empty when the document
    // went. No function is involved, so the store's own rules decide.
    const auto deleting = [](const Member &m, const QString &id) {
        return storetest::failure([](cloud::DocumentReference doc) -> QCoro::Task<void> { co_await doc.deleteDocument(); }(
            m.client->documents().doc(path("offers", id))));
    };
    for (const QString &id : {base.id, withPending.id, withCancelled.id, followed.id}) {
        for (const Member *m : {&manager, &root}) {
            SCOPED_TRACE(id.toStdString());
            EXPECT_EQ(deleting(*m, id), kDenied);
        }
        EXPECT_TRUE(stored(path("offers", id)));
    }
    // The control for the loop above: the manager, refused there, may delete this offer, so what
    // stood in the way was the orders. The quoter is refused even here, for want of the right, and
    // has to be tried first, while the offer still exists.
    EXPECT_EQ(deleting(quoter, free.id), kDenied) << "not the quoter's to delete";
    EXPECT_EQ(deleting(manager, free.id), QString());
    EXPECT_FALSE(stored(path("offers", free.id)));
}

// The offer screen keeps staff from repricing an offer an order stands on; the back end refuses it
// to a crafted call as well, while a cancelled order frees the price and a manager may always.
TEST_P(OrderMoneyBackendTest, StaffRepriceNoOfferAnActiveOrderStandsOn)
{
    // Twice the floor, and the new price is a tenth above that, so the staff floor is never the
    // reason for a refusal in this test.
    const double fairUnit = 2 * OfferPriceCheck::staffUnitFloorTl(tankOffer(QStringLiteral("SHAPE"), quoter.uid), firm());
    // The first row shows that the quoter may reprice such an offer at all, and the last that the
    // order blocks staff only. Between them a pending order blocks the price whether it names the
    // offer as its source or as its active source.
    const struct {
        const char *what;
        const char *orderStatus; // none when empty
        bool asActiveSource;
        const Member *caller;
        const char *refusal;
    } rows[] = {
        {"no order", "", false, &quoter, ""},
        {"an order awaiting approval", "pendingApproval", false, &quoter, "permission-denied"},
        {"the offer in force of a revised order", "pendingApproval", true, &quoter, "permission-denied"},
        {"only a cancelled order", "cancelled", false, &quoter, ""},
        {"a manager over an order awaiting approval", "pendingApproval", false, &manager, ""},
    };
    int n = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        const Offer offer = pricedAt(tankOffer(QStringLiteral("R%1").arg(++n), quoter.uid), fairUnit);
        seed(offer);
        if (*row.orderStatus) {
            // By default the order is made from the offer being repriced. In the third row it is
            // made from a separate offer S3 and names R3 only as its active source, so the back
            // end has to look at that field to refuse.
            Offer source = offer;
            if (row.asActiveSource) {
                source.id = source.offerNumber = QStringLiteral("S%1").arg(n);
                seed(source);
            }
            Order order = pendingOrder(QStringLiteral("o%1").arg(n), source, 1, quoter.uid);
            if (row.asActiveSource)
                order.activeSourceOfferId = offer.id;
            if (QLatin1String(row.orderStatus) == QLatin1String("cancelled")) {
                order.status = OrderStatus::cancelled;
                order.statusBeforeCancel = QStringLiteral("pendingApproval");
            }
            seed(order);
        }
        const Offer repriced = pricedAt(offer, fairUnit * 1.1);
        EXPECT_EQ(failureOf(*row.caller, OfferPricingFunctions::kUpdateOfferPricing, repriceData(offer.id, pricingOf(repriced))),
                  QString::fromLatin1(row.refusal));
        // The price in the store has to agree with the answer: unchanged after a refusal, the new
        // one after a success.
        EXPECT_EQ(storedOffer(offer.id).priceExclVat, *row.refusal ? offer.priceExclVat : repriced.priceExclVat);
    }
}

// The root administrator's address lifts the staff floor only once its holder has verified it,
// as the access rules have it.
TEST_P(OrderMoneyBackendTest, TheRootAddressCountsOnlyVerified)
{
    if (!serverMode())
        GTEST_SKIP() << "the embedded back end reads the address from this process's environment";
    // Apart from the address this is an ordinary quoter, with neither the manager nor the root
    // flag, so only the address can lift the floor.
    const Member boss = member(kRootAddress, {{QStringLiteral("createQuotes"), true}});
    const Offer offer = pricedAt(tankOffer(QStringLiteral("ROOTED"), boss.uid),
                                 2 * OfferPriceCheck::staffUnitFloorTl(tankOffer(QStringLiteral("SHAPE"), boss.uid), firm()));
    seed(offer);
    // A price of 1 a tank is far below the floor, so it passes only when the floor does not apply.
    const Offer cheap = pricedAt(offer, 1);
    // The state is set outright instead of relying on how the account was made. The same signed-in
    // client then sends the same request twice, and the flag is the only thing that changes
    // between the refusal and the success.
    operatorAccounts()->setEmailVerified(boss.uid, false);
    EXPECT_EQ(failureOf(boss, OfferPricingFunctions::kUpdateOfferPricing, repriceData(offer.id, pricingOf(cheap))),
              QStringLiteral("failed-precondition"));
    EXPECT_EQ(storedOffer(offer.id).priceExclVat, offer.priceExclVat);
    operatorAccounts()->setEmailVerified(boss.uid, true);
    EXPECT_EQ(failureOf(boss, OfferPricingFunctions::kUpdateOfferPricing, repriceData(offer.id, pricingOf(cheap))), QString());
    EXPECT_EQ(storedOffer(offer.id).priceExclVat, cheap.priceExclVat);
}

// Prices with odd cents over 1, 2, 3 and 7 units: the orders, their records and the reports add up
// to the offer's totals to the cent, and so they do after the offer's price changes.
TEST_P(OrderMoneyBackendTest, UnitPricesAddUpToTheOfferInOrdersRecordsAndRollups)
{
    // Totals that do not divide evenly show up careless rounding. 12,345.67 over 7 units is about
    // 1,763.667 each; rounded singly to 1,763.67, the seven would add up to 12,345.69, two cents
    // too many.
    const struct {
        qint64 units;
        double total;
    } rows[] = {{1, 1234.57}, {2, 1000.01}, {3, 1000.00}, {7, 12345.67}};
    // Running totals across all rows and not per row, because the approvals of every row are
    // counted in the same monthly rollup.
    qint64 approvedSoFar = 0;
    qint64 revenueCents = 0;
    std::optional<QString> rollupId;
    // Gives the count of approved orders and the revenue in cents, or nullopt while the rollup has
    // not been written. That compares unequal to any expected pair, so waitUntil keeps polling. It
    // may be called only after the first approval has set rollupId.
    const auto rollupRevenue = [&]() -> std::optional<std::pair<qint64, qint64>> {
        const std::optional<cloud::MapValue> doc = stored(path("report_rollups", *rollupId));
        if (!doc)
            return std::nullopt;
        const features::reporting::ReportingSummary summary = features::reporting::ReportingSummary::fromFirestore(*doc);
        return std::make_pair(summary.ordersApproved, cents(summary.revenueExclVatTry));
    };
    QStringList offerIds;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.units);
        Offer offer = withTotal(tankOffer(QStringLiteral("M%1").arg(row.units), manager.uid), row.total);
        offer.quantity = row.units;
        // This test goes the whole way through the functions, from the offer to its orders to
        // their approval, without seeding. A failure stops it here, since the later steps need the
        // offer.
        ASSERT_EQ(failureOf(manager, OfferPricingFunctions::kCreateOffer, createData(offer)), QString());
        offerIds << offer.id;
        // The manager makes the orders and the approver approves them, since the back end refuses
        // an approval by the order's own maker.
        const cloud::MapValue made = answerOf(manager, OrderCreationFunctions::kCreateOrdersFromOffer,
                                              {{QStringLiteral("offerId"), offer.id}, {QStringLiteral("priority"), QStringLiteral("normal")}});
        const OrderCreationOutcome outcome = OrderCreationFunctions::readAnswer(made);
        ASSERT_EQ(outcome.created.size(), row.units);
        qint64 orderExcl = 0, orderIncl = 0, recordExcl = 0, recordIncl = 0;
        for (const Order &order : outcome.created) {
            answerOf(approver, OrderApprovalFunctions::kApproveOrder, OrderApprovalFunctions::approveOrderData(order.id));
            // This local hides the fixture's stored() within the loop. Documents are still read
            // through storedOrder and storedRecord.
            const Order stored = storedOrder(order.id);
            orderExcl += cents(*stored.sourceOfferUnitPriceExclVat);
            orderIncl += cents(*stored.sourceOfferUnitPriceInclVat);
            const FinancialRecord record = storedRecord(order.id).value();
            recordExcl += cents(record.priceExclVat);
            recordIncl += cents(record.priceInclVat);
            // The rollup's id is derived from the back end's own approval time and not from the
            // test's clock, so both speak of the same month.
            if (!rollupId)
                rollupId = features::reporting::ReportingPeriodResolver::rollupDocumentId(
                    features::reporting::ReportingPeriodResolver::resolve(record.approvedAt, features::reporting::ReportingPeriodType::month));
        }
        // Orders and records are summed separately, so a cent lost between the order and its
        // record shows up as well as one lost in splitting the offer.
        EXPECT_EQ(orderExcl, cents(offer.priceExclVat));
        EXPECT_EQ(orderIncl, cents(offer.priceInclVat));
        EXPECT_EQ(recordExcl, cents(offer.priceExclVat));
        EXPECT_EQ(recordIncl, cents(offer.priceInclVat));
        approvedSoFar += row.units;
        revenueCents += cents(offer.priceExclVat);
        // The expected pairs grow row by row: 1 order and 123457 cents, 3 and 223458, 6 and
        // 323458, 13 and 1558025. The rollup is written by a trigger, hence the wait; it is fatal
        // because each later row builds on this total.
        ASSERT_TRUE(testsupport::waitUntil([&] { return rollupRevenue() == std::make_pair(approvedSoFar, revenueCents); }))
            << "the month's rollup carries every unit to the cent";
    }

    // The seven-unit offer's price changes: its orders and records follow, and the report too.
    const Offer seven = storedOffer(offerIds.last());
    Offer::PricingUpdate raised = pricingOf(seven);
    raised.priceExclVat = 20000.03;
    raised.priceInclVat = core::MoneyRounding::toCents(20000.03 * 1.2);
    EXPECT_EQ(failureOf(manager, OfferPricingFunctions::kUpdateOfferPricing, repriceData(seven.id, raised)), QString());
    // Only the difference is added: 2000003 less 1234567 cents is 765436, which takes the month
    // from 1558025 to 2323461. The count stays at 13, so a price change counted as a further
    // approval would keep the pair from matching.
    revenueCents += cents(raised.priceExclVat) - cents(seven.priceExclVat);
    ASSERT_TRUE(testsupport::waitUntil([&] { return rollupRevenue() == std::make_pair(approvedSoFar, revenueCents); }));
    // The collection holds the records of all four offers, so they are picked out by their source
    // offer before summing. The seven new shares have to give 2000003 cents again.
    const cloud::QuerySnapshot records = storetest::value(operatorStore().collection(kRoot + QStringLiteral("/financial_records")).get());
    qint64 sevenExcl = 0;
    for (const cloud::DocumentSnapshot &doc : records.docs()) {
        const FinancialRecord record = FinancialRecord::fromDocument(doc);
        if (record.sourceOfferId == seven.id)
            sevenExcl += cents(record.priceExclVat);
    }
    EXPECT_EQ(sevenExcl, cents(raised.priceExclVat));
}

// Runs every test above once for each mode allModes() gives, with modeName naming the runs. A test
// that suits only some modes has to skip itself, as the one on the root address does.
INSTANTIATE_TEST_SUITE_P(AllBackEnds, OrderMoneyBackendTest, allModes(), modeName);

} // namespace
