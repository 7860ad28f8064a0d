/*
 * Runs the building, saving, editing and revising of offers against the fixture's back end, then
 * reads the stored document back to compare. A test signs a member in, sets up the configurator,
 * hands a price per tank to a controller, awaits the save and checks the store, the offers list or
 * the fakes. The controllers' hooks and the settings, configurator and list instances are
 * process-wide, so the base fixture resets them around each test. Signing in comes before
 * building, because an offer takes its creator from the signed-in user, and an edit session is
 * prepared before an edit is saved.
 */
#include "core/models/organization_settings.h"
#include "core/stores/app_settings.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/calculator/controllers/tank_configurator_controller.h"
#include "features/offers/controllers/create_offer_controller.h"
#include "features/offers/controllers/edit_offer_controller.h"
#include "features/offers/controllers/offers_list_controller.h"
#include "features/offers/controllers/price_adjustment_state.h"
#include "features/offers/backend/offer_price_check.h"
#include "features/offers/domain/offers_errors.h"
#include "features/offers/utils/tank_configurator_offer_loader.h"
#include "tests/core/support/log_capture.h"
#include "tests/features/offers/offers_backend_fixture.h"

#include <QWidget>

#include <stdexcept>

namespace offers {
namespace {

using calculator::tankConfigController;

// The failure text where a write is turned down because of who makes it. A price under the floor
// or a taken revision number shows up as the name of an exception class instead, so a test can
// tell which rule stopped the save.
const QString kDenied = QStringLiteral("permission-denied");

// Discount requests as the later work will store them: what was asked of them is recorded.
class FakeCreationRequests : public OfferCreationDiscountRequests {
public:
    // Says yes to every user, so this fake is never the reason a flow stops before the request
    // sheet.
    bool canOpenDuringCreation(const AppUser &) const override { return true; }
    QCoro::Task<std::optional<QString>> createRequestForOffer(QWidget *context, Offer offer, AppUser) override
    {
        requestedFor << offer.id;
        // The user closes the form while the sheet is open.
        if (closeFormMeanwhile)
            delete context;
        // Reads only the fake's own member: context may just have been deleted and must not be
        // touched here. An empty value stands for a sheet closed without a request.
        co_return nextRequestId;
    }
    QCoro::Task<void> cancelDiscountRequest(QString requestId) override
    {
        // Recorded before the throw, so a test can still see that a failing cancel was attempted.
        cancelled << requestId;
        if (failCancel)
            throw std::runtime_error("cancel failed");
        // With no co_await in the body, this statement is what makes the function a coroutine. The
        // exception above then travels in the returned task and surfaces when it is awaited, not
        // at the call.
        co_return;
    }

    std::optional<QString> nextRequestId = QStringLiteral("req-1");
    bool failCancel = false;
    // When set, the context handed over must be a heap widget that nobody else deletes, because
    // the fake deletes it. With a null context the delete does nothing.
    bool closeFormMeanwhile = false;
    QStringList requestedFor;
    QStringList cancelled;
};

class FakeEditFollowUps : public OfferEditFollowUps {
public:
    QCoro::Task<std::optional<EditOfferDiscountRequest>> getDiscountRequest(QString requestId) override
    {
        // Only the request a test has put in place is found. An edit naming another id gets
        // nothing back, so the fake then has no request to hand over for completion.
        if (request && request->id == requestId)
            co_return request;
        co_return std::nullopt;
    }
    QCoro::Task<void> completeDiscountRequest(AppUser, EditOfferDiscountRequest completed) override
    {
        // Noted before the possible failure, so steps lists attempts, not successes.
        steps << QStringLiteral("complete ") + completed.id;
        if (failCompletion)
            throw std::runtime_error("request completion failed");
        co_return;
    }

    std::optional<EditOfferDiscountRequest> request;
    bool failCompletion = false;
    QStringList steps;
};

// Offers built from the configurator and stored on the real back end by signed-in members of
// firm A: the founder (root), a clerk without rights (`staff`), a quoting clerk, an order clerk.
class OfferPersistenceTest : public OffersBackendFixture {
protected:
    // The back end comes up first, then the process-wide instances are made anew, so no settings,
    // tank or list entries from an earlier test leak in. A derived fixture must install its own
    // hooks or follow-ups after calling this, since they are cleared here.
    void SetUp() override
    {
        OffersBackendFixture::SetUp();
        AppSettings::resetInstanceForTesting();
        calculator::TankConfiguratorController::resetInstanceForTesting();
        OffersListController::resetInstanceForTesting();
        CreateOfferController::setHooks({});
        EditOfferController::setFollowUps(nullptr);
    }
    void TearDown() override
    {
        // Hooks are dropped first: a test's hook may hold a reference to a local of the test body,
        // and that local is already gone when this runs.
        CreateOfferController::setHooks({});
        EditOfferController::setFollowUps(nullptr);
        OffersListController::resetInstanceForTesting();
        calculator::TankConfiguratorController::resetInstanceForTesting();
        AppSettings::resetInstanceForTesting();
        OffersBackendFixture::TearDown();
    }

