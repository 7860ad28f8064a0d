/*
 * Checks the order creation rules as plain functions on offers and orders built in memory, with no
 * repository or server set up. An offer and its existing orders decide which units are free; the
 * builder turns each free unit into one order, and the hint and the availability check must agree
 * with it on the same input. Further tests cover merging two lookups of orders before units are
 * counted, filling in missing contact details, and the rows of the preview cards. The two helpers
 * share the id offer-7, which ties existing orders to the offer, so it has to change in both
 * together.
 */
#include "core/stores/app_settings.h"
#include "features/orders/creation/create_order_controller.h"
#include "features/orders/creation/create_order_submit_handler.h"
#include "features/orders/creation/order_create_display.h"
#include "features/orders/domain/rules/order_create_contact_policy.h"
#include "features/orders/domain/rules/order_from_offer_builder.h"
#include "features/orders/domain/rules/order_offer_unit_availability.h"
#include "tests/features/orders/order_fixtures.h"

#include <gtest/gtest.h>

namespace orderstest {
namespace {

using namespace orderfixtures;
using features::offers::Offer;

// A complete offer, so a test blanks only the field it is about. The prices are totals for the
// whole offer: with quantity 3, 3000 and 3600 come to 1000 and 1200 per unit.
Offer anOffer(qint64 quantity)
{
    Offer offer;
    offer.id = QStringLiteral("offer-7");
    offer.offerNumber = QStringLiteral("19A2B");
    offer.customerTitle = QStringLiteral("Ege Su");
    offer.city = QStringLiteral("Izmir");
    offer.contactName = QStringLiteral("Ayla Demir");
    offer.contactPhone = QStringLiteral("+905321234567");
    offer.currency = QStringLiteral("EUR");
    offer.priceExclVat = 3000;
    offer.priceInclVat = 3600;
    offer.exchangeRate = 35.5;
    offer.quantity = quantity;
    offer.date = QDateTime(QDate(2026, 3, 2), QTime(9, 30));
    offer.aFull = 2;
    offer.bFull = 3;
    offer.hFull = 2;
    offer.volume = 16.2;
    offer.material = QStringLiteral("Galvaniz");
    offer.createdByUserId = QStringLiteral("quoter");
    offer.visibleToUserIds = {QStringLiteral("viewer")};
    return offer;
}

// Without an id the unit number makes one, such as unit-2, so two different orders on the same
// unit need explicit ids to be told apart.
Order onUnit(qint64 unit, OrderStatus status, const QString &id = {})
{
    Order order = plainOrder(id.isEmpty() ? QStringLiteral("unit-%1").arg(unit) : id);
    order.sourceOfferId = QStringLiteral("offer-7");
    order.sourceOfferUnitIndex = unit;
    order.status = status;
    return order;
}

QList<qint64> unitsOf(const QList<Order> &orders)
{
    QList<qint64> units;
    for (const Order &order : orders)
        units << order.sourceOfferUnitIndex;
    return units;
}

// Which units a submit makes, what they are numbered and what the screen's hint says, for the
// shapes of occupancy the screen meets.
TEST(OrderCreationTableTest, EveryFreeUnitBecomesOneOrderAndTheHintCountsThem)
{
    // A cancelled order frees its unit, while pending and approved ones hold it. Numbers keep the
    // unit's own index, so with unit 2 taken the list runs 19A2B-1, 19A2B-3. A single unit gets
    // the bare offer number and no hint, and quantity 0 is treated the same way.
    const struct {
        const char *name;
        qint64 quantity;
        QList<Order> existing;
        QList<qint64> units;
        QStringList numbers;
        std::optional<QString> hint;
    } cases[] = {
        {"three free units", 3, {}, {1, 2, 3}, {"19A2B-1", "19A2B-2", "19A2B-3"}, QStringLiteral("3 separate order records will be created.")},
        {"unit 2 taken", 3, {onUnit(2, OrderStatus::approved)}, {1, 3}, {"19A2B-1", "19A2B-3"},
         QStringLiteral("Orders will be created for the remaining 2 of 3 units.")},
        {"unit 2 cancelled", 3, {onUnit(2, OrderStatus::cancelled)}, {1, 2, 3}, {"19A2B-1", "19A2B-2", "19A2B-3"},
         QStringLiteral("3 separate order records will be created.")},
        {"every unit taken", 2, {onUnit(1, OrderStatus::pendingApproval), onUnit(2, OrderStatus::approved)}, {}, {},
         QStringLiteral("Orders will be created for the remaining 0 of 2 units.")},
        {"a single tank", 1, {}, {1}, {"19A2B"}, std::nullopt},
        {"quantity 0 counts as one", 0, {}, {1}, {"19A2B"}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Offer offer = anOffer(c.quantity);
        const QList<Order> made =
            OrderFromOfferBuilder::build(c.existing, offer, OrderPriority::high, QStringLiteral("  Deliver before noon \n"),
                                         QStringLiteral("clerk"), at(42));
        EXPECT_EQ(unitsOf(made), c.units);
        QStringList numbers;
        for (const Order &order : made)
            numbers << order.sourceOfferNumber;
        EXPECT_EQ(numbers, c.numbers);
        EXPECT_EQ(OrderCreateDisplay::unitsHint(c.existing, offer, QStringLiteral("en")), c.hint);
        // The yes-or-no check must match the builder: it is true exactly when there is a unit to
        // make, so only the row with both units taken expects false.
        EXPECT_EQ(OrderOfferUnitAvailability::canCreateFromOffer(offer, c.existing), !c.units.isEmpty());
    }
}

TEST(OrderCreationTableTest, AnOrderCarriesOneUnitsShareOfTheOfferAndItsDetails)
{
    const Offer offer = anOffer(3);
    // The creator and the time are passed in, so createdAt can be compared exactly.
    const QList<Order> made = OrderFromOfferBuilder::build({}, offer, OrderPriority::urgent, QStringLiteral("  Crane needed  "),
                                                           QStringLiteral("clerk"), at(42));
    ASSERT_EQ(made.size(), 3);
    QSet<QString> ids;
    for (const Order &order : made) {
        ids.insert(order.id);
        EXPECT_EQ(order.sourceOfferId, offer.id);
        // sourceOfferQuantity keeps the offer's 3 while the order's own quantity is 1, because an
        // order stands for a single unit.
        EXPECT_EQ(order.sourceOfferQuantity, 3);
        EXPECT_EQ(order.quantity, 1);
        // value_or(0) turns a missing price into 0, which then fails against 1000 instead of
        // reading an empty optional.
        EXPECT_DOUBLE_EQ(order.sourceOfferUnitPriceExclVat.value_or(0), 1000);
        EXPECT_DOUBLE_EQ(order.sourceOfferUnitPriceInclVat.value_or(0), 1200);
        EXPECT_EQ(order.sourceOfferCurrency, QStringLiteral("EUR"));
        // The rate is copied whole; only the prices are divided by the quantity.
        EXPECT_EQ(order.sourceOfferExchangeRate, 35.5);
        EXPECT_EQ(order.sourceOfferDate, cloud::Timestamp::fromDateTime(offer.date));
        EXPECT_EQ(order.specialNotes, QStringLiteral("Crane needed"));
        EXPECT_EQ(order.priority, OrderPriority::urgent);
        EXPECT_EQ(order.status, OrderStatus::pendingApproval);
        EXPECT_EQ(order.createdAt, at(42));
        EXPECT_EQ(order.createdByUserId, QStringLiteral("clerk"));
        // The offer's own list, and its maker since someone else makes the orders.
        EXPECT_EQ(order.visibleToUserIds, (QStringList{"viewer", "quoter"}));
        EXPECT_EQ(order.contactPhone, offer.contactPhone);
        EXPECT_EQ(std::make_tuple(order.aFull, order.bFull, order.hFull), std::make_tuple(2, 3, 2));
        EXPECT_FALSE(order.workOrderNumber.has_value());
        EXPECT_EQ(order.schemaVersion, 5);
    }
    EXPECT_EQ(ids.size(), 3) << "every order has an id of its own";
    // Blank notes give orders without notes.
    EXPECT_TRUE(OrderFromOfferBuilder::build({}, offer, OrderPriority::normal, QStringLiteral(" \n "), QStringLiteral("clerk"), at())
                    .first()
                    .specialNotes.isEmpty());
}

// The lookups by source offer and by current source offer may both find an order: it counts once,
// as the later copy.
TEST(OrderCreationTableTest, OrdersFoundTwiceCountOnceAndTheLaterCopyWins)
{
    // Both copies have id a and unit 2 but differ in status, so the merged result shows which copy
    // was kept.
    Order revised = onUnit(2, OrderStatus::approved, QStringLiteral("a"));
    revised.activeSourceOfferId = QStringLiteral("offer-7");
    Order cancelledThen = onUnit(2, OrderStatus::cancelled, QStringLiteral("a"));
    const QList<Order> merged =
        OrderOfferUnitAvailability::mergeById({onUnit(1, OrderStatus::approved, QStringLiteral("b")), cancelledThen},
                                              {revised, onUnit(3, OrderStatus::approved, QStringLiteral("c"))});
    QStringList ids;
    for (const Order &order : merged)
        ids << order.id;
    // The later copy takes the place of the earlier one: a stays second, and c, found only in the
    // second list, comes last.
    EXPECT_EQ(ids, (QStringList{"b", "a", "c"}));
    EXPECT_EQ(merged.at(1).status, OrderStatus::approved);
    // Units 1, 2 and 3 are held, which leaves 4. Had the cancelled copy of a been kept, unit 2
    // would be free as well.
    EXPECT_EQ(OrderOfferUnitAvailability::availableUnitIndices(anOffer(4), merged), QList<qint64>{4});
}

// Only what the offer lacks is asked for, checked and filled in; a value it has is never touched.
TEST(OrderCreationTableTest, ContactCaptureAsksChecksAndFillsOnlyTheMissingFields)
{
    Offer both = anOffer(1);
    Offer noPhone = anOffer(1);
    // Spaces alone count as a missing phone. The offer named neither is copied after this line, so
    // it lacks the phone too.
    noPhone.contactPhone = QStringLiteral("  ");
    Offer neither = noPhone;
    neither.contactName.clear();

    EXPECT_FALSE(OrderCreateContactPolicy::needsContactCapture(both));
    EXPECT_TRUE(OrderCreateContactPolicy::needsContactPhone(noPhone));
    EXPECT_FALSE(OrderCreateContactPolicy::needsContactName(noPhone));

    // In expected, accepted input is {true, false} and refused input is {false, true}. A field the
    // offer already has is not checked, so empty entries pass for both, and noPhone passes without
    // a name.
    const struct {
        const char *name;
        Offer offer;
        QString contact;
        QString phone;
        CreateOrderContactValidationResult expected;
    } checks[] = {
        {"both present, nothing entered", both, QString(), QString(), {true, false}},
        {"phone missing and blank", noPhone, QString(), QStringLiteral(" "), {false, true}},
        {"phone missing and malformed", noPhone, QString(), QStringLiteral("12"), {false, true}},
        {"phone missing and valid, name not asked", noPhone, QString(), QStringLiteral("532 123 45 67"), {true, false}},
        {"both missing, name blank", neither, QStringLiteral(" "), QStringLiteral("532 123 45 67"), {false, true}},
        {"both missing and given", neither, QStringLiteral("Can"), QStringLiteral("532 123 45 67"), {true, false}},
    };
    for (const auto &c : checks) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CreateOrderSubmitHandler::validateContactInput(c.contact, c.phone, c.offer, QStringLiteral("TR")), c.expected);
    }
    // An empty phone and a malformed one give different message keys, so the check has to tell the
    // two apart.
    EXPECT_EQ(CreateOrderController::validateRequiredPhone(QStringLiteral(""), QStringLiteral("TR")),
              QStringLiteral("order_create_phone_required"));
    EXPECT_EQ(CreateOrderController::validateRequiredPhone(QStringLiteral("12"), QStringLiteral("TR")),
              QStringLiteral("create_offer_phone_format_error"));
    EXPECT_EQ(CreateOrderController::validateRequiredContactName(QStringLiteral("  ")),
              QStringLiteral("order_create_contact_name_required"));

