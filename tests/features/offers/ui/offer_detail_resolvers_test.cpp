/*
 * Checks, without a window or a store, how an offer, its orders, a pending discount request and a
 * user turn into permitted actions, their places on the page and the text rows shown. The first
 * test passes each case through OfferDetailCapabilities::resolve and hands the result, with the
 * pricing flag, to OfferDetailActionLayout::resolve. The order links that the capabilities depend
 * on are shared state, so each case installs or clears them before it resolves, and the fixture
 * clears them at the end. The row tests pass the language explicitly and compare against labels
 * translated the same way.
 */
#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "features/offers/pages/offer_detail/offer_detail_action_layout.h"
#include "features/offers/pages/offer_detail/offer_detail_capabilities.h"
#include "features/offers/pages/offer_detail/offer_detail_display.h"
#include "features/offers/pages/offer_detail/offer_detail_order_links.h"
#include "features/offers/utils/offer_discount_display.h"
#include "features/offers/utils/offer_margin_display.h"
#include "tests/features/offers/offer_fixtures.h"

#include <gtest/gtest.h>

#include <functional>

using namespace features;
using namespace features::offers;
using Id = OfferDetailActionId;

namespace {

// Root and manager both hold all permissions, so cases that differ between them turn on the role
// flag or on the user id.
auth::AppUser root() { return offerfixtures::user("root").withIsRoot(true).withAllPermissions(); }
// The default id is the one pendingRequest() assigns the request to. Pass another id, such as m2,
// for a manager who may not answer it.
auth::AppUser manager(const QString &id = QStringLiteral("m1")) { return offerfixtures::user(id).withIsManager(true).withAllPermissions(); }
// A salesperson who made the offer.
auth::AppUser seller() { return offerfixtures::user("s1").withCreateQuotes(true); }
// No rights; sees the offer because it was shared with them.
auth::AppUser plain() { return offerfixtures::user("p1"); }

// The ids here must match seller() and plain(), or the cases would test strangers to the offer.
// Three units let a case leave some of them free.
Offer sellersOffer()
{
    Offer offer = offerfixtures::plainOffer();
    offer.createdByUserId = QStringLiteral("s1");
    offer.visibleToUserIds = {QStringLiteral("p1")};
    offer.quantity = 3;
    return offer;
}

// The requester and the assigned manager decide who may cancel and who may answer, so their ids
// must match seller() and the default manager(). The status is left at its default.
DiscountRequest pendingRequest()
{
    DiscountRequest request;
    request.id = QStringLiteral("dr1");
    request.offerId = sellersOffer().id;
    request.requestedByUserId = QStringLiteral("s1");
    request.assignedManagerUserId = QStringLiteral("m1");
    request.reason = QStringLiteral("Competitor is cheaper");
    return request;
}

// The unit counts from 1 and also forms the id and the number: order(2) is "o2", "WO-2" for unit
// 2. Two orders for one unit in the same list would therefore share an id.
OfferLinkedOrder order(qint64 unit, bool cancelled = false)
{
    return OfferLinkedOrder{QStringLiteral("o%1").arg(unit), unit, cancelled, QStringLiteral("18CC251F400"),
                            QStringLiteral("WO-%1").arg(unit)};
}

// Orders as the orders feature will hand them over: root, managers and order makers create; a unit
// is free when no non-cancelled order took it.
void installOrders()
{
    OfferDetailOrderLinks links;
    // The cases hand their orders straight to resolve, so loading has nothing to deliver.
    links.loadLinkedOrders = [](QString) -> QCoro::Task<QList<OfferLinkedOrder>> { co_return {}; };
    links.canCreateOrder = [](const auth::AppUser &u) { return u.isRoot() || u.isManager() || u.createOrders(); };
    links.canCreateFromOffer = [](const Offer &offer, const QList<OfferLinkedOrder> &orders) {
        // With quantity 3 and active orders for units 1 and 3, unit 1 is taken, unit 2 is not, and
        // the answer is true at once. A quantity of 0 skips the loop and gives false.
        for (qint64 unit = 1; unit <= offer.quantity; ++unit) {
            // A cancelled order gives its unit back: order(1, true) alone leaves unit 1 free.
            const bool taken = std::any_of(orders.begin(), orders.end(),
                                           [unit](const OfferLinkedOrder &o) { return !o.isCancelled && o.unitIndex == unit; });
            if (!taken)
                return true;
        }
        return false;
    };
    // Both open links finish at once, since resolving capabilities and layout opens no page.
    links.openCreateOrder = [](QWidget *, Offer, QList<OfferLinkedOrder>) -> QCoro::Task<void> { co_return; };
    links.openOrderDetail = [](QWidget *, QString) -> QCoro::Task<void> { co_return; };
    OfferDetailOrderLinks::install(std::move(links));
}

class OfferDetailResolvers : public ::testing::Test {
protected:
    void TearDown() override { OfferDetailOrderLinks::install({}); }
};

} // namespace