    // Switches user within a test by signing out whoever is there. The assertion at the end leaves
    // only this helper, not the calling test, though the test is still marked as failed.
    void signInMember(const QString &email)
    {
        if (controller().currentUser())
            succeed(controller().signOut());
        succeed(controller().signIn(email, QString::fromLatin1(kPassword)));
        ASSERT_TRUE(controller().currentUser().has_value());
    }

    // Reads the document by its path instead of relying on what a controller returned, so a save
    // that reports success without writing is noticed. A missing document gives an empty optional;
    // tests that dereference the result directly depend on the offer being there.
    std::optional<Offer> stored(const QString &id)
    {
        const cloud::DocumentSnapshot doc = valueOf(store->doc(offerPath(firmA, id)).get());
        if (!doc.exists())
            return std::nullopt;
        return Offer::fromDocument(doc);
    }

    // Holds no price: that goes to the CreateOfferController constructor as the price of one tank,
    // and the quantity given here multiplies it.
    static CreateOfferParams params(const QString &number, const QString &currency = QStringLiteral("TL"), qint64 quantity = 1)
    {
        CreateOfferParams p;
        p.offerNumber = number;
        p.customerTitle = QStringLiteral("Acme");
        p.city = QStringLiteral("Izmir");
        p.currency = currency;
        p.quantity = quantity;
        p.paymentType = QStringLiteral("SİPARİŞTE PEŞİN OLARAK");
        return p;
    }

    // The configurator's cost of its tank: a staff user's formula price may not go below it.
    static double costTl() { return tankConfigController().totalCostTl(); }
};

// The staff floor is held on the screen, when the offer is built, right before it is written, and
// by the back end, which prices the tank again.
TEST_F(OfferPersistenceTest, AStaffPriceBelowTheFloorIsRefusedWhenBuiltAndWhenSaved)
{
    signInMember(QStringLiteral("quoter@a.test"));
    EXPECT_THROW(CreateOfferController(costTl() - 100).buildOffer(params(QStringLiteral("A1"))),
                 OfferPriceBelowStaffFloorException);
    // The device's manager switch exempts nobody who is signed in to a firm.
    AppSettings::instance().setIsManager(true);
    EXPECT_THROW(CreateOfferController(costTl() - 100).buildOffer(params(QStringLiteral("A1"))),
                 OfferPriceBelowStaffFloorException);

    // One lira above the cost, in dollars and for two tanks. The total has to be brought back to
    // lira and to a single tank before it is compared with the floor, or this offer would be
    // judged wrongly.
    CreateOfferController controller(costTl() + 1);
    const Offer honest = controller.buildOffer(params(QStringLiteral("A1"), QStringLiteral("USD"), 2));
    EXPECT_EQ(honest.createdByUserId, quoter);
    // A price lowered between building and saving (a tampered client) is refused at the save.
    Offer lowered = honest;
    lowered.priceExclVat = honest.priceExclVat / 2;
    // Serves as a marker: a refused save must leave the user's choices in the configurator, so the
    // flag has to be still set after the failure.
    tankConfigController().setIsShippingExcluded(true);
    EXPECT_EQ(failureText(controller.persistOfferOnly(lowered)), QStringLiteral("OfferPriceBelowStaffFloorException"));
    EXPECT_FALSE(stored(QStringLiteral("A1")).has_value());
    EXPECT_TRUE(tankConfigController().isShippingExcluded());

    // Goes back to the setting the offer was built with before that offer is saved.
    tankConfigController().setIsShippingExcluded(false);
    valueOf(controller.persistOfferOnly(honest));
    const std::optional<Offer> saved = stored(QStringLiteral("A1"));
    ASSERT_TRUE(saved.has_value());
    EXPECT_DOUBLE_EQ(saved->priceExclVat, honest.priceExclVat);
    EXPECT_EQ(saved->exchangeRate, honest.exchangeRate);

    // The root user is exempt: any price is the firm's own decision.
    signInMember(QStringLiteral("owner@a.test"));
    CreateOfferController rootController(1000);
    // Built after the change of user, so the offer carries the founder as its creator and is
    // judged by the founder's rights.
    valueOf(rootController.persistOfferOnly(rootController.buildOffer(params(QStringLiteral("A2")))));
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("A2"))->priceExclVat, 1000);
}

