/*
 * Checks what a person sees on the detail page of an order revision: the rows that set the old
 * tank against the requested one, the status and dimension texts, and the buttons. Small builders
 * make the staff, an order, two offers and a revision with fixed figures, and tables in the tests
 * combine them. The buttons pass through two steps: capabilities are resolved from order,
 * revision, offer and user, and the layout is then resolved from those capabilities and the
 * revision. The display tests also depend on a process-wide language, which their fixture sets.
 */
#include "features/orders/revisions/pages/order_revision_detail_capabilities.h"
#include "features/orders/revisions/order_revision_detail_display.h"
#include "tests/features/orders/order_fixtures.h"

#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"

#include <gtest/gtest.h>

using namespace orderfixtures;

namespace {

using User = std::optional<auth::AppUser>;
using Id = OrderRevisionDetailActionId;
using Status = OrderRevisionStatus;
using Rows = QList<OrderDetailInfoRow>;

// The builders below repeat these ids as plain text: manager-1 is the creator of the order and of
// both offers, fitter-1 the requester of the revision. Changing an id in one place alone changes
// who counts as creator or requester in the button tests.
auth::AppUser staff(const QString &id)
{
    return auth::AppUser(id, QStringLiteral("Staff"), id + QStringLiteral("@example.com"));
}

// An empty optional stands for having no user at all. The persons after it carry one right each,
// so a button in the expected lists can be traced to that right or to the person's id.
const User nobody;
const User manager = staff(QStringLiteral("manager-1")).withIsManager(true);
const User seller = staff(QStringLiteral("seller-1")).withCreateQuotes(true);
const User approver = staff(QStringLiteral("approver-1")).withApproveOrders(true);
const User fitter = staff(QStringLiteral("fitter-1")).withEnterAssemblyAndDelivery(true);

// The expected labels and values are written in English, so the label language and the locale are
// both set before each test.
class RevisionDisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
        AppSettings::instance().setLocale(QStringLiteral("en"));
    }
    // The language outlives the test, so it is moved on to tr for whatever runs next in the same
    // process.
    void TearDown() override { LabelTranslation::setCurrentLanguage(QStringLiteral("tr")); }
};

// activeRevision is the number of the revision the order stands on, 0 for none. Against a revision
// numbered 1, an order with 1 has that revision in force and an order with 2 has gone past it.
Order approvedOrder(qint64 activeRevision = 0)
{
    Order order = plainOrder();
    order.status = OrderStatus::approved;
    order.workOrderNumber = 3000;
    order.activeRevisionNumber = activeRevision;
    order.createdByUserId = QStringLiteral("manager-1");
    return order;
}

// 3 × 2 × 2 galvanised, 12.5 m³, private project, 1,000 TL with VAT.
offers::Offer baseline()
{
    // Neither isStainless nor isOfficial is set here; the display has to show this offer as
    // Private and turn the Turkish material text into Galvanized.
    offers::Offer offer;
    offer.id = QStringLiteral("base");
    offer.offerNumber = QStringLiteral("1001");
    offer.createdByUserId = QStringLiteral("manager-1");
    offer.aFull = 3;
    offer.bFull = 2;
    offer.hFull = 2;
    offer.volume = 12.5;
    offer.material = QStringLiteral("Galvaniz Sac");
    offer.priceInclVat = 1000;
    offer.currency = QStringLiteral("TL");
    return offer;
}

// 3.5 × 2 × 2.5 stainless, official, 1,500 TL plus a 200 TL cost the customer bears.
offers::Offer revisionOffer()
{
    // The copy keeps the full modules and the material text Galvaniz Sac, so the Stainless
    // expected for this offer has to come from isStainless and not from the text. The halves added
    // below turn 3 into 3.5 and the height of 2 into 2.5.
    offers::Offer offer = baseline();
    offer.id = QStringLiteral("1001-R1");
    offer.offerNumber = QStringLiteral("1001-R1");
    offer.isRevision = true;
    offer.aHalf = 1;
    offer.hHalf = 1;
    offer.volume = 16.25;
    offer.isStainless = true;
    offer.isOfficial = true;
    offer.priceInclVat = 1500;
    // The cost stands on the offer as well as on the revision. The expected price uses this copy,
    // 1,500 + 200 = 1,700, while the separate cost rows depend on the fields of the revision.
    offer.revisionOperationalCostInclVat = 200;
    offer.revisionOperationalCostBearer = QStringLiteral("customer");
    return offer;
}