// What each user gets where, for the situations that move actions between places.
TEST_F(OfferDetailResolvers, CapabilitiesAndLayoutByUserAndState)
{
    struct Case {
        const char *name;
        // True installs the links above and false clears them. Without links even root is not
        // offered an order, which one of the cases checks.
        bool ordersExist;
        Offer offer;
        QList<OfferLinkedOrder> orders;
        // Empty means no request is waiting. A waiting request takes pricing edits and new
        // discount requests out of the layout until it is answered.
        std::optional<DiscountRequest> pending;
        std::optional<auth::AppUser> user;
        // The three lists are compared in order, so moving an action within a list fails a case
        // just as dropping it does.
        QList<Id> shortcuts;
        QList<Id> priority;
        QList<Id> sheet;
        // The default lets a case leave this out; an empty function is skipped in the loop. It
        // serves for capabilities that the layout alone does not reveal.
        std::function<void(const OfferDetailCapabilities &)> check = {};
    };
    Offer revision = sellersOffer();
    revision.isRevision = true;
    Offer legacy = sellersOffer();
    // An offer without a module configuration loses both the pricing edit and the discount
    // request, even for the seller who made it.
    legacy.hasModuleConfiguration = false;

    // The pricing edit moves between places. It is primary while no order can be made, ges to the
    // sheet when a manager can still order unit 2, and is primary again once units 1, 2 and 3 are
    // taken. A seller loses it at that point, and the discount request becomes primary instead.
    const QList<Case> cases{
        {"seller, nothing pending: edits, may ask for a discount", false, sellersOffer(), {}, std::nullopt, seller(),
         {Id::viewPdf}, {Id::editPricing}, {Id::recordAccess, Id::requestDiscount}},
        {"manager without orders: edit is primary", false, sellersOffer(), {}, std::nullopt, manager(),
         {Id::viewPdf}, {Id::editPricing}, {Id::recordAccess, Id::deleteOffer}},
        {"orders unset: nobody is offered an order", false, sellersOffer(), {}, std::nullopt, root(),
         {Id::viewPdf}, {Id::editPricing}, {Id::recordAccess, Id::deleteOffer},
         [](const OfferDetailCapabilities &c) { EXPECT_FALSE(c.canCreateOrder); }},
        {"pending, seen by the requester: only cancel, no PDF", false, sellersOffer(), {}, pendingRequest(), seller(),
         {Id::viewPdf}, {}, {Id::recordAccess},
         [](const OfferDetailCapabilities &c) {
             // The seller is the requester here, so cancelling is allowed while answering is not.
             EXPECT_TRUE(c.canCancelDiscountRequest);
             EXPECT_FALSE(c.canFulfillDiscountRequest);
             EXPECT_FALSE(c.canRequestDiscount);
             // The layout still lists viewPdf as a shortcut. Whether it can be opened is a
             // separate capability, so both have to be checked.
             EXPECT_FALSE(c.canOpenPdf);
         }},
        {"pending, seen by the assigned manager: fulfil and reject", false, sellersOffer(), {}, pendingRequest(), manager(),
         {Id::viewPdf}, {}, {Id::recordAccess, Id::deleteOffer},
         [](const OfferDetailCapabilities &c) {
             // Manager m1 is the one the request is assigned to. The next case gives the same
             // rights to m2 and expects a refusal.
             EXPECT_TRUE(c.canFulfillDiscountRequest);
             EXPECT_TRUE(c.canRejectDiscountRequest);
             EXPECT_FALSE(c.canCancelDiscountRequest);
             // Pricing stays closed even to the manager who can answer, for as long as the request
             // is pending.
             EXPECT_FALSE(c.canEditPricing);
         }},
        {"pending, another manager: may not answer", false, sellersOffer(), {}, pendingRequest(), manager("m2"),
         {Id::viewPdf}, {}, {Id::recordAccess, Id::deleteOffer},
         [](const OfferDetailCapabilities &c) { EXPECT_FALSE(c.canFulfillDiscountRequest); }},
        {"pending, root answers any request", false, sellersOffer(), {}, pendingRequest(), root(),
         {Id::viewPdf}, {}, {Id::recordAccess, Id::deleteOffer},
         [](const OfferDetailCapabilities &c) { EXPECT_TRUE(c.canRejectDiscountRequest); }},
        {"pending with orders: create order shown, disabled with its hint", true, sellersOffer(), {}, pendingRequest(), manager(),
         {Id::viewPdf}, {Id::createOrder}, {Id::recordAccess, Id::deleteOffer},
         [](const OfferDetailCapabilities &c) {
             // Three separate answers: the action is shown, it cannot be used yet, and the hint
             // tells the user why.
             EXPECT_TRUE(c.canCreateOrder);
             EXPECT_FALSE(c.isCreateOrderEnabled);
             EXPECT_TRUE(c.showCreateOrderPendingHint);
         }},
        {"units 1 and 3 of 3 taken: still an order to make", true, sellersOffer(), {order(1), order(3)}, std::nullopt, manager(),
         {Id::viewPdf, Id::viewLinkedOrders}, {Id::createOrder}, {Id::recordAccess, Id::editPricing, Id::deleteOffer},
         [](const OfferDetailCapabilities &c) { EXPECT_TRUE(c.isCreateOrderEnabled); }},
        {"all units taken: edit pricing becomes primary for a manager", true, sellersOffer(), {order(1), order(2), order(3)},
         std::nullopt, manager(), {Id::viewPdf, Id::viewLinkedOrders}, {Id::editPricing}, {Id::recordAccess, Id::deleteOffer},
         [](const OfferDetailCapabilities &c) { EXPECT_EQ(c.activeLinkedOrders.size(), 3); }},
        {"all units taken: a seller may no longer edit", true, sellersOffer(), {order(1), order(2), order(3)}, std::nullopt,
         seller(), {Id::viewPdf, Id::viewLinkedOrders}, {Id::requestDiscount}, {Id::recordAccess}},
        {"one cancelled order only: no shortcut, seller edits", true, sellersOffer(), {order(1, true)}, std::nullopt, seller(),
         {Id::viewPdf}, {Id::editPricing}, {Id::recordAccess, Id::requestDiscount},
         [](const OfferDetailCapabilities &c) {
             // A cancelled order does not count as linked, so the shortcut to linked orders is
             // absent and the seller may still edit.
             EXPECT_FALSE(c.hasActiveLinkedOrder);
             EXPECT_TRUE(c.activeLinkedOrders.isEmpty());
         }},
        {"revision offer, plain user: no PDF, no order, nothing to do", true, revision, {}, std::nullopt, plain(),
         {}, {}, {}},
        {"revision offer, manager: edit, no order", true, revision, {}, std::nullopt, manager(),
         {Id::viewPdf}, {Id::editPricing}, {Id::recordAccess, Id::deleteOffer}},
        {"legacy offer: neither edit nor request", false, legacy, {}, std::nullopt, seller(),
         {Id::viewPdf}, {}, {Id::recordAccess}},
        {"nobody signed in: the PDF link alone", true, sellersOffer(), {}, std::nullopt, std::nullopt,
         {Id::viewPdf}, {}, {}},
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The links are set for each case in turn, because those of the previous case would
        // otherwise still be in force.
        if (c.ordersExist)
            installOrders();
        else
            OfferDetailOrderLinks::install({});
        const OfferDetailCapabilities caps = OfferDetailCapabilities::resolve(c.orders, c.offer, c.pending, c.user);
        // The pricing flag is worked out from the offer and the user, as a plain user on a
        // revision offer gets no PDF shortcut and no record access.
        const OfferDetailActionLayout layout =
            OfferDetailActionLayout::resolve(caps, OfferDetailDisplay::showPricingFor(c.offer, c.user));
        EXPECT_EQ(layout.shortcuts, c.shortcuts);
        EXPECT_EQ(layout.priority, c.priority);
        EXPECT_EQ(layout.sheet, c.sheet);
        // hasSheet and isEmpty must agree with the lists, so their expected values are derived
        // from the case and not written out.
        EXPECT_EQ(layout.hasSheet(), !c.sheet.isEmpty());
        EXPECT_EQ(layout.isEmpty(), c.shortcuts.isEmpty() && c.priority.isEmpty() && c.sheet.isEmpty());
        if (c.check)
            c.check(caps);
    }
}