// The back end prices the stored tank with the firm's figures and the configurator's engine: the
// staff floor it holds a quote to is the one the price adjustment page shows, also when the
// back end's own process has other module sizes and rates than the firm.
TEST_F(OfferPersistenceTest, TheBackEndsStaffFloorIsTheConfiguratorsWithTheFirmsFigures)
{
    // Starts from the defaults and changes sizes, rates and payment types, so that a floor worked
    // out with the default figures would differ from one worked out with the firm's.
    core::OrganizationSettings::Fields fields = core::OrganizationSettings::defaults().fields();
    fields.fullModuleWidth = 1000;
    fields.fullModuleLength = 1200;
    fields.halfModuleWidth = 500;
    fields.usdRate = 41.37;
    fields.eurRate = 44.52;
    // The payment type's adjustment is the firm's for the offer's label, never the offer's own.
    fields.paymentTypes = {core::PaymentTypeConfig(QStringLiteral("Cash"), 0), core::PaymentTypeConfig(QStringLiteral("Cheque"), 2.5),
                           core::PaymentTypeConfig(QStringLiteral("Card"), -5)};
    const core::OrganizationSettings firm(fields);
    // Gives the label whose percentage in the firm's list equals the row's: 2.5 becomes Cheque, -5
    // becomes Card and 0 becomes Cash. A new percentage in the rows needs its own label here and
    // in the firm's payment types.
    const auto labelOf = [](double percent) { return percent > 0 ? QStringLiteral("Cheque") : percent < 0 ? QStringLiteral("Card") : QStringLiteral("Cash"); };
    struct Row {
        int a, b, h;
        bool halfHeight, stainless, official, shipping, assembly;
        double payment;
    };
    const Row rows[] = {
        {2, 2, 2, false, false, false, false, false, 0},
        {3, 2, 2, true, true, false, true, false, 2.5},
        {5, 4, 3, false, false, true, true, true, -5},
        {12, 10, 4, false, true, true, false, true, 0},
    };
    auto &c = tankConfigController();
    for (const Row &row : rows) {
        // Needed again for each row, because the end of the previous round put the default
        // settings in place.
        AppSettings::instance().applyOrganizationSettings(firm);
        c.setAFull(row.a);
        c.setBFull(row.b);
        c.setHFull(row.h);
        c.setHHalf(row.halfHeight);
        c.setIsStainless(row.stainless);
        c.setIsOfficial(row.official);
        c.setIsShippingExcluded(row.shipping);
        c.setIsAssemblyExcluded(row.assembly);
        c.setPaymentTypeAdjustmentPercent(row.payment);
        // Kept as a plain number now, while the firm's settings are still applied; once they are
        // swapped for the defaults below, the configurator no longer prices with the firm's
        // figures.
        const double onScreen = PriceAdjustmentState::minimumUnitPriceExclVatTl(c);

        Offer o = offer(QStringLiteral("F"), 1, 1, quoter);
        o.aFull = row.a;
        o.bFull = row.b;
        o.hFull = row.h;
        // The offer counts half modules as a number where the configurator has a flag, so true
        // becomes 1.
        o.hHalf = row.halfHeight ? 1 : 0;
        o.isStainless = row.stainless;
        o.isOfficial = row.official;
        o.isShippingExcluded = row.shipping;
        o.isAssemblyExcluded = row.assembly;
        o.paymentType = labelOf(row.payment);
        // Deliberately wrong: if the check took the percentage from the offer instead of looking
        // up the label, the floor would miss the one on screen by far.
        o.paymentTypeAdjustmentPercent = -99;
        // Swaps the process-wide settings before the check runs. The check is handed the firm's
        // figures as an argument, and would give another result if it read the shared instance
        // instead.
        AppSettings::instance().applyOrganizationSettings(core::OrganizationSettings::defaults());
        // The two sums may be worked out in a different order, so they are compared within a
        // millionth of a lira, not for exact equality.
        EXPECT_NEAR(OfferPriceCheck::staffUnitFloorTl(o, firm), onScreen, 1e-6) << row.a << "x" << row.b << "x" << row.h;
    }
}