OrderRevision revision(Status status, qint64 number = 1)
{
    OrderRevision r;
    r.id = QStringLiteral("rev-%1").arg(number);
    r.orderId = QStringLiteral("order-1");
    r.revisionNumber = number;
    r.status = status;
    r.requestedByUserId = QStringLiteral("fitter-1");
    r.requestedConfiguration.aFull = 3;
    r.requestedConfiguration.aHalf = 1;
    r.requestedConfiguration.bFull = 2;
    r.requestedConfiguration.hFull = 2;
    r.requestedConfiguration.hHalf = 1;
    // The offer has 16.25 instead, so the volume row shows which of the two sources it was read
    // from.
    r.requestedConfiguration.volume = 16;
    r.requestedConfiguration.material = QStringLiteral("AISI 304");
    // A revision still waiting for its offer has neither offer nor cost. Rejected and cancelled
    // ones do get them here, as if they had been closed after pricing.
    if (status != Status::pendingOffer) {
        r.revisionOfferId = QStringLiteral("1001-R1");
        r.revisionOfferNumber = QStringLiteral("1001-R1");
        r.operationalCostBearer = OrderRevisionOperationalCostBearer::customer;
        r.operationalCostInclVat = 200;
    }
    return r;
}

Rows rows(std::initializer_list<std::tuple<const char *, const char *, bool>> lines)
{
    Rows out;
    for (const auto &[label, value, emphasized] : lines) {
        OrderDetailInfoRow row;
        // The texts hold characters such as × and ³, which take more than one byte in UTF-8; read
        // as Latin-1 they would turn into other characters and the rows would not match.
        row.label = QString::fromUtf8(label);
        row.value = QString::fromUtf8(value);
        row.emphasized = emphasized;
        row.selectable = false;
        out << row;
    }
    return out;
}

} // namespace

// The tank as it was against the tank asked for, with prices only once the revision offer exists
// and only for who may see prices; the operational cost only when it is above 0 with a bearer.
TEST_F(RevisionDisplayTest, ComparisonRowsFollowTheOffersAndTheRightToSeePrices)
{
    // A full module measures 1.08 m: 3 × 1.08 = 3.24 and 2 × 1.08 = 2.16.
    const Rows original = rows({{"Dimensions", "3.24 × 2.16 × 2.16 m", false},
                                {"Module Configuration", "3 × 2 × 2", false},
                                {"Volume", "12.50 m³", false},
                                {"Material", "Galvanized", false},
                                {"Project Status", "Private", false}});
    // A half adds 0.54 m: 3.24 + 0.54 = 3.78 for the length and 2.16 + 0.54 = 2.70 for the height.
    const Rows requested = rows({{"Dimensions", "3.78 × 2.16 × 2.70 m", false},
                                 {"Module Configuration", "3.5 × 2 × 2.5", false},
                                 {"Volume", "16.00 m³", false},
                                 {"Material", "Stainless", false},
                                 {"Project Status", "Private", false}});
    // Indexes 2 and 4 are the volume and the project status by their place in the list above, so a
    // row inserted there shifts them. Once the offer exists, its own volume and official flag
    // replace what the request showed.
    Rows offered = requested;
    offered[2].value = QStringLiteral("16.25 m³");
    offered[4].value = QStringLiteral("Official");
    const Rows cost = rows({{"Operational Cost", "200.00 TL", false}, {"Cost Borne By", "Customer", false}});
    const Rows originalPrice = rows({{"Price", "1,000.00 TL", false}});
    const Rows revisedPrice = rows({{"Price", "1,700.00 TL", true}});

    struct Case {
        const char *name;
        std::optional<offers::Offer> baseline;
        bool canViewPricing;
        OrderRevision revision;
        std::optional<offers::Offer> revisionOffer;
        OrderRevisionComparisonRows expected;
    };
    // Both variants leave the offer as it is, with its cost of 200 and its bearer. So the cost
    // rows disappear, yet the revised price stays at 1,700.00 TL.
    OrderRevision noBearer = revision(Status::pendingCustomerApproval);
    noBearer.operationalCostBearer.reset();
    OrderRevision noCost = revision(Status::pendingCustomerApproval);
    noCost.operationalCostInclVat = 0;
    // Without a baseline there is nothing to compare against, and all three lists are expected
    // empty even though a revision offer is given.
    const QList<Case> cases{
        {"without a revision offer", baseline(), true, revision(Status::pendingOffer), std::nullopt,
         {{}, original, requested}},
        {"without a baseline", std::nullopt, true, revision(Status::pendingCustomerApproval), revisionOffer(), {}},
        {"with both offers", baseline(), true, revision(Status::pendingCustomerApproval), revisionOffer(),
         {cost, original + originalPrice, offered + revisedPrice}},
        {"with both offers, prices hidden", baseline(), false, revision(Status::pendingCustomerApproval), revisionOffer(),
         {{}, original, offered}},
        {"no bearer", baseline(), true, noBearer, revisionOffer(), {{}, original + originalPrice, offered + revisedPrice}},
        {"cost 0", baseline(), true, noCost, revisionOffer(), {{}, original + originalPrice, offered + revisedPrice}},
    };
    for (const Case &c : cases) {
        // The cases share the same three checks, so the name is needed to tell from a failure
        // message which case it was.
        SCOPED_TRACE(c.name);
        const OrderRevisionComparisonRows got = OrderRevisionDetailDisplay::comparisonRows(
            c.baseline, c.canViewPricing, QStringLiteral("en"), c.revision, c.revisionOffer);
        EXPECT_EQ(got.operationalCostRows, c.expected.operationalCostRows);
        EXPECT_EQ(got.originalOrderRows, c.expected.originalOrderRows);
        EXPECT_EQ(got.revisedOrderRows, c.expected.revisedOrderRows);
    }
}