    const Offer kept = OrderCreateContactPolicy::mergeContactDetails(QStringLiteral("Other"), QStringLiteral("+905551112233"), both);
    EXPECT_EQ(std::make_pair(kept.contactName, kept.contactPhone), std::make_pair(both.contactName, both.contactPhone));
    // The phone is trimmed as it is filled in, and the entered name is dropped because noPhone
    // already has one.
    const Offer filled = OrderCreateContactPolicy::mergeContactDetails(QStringLiteral(" Other "), QStringLiteral(" +905551112233 "), noPhone);
    EXPECT_EQ(std::make_pair(filled.contactName, filled.contactPhone),
              std::make_pair(QStringLiteral("Ayla Demir"), QStringLiteral("+905551112233")));
}

// The customer card lists the contact only when the offer has it; the tank card always has its
// four rows.
TEST(OrderCreationTableTest, TheCardsShowWhatTheOfferHas)
{
    Offer offer = anOffer(3);
    // With the phone gone but the name still set, the contact person row stays and no phone row
    // follows it.
    offer.contactPhone.clear();
    QStringList labels;
    for (const OrderCreateInfoRow &row : OrderCreateDisplay::customerPreviewRows(offer, QStringLiteral("en")))
        labels << row.label;
    EXPECT_EQ(labels, (QStringList{"Customer name", "City", "Contact person"}));
    // Without a module configuration the third row shows a fixed text in place of a value, so the
    // card keeps its four rows. The fourth row is the offer's quantity.
    offer.hasModuleConfiguration = false;
    const OrderCreatePreviewData tank = OrderCreateDisplay::fromOffer(offer, QStringLiteral("en"));
    ASSERT_EQ(tank.rows.size(), 4);
    EXPECT_EQ(tank.rows.at(2).value, QStringLiteral("Not available (older quote)"));
    EXPECT_EQ(tank.rows.at(3).value, QStringLiteral("3"));
}

} // namespace
} // namespace orderstest