// A client that skips the application may still not write an offer in somebody else's name.
TEST_F(OfferPersistenceTest, ACraftedOfferInAnotherMembersNameIsRefusedByTheBackEnd)
{
    signInMember(QStringLiteral("quoter@a.test"));
    // A fifth above the cost clears the staff floor, which leaves the creator's name as the reason
    // for the refusals below.
    CreateOfferController controller(costTl() * 1.2);
    Offer offer = controller.buildOffer(params(QStringLiteral("C1")));
    // Changed after building, because buildOffer fills in the signed-in member. The offer is then
    // sent once straight to the document and once through the controller, and both ways must end
    // in the same refusal.
    offer.createdByUserId = ownerA;
    EXPECT_EQ(failureText(client().doc(offerPath(firmA, offer.id)).set(offer.toFirestore())), kDenied);
    EXPECT_EQ(failureText(controller.persistOfferOnly(offer)), kDenied);
    EXPECT_FALSE(stored(QStringLiteral("C1")).has_value());
}

TEST_F(OfferPersistenceTest, ADiscountRequestIsCancelledWhenItsOfferCannotBeSaved)
{
    // Shared with the controller's hooks, so the test can change the fake's answers between calls
    // and read its records.
    auto requests = std::make_shared<FakeCreationRequests>();
    CreateOfferController::Hooks hooks;
    hooks.discountRequests = requests;
    QStringList openedOffers;
    // The list is reached through the lambda object, which the coroutine does not copy, so the
    // hook has to stay installed while a call is running.
    hooks.openOfferDetailAfterCreation = [&openedOffers](QWidget *, Offer offer) -> QCoro::Task<void> {
        openedOffers << offer.id;
        co_return;
    };
    CreateOfferController::setHooks(hooks);

    // A clerk who may not quote: the back end refuses the offer after the request was stored.
    signInMember(QStringLiteral("staff@a.test"));
    CreateOfferController controller(costTl() * 1.2);
    const Offer refused = controller.buildOffer(params(QStringLiteral("D1")));
    // The request id is passed in as if the request already existed. The refused write must cancel
    // that request and still report the refusal itself.
    EXPECT_EQ(failureText(controller.persistOfferWithDiscountRequest(refused, QStringLiteral("req-1"))), kDenied);
    EXPECT_EQ(requests->cancelled, QStringList{"req-1"});
    // A failing cancel is only logged; the caller learns why the offer was not saved.
    requests->failCancel = true;
    EXPECT_EQ(failureText(controller.persistOfferWithDiscountRequest(refused, QStringLiteral("req-2"))), kDenied);
    // The record is never cleared, so each later comparison covers the whole history: the two
    // entries still standing alone after D2 show that a successful save cancelled nothing.
    EXPECT_EQ(requests->cancelled, (QStringList{"req-1", "req-2"}));
    requests->failCancel = false;

    // A quoting clerk: closing the sheet stores nothing; finishing it stores the offer and
    // opens it, and the request stays.
    signInMember(QStringLiteral("quoter@a.test"));
    // Built anew after the change of user; an offer built earlier would name the staff clerk as
    // its creator.
    const Offer offer = CreateOfferController(costTl() * 1.2).buildOffer(params(QStringLiteral("D2")));
    requests->nextRequestId.reset();
    EXPECT_FALSE(valueOf(controller.createOfferWithDiscountRequest(offer, nullptr)));
    EXPECT_FALSE(stored(QStringLiteral("D2")).has_value());
    requests->nextRequestId = QStringLiteral("req-3");
    // A null context means there was no form at all, which must not be mistaken for a form closed
    // meanwhile: this call succeeds, while the one with a deleted widget below returns false.
    EXPECT_TRUE(valueOf(controller.createOfferWithDiscountRequest(offer, nullptr)));
    EXPECT_TRUE(stored(QStringLiteral("D2")).has_value());
    EXPECT_EQ(openedOffers, QStringList{"D2"});
    EXPECT_EQ(requests->cancelled, (QStringList{"req-1", "req-2"}));

    // A form closed while the sheet was open stores no offer, so its request goes too.
    const Offer another = CreateOfferController(costTl() * 1.2).buildOffer(params(QStringLiteral("D3")));
    requests->nextRequestId = QStringLiteral("req-4");
    requests->closeFormMeanwhile = true;
    // The widget passes to the fake, which deletes it while the controller is waiting. The
    // controller must notice this without touching the widget, store nothing and cancel the
    // request it has just received.
    EXPECT_FALSE(valueOf(controller.createOfferWithDiscountRequest(another, new QWidget)));
    EXPECT_FALSE(stored(QStringLiteral("D3")).has_value());
    EXPECT_EQ(requests->cancelled, (QStringList{"req-1", "req-2", "req-4"}));
}