TEST_F(RevisionDisplayTest, StatusRowsAndDimensionTexts)
{
    // Three ids in the group add a second row with their count; the single revision before pricing
    // of a group has the status row alone.
    OrderRevision grouped = revision(Status::pendingCustomerApproval);
    grouped.groupedOrderIds = {QStringLiteral("order-1"), QStringLiteral("order-2"), QStringLiteral("order-3")};
    const Rows single = OrderRevisionDetailDisplay::statusRows(revision(Status::rejected));
    // A fatal check, because first() must not be called on an empty list.
    ASSERT_EQ(single.size(), 1);
    EXPECT_EQ(single.first().value, QStringLiteral("Rejected"));
    EXPECT_TRUE(single.first().emphasized);
    const Rows three = OrderRevisionDetailDisplay::statusRows(grouped);
    ASSERT_EQ(three.size(), 2);
    EXPECT_EQ(three.at(1).value, QStringLiteral("3 orders"));

    struct Dims {
        qint64 a, aHalf, b, bHalf, h, hHalf;
        const char *en;
        const char *tr;
    };
    // Each side is full × 1.08 + half × 0.54, so 3 and 1 give 3.78. One side with neither makes
    // the whole text a dash, while a lone half is a valid side of 0.54. Between the two languages
    // only the decimal mark differs.
    for (const Dims &d : {Dims{3, 1, 2, 0, 2, 1, "3.78 × 2.16 × 2.70 m", "3,78 × 2,16 × 2,70 m"},
                          Dims{0, 0, 2, 0, 2, 0, "-", "-"}, Dims{3, 0, 0, 0, 2, 0, "-", "-"},
                          Dims{3, 0, 2, 0, 0, 0, "-", "-"}, Dims{0, 1, 0, 1, 0, 1, "0.54 × 0.54 × 0.54 m", "0,54 × 0,54 × 0,54 m"}}) {
        EXPECT_EQ(OrderTankDimensionsRevisionDisplay::formatRevisionDetailOuterDimensions(d.a, d.aHalf, d.b, d.bHalf, d.h,
                                                                                          d.hHalf, QStringLiteral("en")),
                  QString::fromUtf8(d.en));
        EXPECT_EQ(OrderTankDimensionsRevisionDisplay::formatRevisionDetailOuterDimensions(d.a, d.aHalf, d.b, d.bHalf, d.h,
                                                                                          d.hHalf, QStringLiteral("tr")),
                  QString::fromUtf8(d.tr));
    }
}