namespace {

QStringList labels(const QList<OfferDetailInfoRow> &rows)
{
    QStringList out;
    for (const OfferDetailInfoRow &row : rows)
        out << row.label;
    return out;
}

QString valueOf(const QList<OfferDetailInfoRow> &rows, const QString &label)
{
    for (const OfferDetailInfoRow &row : rows) {
        if (row.label == label)
            return row.value;
    }
    return QStringLiteral("<none>");
}

// The language is passed explicitly, so the expected texts do not depend on what another test made
// current.
QString en(const char *key)
{
    return LabelTranslation::translate(QString::fromLatin1(key), QStringLiteral("en"));
}

} // namespace

TEST(OfferDetailDisplayRows, PricingRowsByKindOfOffer)
{
    Offer base = offerfixtures::plainOffer();
    base.priceExclVat = 1000;
    base.priceInclVat = 1200;
    base.currency = QStringLiteral("TL");
    // The rate is set on the TL offer too, to show that the exchange row depends on the currency
    // and not on the rate alone.
    base.exchangeRate = 40.5;

    Offer vatFree = base;
    // The total then comes from the price without VAT: 1,000.00 TL instead of 1,200.00 TL.
    vatFree.isVatFree = true;
    Offer customerCost = base;
    customerCost.isRevision = true;
    // The cost already includes VAT and is added to the price with VAT: 1,200 + 500 gives the
    // 1,700.00 TL expected below.
    customerCost.revisionOperationalCostInclVat = 500;
    customerCost.revisionOperationalCostBearer = QStringLiteral("customer");
    Offer customerCostVatFree = customerCost;
    customerCostVatFree.isVatFree = true;
    Offer firmCost = customerCost;
    // The cost of 500 is still on the offer, but when the firm bears it, it gets no row and the
    // total stays 1,200.00 TL.
    firmCost.revisionOperationalCostBearer = QStringLiteral("company");
    Offer usd = base;
    usd.currency = QStringLiteral("USD");

    // The translated label holds a placeholder for the rate. The base prices agree with the number
    // put in: 1,200 is 1,000 plus 20 percent.
    const QString incl = en("incl_vat").replace(QStringLiteral("{rate}"), QStringLiteral("20"));
    struct Case {
        const char *name;
        Offer offer;
        QStringList labels;
        // An empty text means the amount is not compared; the labels and the single emphasized row
        // still are.
        QString total;
    };
    const QList<Case> cases{
        {"ordinary TL offer with a rate: no exchange row", base,
         {en("excl_vat"), incl, en("create_offer_currency")}, "1,200.00 TL"},
        {"VAT-free: no excl. row, total without VAT", vatFree,
         {en("create_offer_vat_free"), en("create_offer_currency")}, "1,000.00 TL"},
        {"cost borne by the customer: tank price, cost, total with the cost", customerCost,
         {en("offer_detail_tank_price_excl_vat"), en("offer_detail_revision_operational_cost"), incl, en("create_offer_currency")},
         "1,700.00 TL"},
        {"customer cost on a VAT-free revision: no tank price row", customerCostVatFree,
         {en("offer_detail_revision_operational_cost"), en("create_offer_vat_free"), en("create_offer_currency")},
         QString()},
        {"cost borne by the firm: ordinary rows and total", firmCost,
         {en("excl_vat"), incl, en("create_offer_currency")}, "1,200.00 TL"},
        {"USD with a rate: exchange row", usd,
         {en("excl_vat"), incl, en("create_offer_currency"), en("offer_detail_exchange_rate")}, "1,200.00 USD"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const OfferDetailDisplay display = OfferDetailDisplay::fromOffer(c.offer, QStringLiteral("en"), true);
        EXPECT_EQ(labels(display.pricingRows), c.labels);
        // The total is found by its emphasis, because its label differs between offers with VAT
        // and VAT-free ones.
        const auto total = std::find_if(display.pricingRows.begin(), display.pricingRows.end(),
                                        [](const OfferDetailInfoRow &r) { return r.emphasized; });
        // Must stop the test here, since the iterator is dereferenced below.
        ASSERT_NE(total, display.pricingRows.end());
        EXPECT_EQ(std::count_if(display.pricingRows.begin(), display.pricingRows.end(),
                                [](const OfferDetailInfoRow &r) { return r.emphasized; }),
                  1);
        if (!c.total.isEmpty()) {
            EXPECT_EQ(total->value, c.total);
        }
    }
    EXPECT_EQ(valueOf(OfferDetailDisplay::fromOffer(usd, "en", true).pricingRows, en("offer_detail_exchange_rate")), "40.50");
}

TEST(OfferDetailDisplayRows, RevisionOfferHiddenPricingAndLegacyModules)
{
    Offer revision = offerfixtures::plainOffer();
    revision.isRevision = true;
    // Notes of spaces only count as no notes, so the terms list below has no row for them.
    revision.specialNotes = QStringLiteral("  ");
    // On a revision offer the price is hidden from users without quoting rights and when nobody is
    // signed in. On an ordinary offer it is shown even without a user.
    EXPECT_FALSE(OfferDetailDisplay::showPricingFor(revision, offerfixtures::user("p1")));
    EXPECT_FALSE(OfferDetailDisplay::showPricingFor(revision, std::nullopt));
    EXPECT_TRUE(OfferDetailDisplay::showPricingFor(revision, offerfixtures::user("q").withCreateQuotes(true)));
    EXPECT_TRUE(OfferDetailDisplay::showPricingFor(offerfixtures::plainOffer(), std::nullopt));

    const OfferDetailDisplay hidden = OfferDetailDisplay::fromOffer(revision, "en", false);
    EXPECT_TRUE(hidden.pricingRows.isEmpty());
    // Hiding the price also removes the payment type, which otherwise opens the terms, as the last
    // check of this test shows.
    EXPECT_EQ(labels(hidden.termsRows), (QStringList{en("offer_detail_shipping"), en("offer_detail_assembly")}));

    Offer legacy = offerfixtures::plainOffer();
    legacy.hasModuleConfiguration = false;
    legacy.quantity = 1200;
    legacy.specialNotes = QStringLiteral("  Crane needed ");
    const OfferDetailDisplay shown = OfferDetailDisplay::fromOffer(legacy, "en", true);
    // Without a module configuration the row stays and carries a fixed text in place of the
    // modules.
    EXPECT_EQ(valueOf(shown.tankRows, en("offer_detail_module_config")), en("offer_order_legacy_configuration"));
    EXPECT_EQ(valueOf(shown.tankRows, en("create_offer_quantity")), "1,200");
    // The spaces around the notes are trimmed before they are shown.
    EXPECT_EQ(valueOf(shown.termsRows, en("create_offer_special_notes")), "Crane needed");
    EXPECT_EQ(labels(shown.termsRows).first(), en("create_offer_payment_type_label"));
}

TEST(OfferDetailDisplayRows, DiscountPercentFollowsTheLanguage)
{
    struct Case {
        double percent;
        const char *language;
        QString value;
    };
    // The language decides the place of the sign, the space before it and the decimal mark. Whole
    // percentages have no decimals and others have two: 12.5 becomes "12.50%" in English and
    // "%12,50" in Turkish.
    const QList<Case> cases{
        {10, "tr", "%10"}, {10, "de", "10 %"}, {10, "en", "10%"}, {12.5, "en", "12.50%"}, {12.5, "tr", "%12,50"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.percent).arg(c.language).toStdString());
        Offer offer = offerfixtures::plainOffer();
        offer.discountPercent = c.percent;
        // An amount is set as well, to show that the percentage wins when both are present.
        offer.discountAmountInclVat = 300;
        const OfferDetailDisplay display = OfferDetailDisplay::fromOffer(offer, c.language, true);
        // The discount opens the pricing rows and must read the same as the helper's own text.
        EXPECT_EQ(display.pricingRows.first().value, c.value);
        EXPECT_EQ(OfferDiscountDisplay::detailValue(offer, c.language), c.value);
    }
    // With no percentage set, the discount falls back on the amount, 1,500.00 TL.
    Offer amount = offerfixtures::plainOffer();
    amount.discountAmountInclVat = 1500;
    amount.additionalMarginPercent = 4;
    EXPECT_EQ(OfferDiscountDisplay::detailValue(amount, "en"), "1,500.00 TL");
    EXPECT_EQ(OfferDiscountDisplay::format(amount, "en"), "1,500.00 TL discount");
    EXPECT_EQ(OfferMarginDisplay::format(amount, "en"), "4% additional margin");
    // An offer without a margin gives an empty text, not a zero.
    EXPECT_EQ(OfferMarginDisplay::detailValue(offerfixtures::plainOffer(), "en"), "");
}
