#include "cloud/backend/back_end.h"
#include "cloud/backend/back_end_session.h"
#include "cloud/backend/firebase_options.h"
#include "cloud/functions/back_end_functions.h"
#include "features/orders/creation/pages/create_order_page_skeleton.h"
#include "tests/features/orders/ui/create_order_page_fixture.h"

namespace orderstest {
namespace {

using testsupport::waitUntil;

// The screen on a computer of a real korvaline-server, with a second computer of the firm.
class CreateOrderPageLiveTest : public CreateOrderPageFixture<OrdersServerFixture> {
protected:
    std::shared_ptr<cloud::BackEndSession> sessionOf(const QString &email)
    {
        computerOf(email);
        return computers.back().second;
    }
};

// Two presses before the first one's answer: one set of orders, and the screen closes.
TEST_F(CreateOrderPageLiveTest, PressingSubmitTwiceMakesOneSetOfOrders)
{
    const Offer offer = seededOffer(3, true);
    signInUser(QStringLiteral("orders@a.test"));
    CreateOrderPage *page = openPage(offer);
    ASSERT_TRUE(page);
    EXPECT_EQ(unitsHint(page), QStringLiteral("3 separate order records will be created."));
    page->submit();
    page->submit();
    ASSERT_TRUE(waitUntil([&] { return closed(); }));
    ASSERT_TRUE(waitUntil([] { return !CreateOrderController::instance().isSubmitting(); }));
    QList<qint64> units;
    for (const Order &order : storedOrdersOf(offer.id))
        units << order.sourceOfferUnitIndex;
    std::sort(units.begin(), units.end());
    EXPECT_EQ(units, (QList<qint64>{1, 2, 3}));
}

// The screen is open on one computer while another makes every unit's order: the submit here
// makes nothing, the screen stays, and its button goes off once it has counted the units again.
TEST_F(CreateOrderPageLiveTest, AnotherComputerTakingEveryUnitLeavesNothingToMakeHere)
{
    const QString secondClerk = addStaff(firmA, QStringLiteral("orders2@a.test"), {{"createOrders", true}});
    const Offer offer = seededOffer(3, true, {secondClerk});
    signInUser(QStringLiteral("orders@a.test"));
    CreateOrderPage *page = openPage(offer);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->body()->submitButton()->isEnabled());

    OrderCreationRequest request;
    request.offer.id = offer.id;
    const std::shared_ptr<cloud::BackEndSession> other = sessionOf(QStringLiteral("orders2@a.test"));
    const cloud::MapValue answer = accounts::valueOf(
        other->functions().callable(OrderCreationFunctions::kCreateOrdersFromOffer).call(OrderCreationFunctions::requestData(request)));
    EXPECT_EQ(OrderCreationFunctions::readAnswer(answer).created.size(), 3);

    page->submit();
    ASSERT_TRUE(waitUntil([&] { return !page->isSaving() && !page->body()->submitButton()->isEnabled(); }));
    EXPECT_FALSE(closed());
    EXPECT_EQ(unitsHint(page), QStringLiteral("Orders will be created for the remaining 0 of 3 units."));
    EXPECT_EQ(storedOrdersOf(offer.id).size(), 3);
}

// Units held by orders this user may not see are counted once the back end has named them.
TEST_F(CreateOrderPageLiveTest, UnitsTakenOutOfSightAreCountedAfterASubmit)
{
    const Offer offer = seededOffer(2, true);
    seedOrder(anOrder(QStringLiteral("hidden"), quoter, {}, offer.id, 2));
    signInUser(QStringLiteral("orders@a.test"));
    CreateOrderPage *page = openPage(offer);
    ASSERT_TRUE(page);
    EXPECT_EQ(unitsHint(page), QStringLiteral("2 separate order records will be created.")) << "the hidden order is not seen";
    page->submit();
    ASSERT_TRUE(waitUntil([&] { return closed(); }));
    ASSERT_TRUE(closedWith_.has_value());
    EXPECT_EQ(closedWith_->sourceOfferUnitIndex, 1);
    EXPECT_EQ(storedOrdersOf(offer.id).size(), 2);
}

// The placeholder stands in for the form until the offer's orders are in from the server.
TEST_F(CreateOrderPageLiveTest, ThePlaceholderShowsUntilTheOrdersAreLoaded)
{
    const Offer offer = seededOffer(1, true);
    signInUser(QStringLiteral("orders@a.test"));
    auto *page = new CreateOrderPage(offer);
    // Before the event loop has run the lookup's answer in.
    EXPECT_TRUE(page->isLoadingExisting());
    EXPECT_TRUE(page->skeleton()->isVisibleTo(page));
    EXPECT_FALSE(page->body()->isVisibleTo(page));
    EXPECT_TRUE(page->inputBlocker()->isVisibleTo(page));
    window_ = std::make_unique<NavigatorWindow>(page, QSize(480, 1000));
    ASSERT_TRUE(waitUntil([&] { return !page->isLoadingExisting(); }));
    EXPECT_FALSE(page->skeleton()->isVisible());
    EXPECT_TRUE(page->body()->isVisible());
    EXPECT_EQ(unitsHint(page), QString()) << "a single tank has no hint";
}

} // namespace
} // namespace orderstest