// Which buttons each person gets in each status, in display order, and what the more-actions
// sheet holds.
TEST(OrderRevisionDetailLayoutTest, EachStatusAndPersonGetsItsActions)
{
    struct Case {
        const char *name;
        Order order;
        OrderRevision revision;
        std::optional<offers::Offer> offer;
        User user;
        QList<Id> primary;
        QList<Id> sheet;
    };
    // inForce and superseded hold the same values, approved with number 1. What separates them is
    // the order they are paired with: with active revision 1 the manager may edit prices and
    // cancel, with 2 he may just close.
    const OrderRevision awaitingOffer = revision(Status::pendingOffer);
    const OrderRevision awaitingCustomer = revision(Status::pendingCustomerApproval);
    const OrderRevision inForce = revision(Status::approved);
    const OrderRevision superseded = revision(Status::approved, 1);
    // The fitter, who is also the requester, may reject while the offer is awaited and has no
    // button once it is there. The approver is the reverse: nothing before the offer, approve and
    // reject after it.
    const QList<Case> cases{
        {"manager, awaiting the offer", approvedOrder(), awaitingOffer, std::nullopt, manager, {Id::createOffer},
         {Id::reject, Id::cancel}},
        {"seller, awaiting the offer", approvedOrder(), awaitingOffer, std::nullopt, seller, {Id::createOffer}, {Id::reject}},
        {"requesting fitter, awaiting the offer", approvedOrder(), awaitingOffer, std::nullopt, fitter, {}, {Id::reject}},
        {"approver, awaiting the offer", approvedOrder(), awaitingOffer, std::nullopt, approver, {}, {}},
        {"manager, awaiting the customer", approvedOrder(), awaitingCustomer, revisionOffer(), manager,
         {Id::approve, Id::editPricing}, {Id::reject, Id::cancel}},
        {"approver, awaiting the customer", approvedOrder(), awaitingCustomer, revisionOffer(), approver, {Id::approve},
         {Id::reject}},
        {"fitter, awaiting the customer", approvedOrder(), awaitingCustomer, revisionOffer(), fitter, {}, {}},
        {"manager, approved in force", approvedOrder(1), inForce, revisionOffer(), manager, {Id::editPricing, Id::close},
         {Id::cancel}},
        {"approver, approved in force", approvedOrder(1), inForce, revisionOffer(), approver, {Id::close}, {}},
        {"manager, approved and superseded", approvedOrder(2), superseded, revisionOffer(), manager, {Id::close}, {}},
        {"manager, rejected", approvedOrder(), revision(Status::rejected), revisionOffer(), manager, {Id::close}, {}},
        {"manager, cancelled", approvedOrder(), revision(Status::cancelled), revisionOffer(), manager, {Id::close}, {}},
        {"nobody, awaiting the customer", approvedOrder(), awaitingCustomer, revisionOffer(), nobody, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto caps = OrderRevisionDetailCapabilities::resolve(c.order, c.revision, c.offer, c.user);
        const auto layout = OrderRevisionDetailActionLayout::resolve(caps, c.revision);
        EXPECT_EQ(layout.primaryActions, c.primary);
        EXPECT_EQ(layout.sheetActions, c.sheet);
        // An empty list must also be reported as no sheet.
        EXPECT_EQ(layout.hasSheet(), !c.sheet.isEmpty());
    }
    // The text contains the name of the enum type as well as the value, so renaming either has to
    // be matched here.
    EXPECT_EQ(orderRevisionDetailActionName(Id::editPricing), QStringLiteral("OrderRevisionDetailActionId.editPricing"));
}

// Offers open for the commercial staff and for who has access to the order; prices for the
// commercial staff alone.
TEST(OrderRevisionDetailLayoutTest, OfferLinksAndPricesFollowTheUser)
{
    Order order = approvedOrder();
    // approvedOrder() names manager-1 as creator. With somebody else there, the manager's access
    // below comes from his right and not from having made the order.
    order.createdByUserId = QStringLiteral("someone-else");
    Order shared = order;
    shared.visibleToUserIds = {QStringLiteral("staff-1")};
    // No right is given, so this person's access can come only from the list on the shared order,
    // which opens the offers but not the prices.
    const User plainStaff = staff(QStringLiteral("staff-1"));
    const OrderRevision r = revision(Status::pendingCustomerApproval);
    struct Case {
        const char *name;
        Order order;
        User user;
        bool canOpenOffers;
        bool canViewPricing;
    };
    for (const Case &c : {Case{"manager", order, manager, true, true}, Case{"seller", order, seller, true, true},
                          Case{"staff without access", order, plainStaff, false, false},
                          Case{"staff with access", shared, plainStaff, true, false}, Case{"nobody", order, nobody, false, false}}) {
        SCOPED_TRACE(c.name);
        const auto caps = OrderRevisionDetailCapabilities::resolve(c.order, r, revisionOffer(), c.user);
        EXPECT_EQ(caps.canOpenOffers, c.canOpenOffers);
        EXPECT_EQ(caps.canViewPricing, c.canViewPricing);
    }
}