// Adds an edit session's surroundings to the base fixture: recorded follow-ups, a known dollar
// rate and the founder signed in. A test about staff rights signs in another member itself.
class OfferEditSaveTest : public OfferPersistenceTest {
protected:
    void SetUp() override
    {
        OfferPersistenceTest::SetUp();
        followUps = std::make_shared<FakeEditFollowUps>();
        EditOfferController::setFollowUps(followUps);
        // Chosen to show rounding: the saved offer carries 40.0, not 40.004.
        AppSettings::instance().bindableUsdRate().setValue(40.004);
        signInMember(QStringLiteral("owner@a.test"));
    }

    // A dollar offer for three tanks, stored by the founder.
    Offer storedDollarOffer()
    {
        Offer o = offer(QStringLiteral("E1"), 0xE1, 1, ownerA);
        o.currency = QStringLiteral("USD");
        // Differs from the current rate, so a save that keeps the old rate is caught.
        o.exchangeRate = 46;
        o.quantity = 3;
        o.lastEditReason = QStringLiteral("old reason");
        o.revisionOperationalCostInclVat = 5000;
        seed(firmA, o);
        // The list is filled by hand to match the store, because a save has to update both.
        OffersListController::instance().setOffersForTesting({o});
        return o;
    }

    std::shared_ptr<FakeEditFollowUps> followUps;
};

TEST_F(OfferEditSaveTest, AnEditStoresTheNewPricesForEveryTankAndUpdatesTheList)
{
    const Offer original = storedDollarOffer();
    // Loads the offer into the configurator and sets the display currency. The save takes the
    // offer's currency from there, so without this step the new prices could be stored in the
    // wrong one.
    succeed(EditOfferController::prepareEditSession(original));
    ASSERT_EQ(tankConfigController().displayCurrency(), QStringLiteral("USD"));

    // Prices are per tank in the display currency: three tanks at 1000 and 1200 give totals of
    // 3000 and 3600. The empty fields mean no discount request and no new reason, so the old
    // reason stays.
    const Offer saved = valueOf(EditOfferController::saveEditedOffer(EditOfferContext{original, {}, {}}, 1000, 1200));
    EXPECT_DOUBLE_EQ(saved.priceExclVat, 3000);
    EXPECT_DOUBLE_EQ(saved.priceInclVat, 3600);
    EXPECT_EQ(saved.currency, QStringLiteral("USD"));
    EXPECT_EQ(saved.exchangeRate, std::optional<double>(40.0));
    EXPECT_EQ(saved.offerNumber, original.offerNumber);
    EXPECT_EQ(saved.lastEditReason, QStringLiteral("old reason"));
    EXPECT_EQ(saved.lastEditedByUserId, ownerA);
    EXPECT_DOUBLE_EQ(saved.revisionOperationalCostInclVat, 5000);
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("E1"))->priceInclVat, 3600);
    EXPECT_DOUBLE_EQ(OffersListController::instance().offers().first().priceInclVat, 3600);
    EXPECT_TRUE(followUps->steps.isEmpty()) << "no request to complete";

    // To lira: the rate goes and the operational cost moves at the dollar rate.
    AppSettings::instance().setDisplayCurrency(QStringLiteral("TL"));
    const Offer inLira = valueOf(EditOfferController::saveEditedOffer(EditOfferContext{saved, {}, {}}, 40000, 48000));
    EXPECT_EQ(inLira.currency, QStringLiteral("TL"));
    EXPECT_FALSE(inLira.exchangeRate.has_value());
    EXPECT_FALSE(stored(QStringLiteral("E1"))->exchangeRate.has_value());
    // 5000 dollars at the rounded rate of 40.0 make 200000; the unrounded 40.004 would give
    // 200020.
    EXPECT_DOUBLE_EQ(inLira.revisionOperationalCostInclVat, 200000);

    // A stored quantity of 0 is priced as one tank.
    Offer none = inLira;
    none.quantity = 0;
    EXPECT_DOUBLE_EQ(EditOfferController::buildUpdatedOffer(none, std::nullopt, 100, 120).priceExclVat, 100);
}

TEST_F(OfferEditSaveTest, FulfillingARequestFromTheDetailPageRenumbersTheOfferAndCompletesTheRequest)
{
    const Offer original = storedDollarOffer();
    succeed(EditOfferController::prepareEditSession(original));
    struct Row {
        bool fromDetail;
        bool renumbered;
    };
    // Both rounds edit the same loaded offer, and only the request's flag differs. The document id
    // stays E1 in either case, since a new offer number does not move the offer.
    for (const Row row : {Row{false, false}, Row{true, true}}) {
        followUps->steps.clear();
        followUps->request = EditOfferDiscountRequest{QStringLiteral("req-9"), QStringLiteral("Big order"), row.fromDetail};
        // The id must match the request held by the fake, or nothing would be completed. The
        // reason given here ends up on the offer, not the request's own text.
        const EditOfferContext context{original, QStringLiteral("req-9"), QStringLiteral("Customer asked")};
        const Offer saved = valueOf(EditOfferController::saveEditedOffer(context, 900, 1080));
        EXPECT_EQ(saved.id, QStringLiteral("E1"));
        EXPECT_EQ(saved.offerNumber != original.offerNumber, row.renumbered) << row.fromDetail;
        EXPECT_EQ(stored(QStringLiteral("E1"))->offerNumber, saved.offerNumber);
        EXPECT_EQ(saved.lastEditReason, QStringLiteral("Customer asked"));
        EXPECT_EQ(followUps->steps, QStringList{"complete req-9"});
    }
}

