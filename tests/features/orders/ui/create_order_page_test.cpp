/*
 * Checks the create-order page through its widgets, the shared controller and the stored
 * documents. The first test takes an offer without a phone from two refused submits to a
 * successful one and then reads back the orders and the offer. The second uses an offer with
 * nothing left to order and sets the submitting flag by hand to check that the page is locked and
 * then released.
 */
#include "common/widgets/app_shake.h"
#include "features/orders/creation/pages/create_order_page_route.h"
#include "tests/features/orders/ui/create_order_page_fixture.h"
#include "ui/navigation/app_navigator.h"
#include "ui/scaffold/app_nested_page_header.h"

#include <QTest>

namespace orderstest {
namespace {

using testsupport::waitUntil;

using CreateOrderPageTest = CreateOrderPageFixture<OrdersBackendFixture>;

// Turns a missing error into an empty string, so that having no error can be compared like any
// text.
QString shownError(AppLabeledTextField *field)
{
    return field->displayedError().value_or(QString());
}

// An offer with a contact name but no phone: only the phone is asked for, its errors show from
// the first submit on, and the entered number lands on the offer and its orders in E.164.
TEST_F(CreateOrderPageTest, OnlyTheMissingPhoneIsAskedAndCheckedFromTheFirstSubmit)
{
    const Offer offer = seededOffer(3, false);
    // Unit 2 of 3 is already taken, which leaves units 1 and 3 and gives the hint "remaining 2 of
    // 3" below.
    seedOrder(anOrder(QStringLiteral("taken"), orderClerk, {}, offer.id, 2));
    signInUser(QStringLiteral("orders@a.test"));
    CreateOrderPage *page = openPage(offer);
    ASSERT_TRUE(page);

    EXPECT_EQ(page->header()->titleLabel()->text(), QStringLiteral("New Order - 19A2B"));
    EXPECT_EQ(page->contactField(), nullptr) << "the offer has a contact name";
    ASSERT_NE(page->phoneField(), nullptr);
    EXPECT_TRUE(page->body()->customerSection()->contactHint()->isVisibleTo(page));
    EXPECT_EQ(unitsHint(page), QStringLiteral("Orders will be created for the remaining 2 of 3 units."));
    EXPECT_EQ(page->priority(), OrderPriority::normal);
    EXPECT_EQ(page->notesField()->text(), QStringLiteral("Deliver before noon"));
    EXPECT_TRUE(page->body()->submitButton()->isEnabled());
    EXPECT_EQ(shownError(page->phoneField()->input()), QString()) << "no error before the first submit";

    AppShake *shake = page->body()->shake();
    page->submit();
    // Checked without waiting, because the field is validated within submit itself.
    EXPECT_EQ(shownError(page->phoneField()->input()), QStringLiteral("Please enter a phone number."));
    EXPECT_TRUE(shake->isShaking());
    // Not empty, yet no phone number either, so the second submit has to show the format error
    // instead of the missing-number one.
    page->phoneField()->setText(QStringLiteral("12"));
    page->submit();
    EXPECT_EQ(shownError(page->phoneField()->input()), LabelTranslation::translate(QStringLiteral("create_offer_phone_format_error")));
    // The one order found is the seeded one.
    EXPECT_EQ(storedOrdersOf(offer.id).size(), 1) << "nothing is stored while the contact is missing";

    // A Turkish mobile number, read in the country the user picks.
    page->onPhoneCountryChanged(QStringLiteral("TR"));
    EXPECT_EQ(page->phoneField()->country(), QStringLiteral("TR"));
    // Entered without a country code; with TR picked, 532 123 45 67 is stored as +905321234567.
    page->phoneField()->setText(QStringLiteral("532 123 45 67"));
    page->onPriorityChanged(OrderPriority::urgent);
    page->submit();
    ASSERT_TRUE(waitUntil([&] { return closed(); }));
    ASSERT_TRUE(closedWith_.has_value());
    EXPECT_EQ(closedWith_->sourceOfferUnitIndex, 1) << "the screen closes with the first order";
    const QList<Order> made = storedOrdersOf(offer.id);
    // The seeded order for unit 2 plus the new ones for units 1 and 3.
    ASSERT_EQ(made.size(), 3);
    for (const Order &order : made) {
        // The seeded order did not come from this form, so the entered values are not expected on
        // it.
        if (order.id == QLatin1String("taken"))
            continue;
        EXPECT_EQ(order.contactPhone, QStringLiteral("+905321234567"));
        EXPECT_EQ(order.priority, OrderPriority::urgent);
        EXPECT_EQ(order.specialNotes, QStringLiteral("Deliver before noon"));
    }
    // Read again from the store, since the local offer is still the copy without a phone. The name
    // is checked as well, to show that adding the phone left it in place.
    const Offer completed = Offer::fromFirestore(offer.id, stored(offerPath(firmA, offer.id)));
    EXPECT_EQ(completed.contactPhone, QStringLiteral("+905321234567"));
    EXPECT_EQ(completed.contactName, QStringLiteral("Ayla Demir"));
}

// With both contact fields on the offer nothing is asked; with every unit taken the button is
// off; while saving the screen takes no input and cannot be left.
TEST_F(CreateOrderPageTest, NoFieldsForACompleteOfferNoSubmitWithoutAFreeUnitAndNoLeavingWhileSaving)
{
    const Offer offer = seededOffer(2, true);
    // Both units of the offer are taken, so none is free and the submit button must be off.
    seedOrder(anOrder(QStringLiteral("one"), orderClerk, {}, offer.id, 1));
    seedOrder(anOrder(QStringLiteral("two"), orderClerk, {}, offer.id, 2));
    signInUser(QStringLiteral("orders@a.test"));
    CreateOrderPage *page = openPage(offer);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->contactField(), nullptr);
    EXPECT_EQ(page->phoneField(), nullptr);
    EXPECT_EQ(page->body()->customerSection()->contactHint(), nullptr);
    EXPECT_FALSE(page->body()->submitButton()->isEnabled());

    // Sets the flag directly on the shared controller, so the page can be checked in its saving
    // state without a submit running.
    CreateOrderController::instance().setSubmitting(true);
    EXPECT_TRUE(page->inputBlocker()->isVisible());
    EXPECT_FALSE(page->notesField()->isEnabled());
    // Leaving is tried both ways, through the page and through the navigator, and neither may
    // close it.
    page->requestBack();
    window_->navigator->handleBackRequest();
    // Lets queued events run first; otherwise a close that was merely still pending would go
    // unnoticed by the next check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(closed());
    EXPECT_NE(window_->find<CreateOrderPage>(), nullptr);
    CreateOrderController::instance().setSubmitting(false);
    EXPECT_FALSE(page->inputBlocker()->isVisible());
    page->requestBack();
    EXPECT_TRUE(waitUntil([&] { return closed(); }));
    // Going back closes the page without an order, unlike the successful submit in the test above.
    EXPECT_FALSE(closedWith_.has_value());
}

} // namespace
} // namespace orderstest
