/*
 * Takes one offer of three units through two submits with no back end, checking the orders made
 * and the contact details written back. The fixture gives the test its own preferences directory
 * and freshly installed repositories before anything is saved. The test then stores an offer and
 * one order on it, calls the submit handler, and reads the results back through the same
 * repositories. The second submit depends on what the first one stored, so the steps cannot be
 * reordered.
 */
#include "core/firebase/firebase_bootstrap.h"
#include "core/startup/app_repository_registry.h"
#include "core/stores/local_preferences.h"
#include "features/offers/repositories/offer_repositories.h"
#include "features/offers/repositories/offer_repository.h"
#include "features/orders/creation/create_order_controller.h"
#include "features/orders/creation/create_order_submit_handler.h"
#include "features/orders/store/order_repositories.h"
#include "features/orders/store/order_repository.h"
#include "tests/features/auth/accounts_fixture.h"
#include "tests/features/orders/order_fixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orderstest {
namespace {

using namespace orderfixtures;
using accounts::succeed;
using accounts::valueOf;
using features::offers::Offer;

// No back end and nobody signed in: the same submit runs in this process, on the device's lists.
class OrderCreationLocalOnlyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here leaves SetUp early, so the preferences are not pointed into a
        // directory that could not be created.
        ASSERT_TRUE(dir.isValid());
        LocalPreferences::resetInstanceForTesting(dir.filePath(QStringLiteral("prefs")));
        FirebaseBootstrap::resetForTesting();
        // The registry is emptied before the two installs, since a reset after them would drop the
        // repositories the test needs.
        AppRepositoryRegistry::resetForTesting();
        features::offers::OfferRepositories::install();
        OrderRepositories::install();
    }
    void TearDown() override { AppRepositoryRegistry::resetForTesting(); }

    QTemporaryDir dir;
};

TEST_F(OrderCreationLocalOnlyTest, TheFreeUnitsAreMadeHereAndTheMissingPhoneGoesOnTheOfferInE164)
{
    Offer offer;
    offer.id = QStringLiteral("local-offer");
    offer.offerNumber = QStringLiteral("7F00");
    offer.customerTitle = QStringLiteral("Ege Su");
    offer.city = QStringLiteral("Izmir");
    offer.contactName = QStringLiteral("Ayla Demir");
    // contactPhone stays unset while contactName is filled, so the submit has just the phone to
    // complete.
    offer.quantity = 3;
    offer.priceExclVat = 900;
    offer.priceInclVat = 1080;
    offer.date = QDateTime(QDate(2026, 3, 2), QTime(9, 30));
    offer.material = QStringLiteral("Galvaniz");
    succeed(AppRepositoryRegistry::offerRepository().saveOffer(offer));
    Order taken = plainOrder(QStringLiteral("taken"));
    taken.sourceOfferId = offer.id;
    // Unit indices start at 1, so this order holds the middle one of units 1 to 3.
    taken.sourceOfferUnitIndex = 2;
    taken.status = OrderStatus::approved;
    succeed(AppRepositoryRegistry::orderRepository().saveOrder(taken));

    // The entered name loses to the offer's own, the phone is read as a TR number, and the notes
    // are trimmed.
    const OrderCreationOutcome outcome = valueOf(CreateOrderSubmitHandler::submit(
        QStringLiteral("Someone Else"), QStringLiteral("532 123 45 67"), nullptr, {}, {}, offer, QStringLiteral("TR"),
        OrderPriority::low, QStringLiteral("  Side gate  ")));
    EXPECT_FALSE(CreateOrderController::instance().isSubmitting());
    ASSERT_EQ(outcome.created.size(), 2);
    EXPECT_EQ(outcome.created.at(0).sourceOfferNumber, QStringLiteral("7F00-1"));
    // The suffix is the unit's index, not the position in the list: the second order made is for
    // unit 3.
    EXPECT_EQ(outcome.created.at(1).sourceOfferNumber, QStringLiteral("7F00-3"));
    EXPECT_EQ(outcome.takenUnitIndices, QList<qint64>{2});
    for (const Order &order : outcome.created) {
        EXPECT_EQ(order.contactPhone, QStringLiteral("+905321234567"));
        EXPECT_EQ(order.contactName, QStringLiteral("Ayla Demir"));
        EXPECT_EQ(order.specialNotes, QStringLiteral("Side gate"));
        EXPECT_FALSE(order.createdByUserId.has_value()) << "nobody is signed in";
    }
    // Reading the offer back shows that the phone was saved with it and not only copied to the
    // orders.
    const std::optional<Offer> completed = valueOf(AppRepositoryRegistry::offerRepository().getOfferById(offer.id));
    ASSERT_TRUE(completed.has_value());
    EXPECT_EQ(completed->contactPhone, QStringLiteral("+905321234567"));
    EXPECT_EQ(completed->contactName, QStringLiteral("Ayla Demir"));
    // One order saved above plus the two just made.
    EXPECT_EQ(valueOf(AppRepositoryRegistry::orderRepository().getOrdersBySourceOfferId(offer.id)).size(), 3);

    // The next submit finds every unit taken and stores nothing.
    const OrderCreationOutcome again = valueOf(CreateOrderSubmitHandler::submit(
        QString(), QStringLiteral("532 123 45 67"), nullptr, {}, {}, *completed, QStringLiteral("TR"), OrderPriority::low, QString()));
    EXPECT_TRUE(again.created.isEmpty());
    EXPECT_EQ(again.takenUnitIndices, (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(valueOf(AppRepositoryRegistry::orderRepository().getOrdersBySourceOfferId(offer.id)).size(), 3);
}

} // namespace
} // namespace orderstest