// The detail page loaded the offer; meanwhile another computer shared it and stamped its archive
// e-mail. The price edit changes the price and keeps both.
TEST_F(OfferEditSaveTest, APriceEditKeepsWhatAnotherComputerChangedMeanwhile)
{
    const Offer loaded = storedDollarOffer();
    succeed(EditOfferController::prepareEditSession(loaded));
    // Changes two fields behind the back of the loaded copy, which now lacks them. Saving that
    // copy as a whole document would take the grant and the stamp away again.
    succeed(store->doc(offerPath(firmA, QStringLiteral("E1")))
                .update({{QStringLiteral("visibleToUserIds"), cloud::Value(cloud::ArrayValue{staff})},
                         {QStringLiteral("archiveEmailSentAt"), QStringLiteral("2026-03-02T09:30:00.000")}}));

    const Offer saved = valueOf(EditOfferController::saveEditedOffer(EditOfferContext{loaded, {}, {}}, 1000, 1200));
    const std::optional<Offer> inStore = stored(QStringLiteral("E1"));
    ASSERT_TRUE(inStore.has_value());
    EXPECT_DOUBLE_EQ(inStore->priceExclVat, 3000);
    EXPECT_EQ(inStore->visibleToUserIds, QStringList{staff});
    EXPECT_TRUE(inStore->archiveEmailSentAt.has_value());
    // What the list and the detail page show next is the stored offer, with the colleague's grant.
    EXPECT_EQ(saved.visibleToUserIds, QStringList{staff});
    EXPECT_EQ(OffersListController::instance().offers().first().visibleToUserIds, QStringList{staff});
}

TEST_F(OfferEditSaveTest, AFailingFollowUpIsLoggedAndTheSaveStillCounts)
{
    const Offer original = storedDollarOffer();
    succeed(EditOfferController::prepareEditSession(original));
    followUps->failCompletion = true;
    followUps->request = EditOfferDiscountRequest{QStringLiteral("req-9"), std::nullopt, false};
    // In place before the save, so that the failure logged during it is captured.
    LogCapture log;
    const Offer saved = valueOf(EditOfferController::saveEditedOffer(
        EditOfferContext{original, QStringLiteral("req-9"), std::nullopt}, 800, 960));
    // Three tanks at 800 make 2400, stored although the follow-up failed: the price is not rolled
    // back.
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("E1"))->priceExclVat, 2400);
    EXPECT_DOUBLE_EQ(saved.priceExclVat, 2400);
    EXPECT_EQ(log.count(QStringLiteral("Offer follow-up sync failed after save: request completion failed")), 1);
    EXPECT_EQ(followUps->steps, QStringList{"complete req-9"});
}

TEST_F(OfferEditSaveTest, AStaffEditBelowTheFloorChangesNothing)
{
    signInMember(QStringLiteral("quoter@a.test"));
    Offer mine = offer(QStringLiteral("E2"), 0xE2, 1, quoter);
    seed(firmA, mine);
    succeed(EditOfferController::prepareEditSession(mine));
    // Taken after the session is prepared, because that loads this offer's tank; before it, the
    // cost would be that of whichever tank the configurator held.
    const double cost = costTl();
    EXPECT_EQ(failureText(EditOfferController::saveEditedOffer(EditOfferContext{mine, {}, {}}, cost - 1, (cost - 1) * 1.2)), QStringLiteral("OfferPriceBelowStaffFloorException"));
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("E2"))->priceExclVat, 1000);
    // An offer the clerk cannot see is not the clerk's to edit, whatever the price.
    Offer others = offer(QStringLiteral("E3"), 0xE3, 1, ownerA);
    seed(firmA, others);
    // Twice the cost is well above the floor, so this refusal rests on the member's rights alone.
    // The same figures are accepted for the clerk's own offer right after.
    EXPECT_EQ(failureText(EditOfferController::saveEditedOffer(EditOfferContext{others, {}, {}}, cost * 2, cost * 2.4)), QStringLiteral("Offer pricing edit is not allowed for this user"));
    const Offer edited = valueOf(EditOfferController::saveEditedOffer(EditOfferContext{mine, {}, {}}, cost * 2, cost * 2.4));
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("E2"))->priceExclVat, edited.priceExclVat);
}

TEST_F(OfferEditSaveTest, AnOfferReopensWithItsTankExclusionsAndAdjustments)
{
    // Never put in the store: preparing a session works from the offer it is given.
    Offer o = offer(QStringLiteral("E4"), 0xE4, 1, ownerA);
    o.aFull = 3;
    o.aHalf = 1;
    o.hHalf = 1;
    o.isStainless = false;
    o.isShippingExcluded = true;
    o.discountPercent = 12;
    o.paymentType = QStringLiteral("30 GÜN VADELİ ÇEK");
    o.paymentTypeAdjustmentPercent = 2;
    o.currency = QStringLiteral("EUR");
    auto &c = tankConfigController();
    // Left over on purpose, to prove that opening an offer clears a manual price set before.
    c.setManualPriceInclVat(5000);
    succeed(EditOfferController::prepareEditSession(o));
    EXPECT_EQ(c.aFull(), 3);
    EXPECT_TRUE(c.aHalf());
    EXPECT_TRUE(c.hHalf());
    EXPECT_FALSE(c.isStainless());
    EXPECT_TRUE(c.isShippingExcluded());
    EXPECT_FALSE(c.isAssemblyExcluded());
    // A manual price comes back as the discount it meant.
    EXPECT_EQ(c.discountPercent(), 12);
    EXPECT_EQ(c.manualPriceInclVat(), 0);
    EXPECT_EQ(c.paymentType(), QStringLiteral("30 GÜN VADELİ ÇEK"));
    EXPECT_EQ(c.paymentTypeAdjustmentPercent(), 2);
    EXPECT_EQ(c.displayCurrency(), QStringLiteral("EUR"));
}

// Provides a stored parent offer and an order made from it. Customer data differ between the two,
// and the readers and the order's maker are different members, so a test can tell which source
// each field of the revision came from.
class RevisionOfferSaveTest : public OfferPersistenceTest {
protected:
    void SetUp() override
    {
        OfferPersistenceTest::SetUp();
        signInMember(QStringLiteral("owner@a.test"));
        parent = offer(QStringLiteral("ROOT"), 0x10, 1, ownerA, {viewer});
        parent.offerNumber = QStringLiteral("ROOT");
        parent.isVatFree = true;
        parent.specialNotes = QStringLiteral("Side B hatch");
        parent.paymentType = QStringLiteral("30 GÜN VADELİ ÇEK");
        seed(firmA, parent);
    }

    RevisionOfferContext context(QStringList grouped, qint64 revisionNumber = 2) const
    {
        RevisionOfferContext ctx;
        // The first grouped order leads and becomes the revision's linked order, so the list must
        // not be empty.
        ctx.order.id = grouped.first();
        ctx.order.customerTitle = QStringLiteral("Order Customer");
        ctx.order.city = QStringLiteral("Bursa");
        ctx.order.contactName = QStringLiteral("Ece");
        ctx.order.contactPhone = QStringLiteral("+905550000000");
        ctx.order.createdByUserId = orderClerk;
        ctx.order.visibleToUserIds = {quoter};
        ctx.order.sourceOfferQuantity = 2;
        // This order is for the second of two tanks. The index appears in the number of a revision
        // for that tank alone, as in ROOT-2-R3, but not when both orders are grouped, as in
        // ROOT-R2.
        ctx.order.sourceOfferUnitIndex = 2;
        ctx.parentOffer = parent;
        ctx.offerRevisionNumber = revisionNumber;
        ctx.rootOfferNumber = QStringLiteral("ROOT");
        ctx.groupedOrderIds = grouped;
        ctx.operationalCostBearer = QStringLiteral("customer");
        ctx.operationalCostInclVat = 5000;
        return ctx;
    }

    Offer parent;
};

TEST_F(RevisionOfferSaveTest, ARevisionOfferCarriesTheOrdersCustomerAndTheParentsTermsForEveryGroupedTank)
{
    // Must reach the saved offer and then be cleared from the configurator, so that the next offer
    // does not inherit it.
    tankConfigController().setIsAssemblyExcluded(true);
    CreateOfferController controller(150000);
    const Offer saved = valueOf(controller.saveRevisionOfferFromContext(context({"order-1", "order-2"})));
    EXPECT_EQ(saved.id, QStringLiteral("ROOT-R2"));
    EXPECT_EQ(saved.offerNumber, QStringLiteral("ROOT-R2"));
    EXPECT_TRUE(saved.isRevision);
    EXPECT_EQ(saved.revisionNumber, 2);
    EXPECT_EQ(saved.rootOfferId, QStringLiteral("ROOT"));
    EXPECT_EQ(saved.parentOfferId, QStringLiteral("ROOT"));
    EXPECT_EQ(saved.linkedOrderId, QStringLiteral("order-1"));
    EXPECT_EQ(saved.quantity, 2);
    // 150000 for each of the two grouped orders.
    EXPECT_DOUBLE_EQ(saved.priceExclVat, 300000);
    EXPECT_EQ(saved.customerTitle, QStringLiteral("Order Customer"));
    EXPECT_EQ(saved.contactPhone, QStringLiteral("+905550000000"));
    EXPECT_TRUE(saved.isVatFree);
    EXPECT_EQ(saved.specialNotes, QStringLiteral("Side B hatch"));
    EXPECT_EQ(saved.paymentType, QStringLiteral("30 GÜN VADELİ ÇEK"));
    EXPECT_TRUE(saved.isAssemblyExcluded);
    EXPECT_DOUBLE_EQ(saved.revisionOperationalCostInclVat, 5000);
    EXPECT_EQ(saved.revisionOperationalCostBearer, QStringLiteral("customer"));
    // The parent's and the order's readers, and the order's maker; the founder makes it.
    EXPECT_EQ(saved.visibleToUserIds, (QStringList{viewer, quoter, orderClerk}));
    EXPECT_EQ(saved.createdByUserId, ownerA);
    EXPECT_FALSE(tankConfigController().isAssemblyExcluded());
    const std::optional<Offer> inStore = stored(QStringLiteral("ROOT-R2"));
    ASSERT_TRUE(inStore.has_value());
    EXPECT_EQ(inStore->linkedOrderId, QStringLiteral("order-1"));

    // A page choice of payment type wins; a manufacturer's cost stays off the offer.
    tankConfigController().setPaymentType(QStringLiteral("KREDİ KARTI TEK ÇEKİM"));
    // The payment type was chosen on the page just before, after the first save had shown the
    // parent's type being used without such a choice.
    RevisionOfferContext single = context({"order-1"}, 3);
    single.operationalCostBearer = QStringLiteral("manufacturer");
    const Offer one = valueOf(controller.saveRevisionOfferFromContext(single));
    EXPECT_EQ(one.id, QStringLiteral("ROOT-2-R3"));
    EXPECT_EQ(one.quantity, 1);
    EXPECT_EQ(one.paymentType, QStringLiteral("KREDİ KARTI TEK ÇEKİM"));
    EXPECT_DOUBLE_EQ(one.revisionOperationalCostInclVat, 0);
    EXPECT_FALSE(one.revisionOperationalCostBearer.has_value());
}

TEST_F(RevisionOfferSaveTest, ARevisionNumberHeldByAnotherOfferIsRefusedAndOneOfTheSameOrderIsReplaced)
{
    // Takes the number the revision would get, but is no revision itself. It must survive the
    // refused save, even though the founder is signed in.
    Offer ordinary = offer(QStringLiteral("ROOT-R2"), 0x20, 2, ownerA);
    seed(firmA, ordinary);
    CreateOfferController controller(150000);
    EXPECT_EQ(failureText(controller.saveRevisionOfferFromContext(context({"order-1", "order-2"}))),
              QStringLiteral("RevisionOfferConflictException"));
    EXPECT_FALSE(stored(QStringLiteral("ROOT-R2"))->isRevision);

    Offer otherOrders = offer(QStringLiteral("ROOT-R2"), 0x20, 2, ownerA, {}, true);
    // An order outside the group, so the stored offer belongs to somebody else's revision and
    // keeps the number.
    otherOrders.linkedOrderId = QStringLiteral("order-9");
    seed(firmA, otherOrders);
    EXPECT_EQ(failureText(controller.saveRevisionOfferFromContext(context({"order-1", "order-2"}))), QStringLiteral("RevisionOfferConflictException"));

    // Belongs to the group without leading it, which is enough for replacement: any grouped order
    // counts. Afterwards the stored offer is linked to the leading order, order-1.
    otherOrders.linkedOrderId = QStringLiteral("order-2");
    seed(firmA, otherOrders);
    const Offer saved = valueOf(controller.saveRevisionOfferFromContext(context({"order-1", "order-2"})));
    EXPECT_EQ(stored(QStringLiteral("ROOT-R2"))->linkedOrderId, QStringLiteral("order-1"));
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("ROOT-R2"))->priceExclVat, saved.priceExclVat);
}

} // namespace
} // namespace offers
