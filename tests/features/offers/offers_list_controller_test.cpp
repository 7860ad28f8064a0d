#include "core/services/connectivity_refresh_coordinator.h"
#include "core/utils/completer.h"
#include "features/offers/controllers/offers_list_controller.h"
#include "features/offers/backend/offer_pricing_functions.h"
#include "features/offers/repositories/firestore_discount_request_repository.h"
#include "features/offers/repositories/firestore_offer_repository.h"
#include "features/offers/repositories/offer_repository.h"
#include "tests/core/support/manual_clock.h"
#include "tests/features/auth/accounts_fixture.h"
#include "tests/features/offers/offers_backend_fixture.h"

#include <QSignalSpy>

using namespace features::offers;
using accounts::succeed;
using accounts::valueOf;
using testsupport::waitUntil;

namespace {

// The back end's offers, with a count of what the list asked of them. Deletes can be held at the
// door so a test sees the list while one runs.
class CountingOfferRepository : public OfferRepository {
public:
    explicit CountingOfferRepository(std::shared_ptr<OfferRepository> inner)
        : inner_(std::move(inner))
    {
    }

    OfferWatch watchOffers(std::optional<AppUser> viewer, OffersCallback onOffers, ErrorCallback onError) override
    {
        ++watches;
        return inner_->watchOffers(
            std::move(viewer),
            [this, onOffers](const QList<Offer> &offers, const ListChange &change) {
                ++deliveries;
                onOffers(offers, change);
            },
            [this, onError](std::exception_ptr error, bool ended) {
                ++errors;
                if (onError)
                    onError(error, ended);
            });
    }
    QCoro::Task<QList<Offer>> getOffers(std::optional<AppUser> viewer) override
    {
        ++reads;
        return inner_->getOffers(std::move(viewer));
    }
    core::PagedWatch watchOfferPages(std::optional<AppUser> viewer, OfferListQuery query, PagesCallback onOffers, ErrorCallback onError) override
    {
        ++watches;
        return inner_->watchOfferPages(
            std::move(viewer), std::move(query),
            [this, onOffers](const QList<Offer> &offers, const ListChange &change, bool atEnd) {
                ++deliveries;
                onOffers(offers, change, atEnd);
            },
            [this, onError](std::exception_ptr error, bool ended) {
                ++errors;
                if (onError)
                    onError(error, ended);
            });
    }
    QCoro::Task<qint64> countOffers(std::optional<AppUser> viewer, OfferListQuery query) override
    {
        ++counts;
        return inner_->countOffers(std::move(viewer), std::move(query));
    }
    QCoro::Task<std::optional<Offer>> getOfferById(QString id) override { return inner_->getOfferById(std::move(id)); }
    QCoro::Task<void> saveOffer(Offer offer) override { return inner_->saveOffer(std::move(offer)); }
    QCoro::Task<Offer> createOffer(Offer offer, OfferCreation creation) override
    {
        return inner_->createOffer(std::move(offer), std::move(creation));
    }
    QCoro::Task<void> deleteOffer(QString id) override
    {
        if (holdDeletes) {
            const Completer<void> gate = *holdDeletes;
            co_await gate;
        }
        co_await inner_->deleteOffer(std::move(id));
    }
    QCoro::Task<void> updateVisibleToUserIds(QString id, QStringList userIds) override
    {
        return inner_->updateVisibleToUserIds(std::move(id), std::move(userIds));
    }

    int watches = 0;
    int deliveries = 0;
    int errors = 0;
    int reads = 0;
    int counts = 0;
    std::optional<Completer<void>> holdDeletes;

private:
    std::shared_ptr<OfferRepository> inner_;
};

// A task run on its own, its end recorded for the test to wait on.
template <class T>
struct Launched {
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;
};

template <class T>
std::shared_ptr<Launched<T>> launch(QCoro::Task<T> task)
{
    auto outcome = std::make_shared<Launched<T>>();
    [](QCoro::Task<T> running, std::shared_ptr<Launched<T>> out) -> QCoro::Task<void> {
        try {
            out->value.emplace(co_await std::move(running));
        } catch (...) {
            out->error = std::current_exception();
        }
        out->done = true;
    }(std::move(task), outcome);
    return outcome;
}

std::shared_ptr<Launched<bool>> launchVoid(QCoro::Task<void> task)
{
    return launch([](QCoro::Task<void> running) -> QCoro::Task<bool> {
        co_await std::move(running);
        co_return true;
    }(std::move(task)));
}

QStringList idsOf(const QList<Offer> &offers)
{
    QStringList ids;
    for (const Offer &offer : offers)
        ids << offer.id;
    return ids;
}

// Offer numbers are hexadecimal stamps; the list shows the larger number first.
Offer makeOffer(const QString &number, const QString &customer, const QString &creator,
                QDateTime date = QDateTime(QDate(2024, 3, 17), QTime(10, 0)))
{
    Offer offer;
    offer.id = number;
    offer.offerNumber = number;
    offer.customerTitle = customer;
    offer.city = QStringLiteral("İstanbul");
    offer.material = QStringLiteral("Galvaniz");
    offer.date = std::move(date);
    offer.aFull = 2;
    offer.bFull = 2;
    offer.hFull = 2;
    offer.volume = ::offers::tankVolumeM3(offer);
    offer.createdByUserId = creator;
    return offer;
}

class OffersListControllerTest : public accounts::AccountsFixture {
protected:
    void SetUp() override
    {
        AccountsFixture::SetUp();
        OfferPricingFunctions::registerIn(*core->functionRegistry());
        ConnectivityRefreshCoordinator::resetForTesting();
        OffersListController::resetInstanceForTesting();
        OffersListController::setHooks({});
        savedBuilders_ = AppRepositoryRegistry::featureBuilders();
        AppRepositoryRegistry::FeatureBuilders builders = savedBuilders_;
        builders.offerRepository = [this](bool) -> std::shared_ptr<OfferRepository> {
            repository = std::make_shared<CountingOfferRepository>(std::make_shared<FirestoreOfferRepository>());
            return repository;
        };
        // The list reads the badges of the discount requests beside the offers.
        builders.discountRequestRepository = [](bool) -> std::shared_ptr<DiscountRequestRepository> {
            return std::make_shared<FirestoreDiscountRequestRepository>();
        };
        AppRepositoryRegistry::setFeatureBuilders(std::move(builders));
        AppRepositoryRegistry::offerRepository();
        ASSERT_TRUE(repository);
    }

    void TearDown() override
    {
        OffersListController::resetInstanceForTesting();
        OffersListController::setHooks({});
        ConnectivityRefreshCoordinator::resetForTesting();
        AccountsFixture::TearDown();
        // The builders above capture this fixture: a later test that builds the repositories
        // must not reach it once it is gone.
        AppRepositoryRegistry::setFeatureBuilders(savedBuilders_);
    }

    AppRepositoryRegistry::FeatureBuilders savedBuilders_;

    static OffersListController &list() { return OffersListController::instance(); }

    // A firm whose founder (root and manager) is signed in; its company id and uid.
    std::pair<QString, QString> signInFounder(const QString &email)
    {
        const auto firm = registerFirm(email);
        succeed(controller().signIn(email, QString::fromLatin1(kPassword)));
        return firm;
    }

    // Stored by the signed-in founder through the back end, as the create-offer form stores it,
    // with a price the back end takes.
    void save(Offer offer)
    {
        offer.priceExclVat = 1000;
        offer.priceInclVat = 1200;
        valueOf(AppRepositoryRegistry::offerRepository().createOffer(offer, {}));
    }
    // As the operator writes it, past the rules: an offer of another member of the firm.
    void storeAsOperator(const QString &company, const Offer &offer)
    {
        succeed(store->doc(QStringLiteral("companies/%1/modular_tank/root/offers/%2").arg(company, offer.id))
                    .set(offer.toFirestore()));
    }
    bool storedInBackEnd(const QString &company, const QString &id)
    {
        return valueOf(store->doc(QStringLiteral("companies/%1/modular_tank/root/offers/%2").arg(company, id)).get())
            .exists();
    }

    std::shared_ptr<CountingOfferRepository> repository;
};

} // namespace

TEST_F(OffersListControllerTest, WithoutAFirmTheListIsResetAndNothingIsWatched)
{
    LocalPreferences::instance().setString(QStringLiteral("offers_list_period_filter"), QStringLiteral("thisMonth"));
    list().replaceOffer(makeOffer(QStringLiteral("18CC251F400"), QStringLiteral("Left over"), QStringLiteral("u")));
    list().setActiveOrderOfferIds({QStringLiteral("18CC251F400")});

    // Nobody signed in.
    succeed(list().startWatching());
    EXPECT_TRUE(list().offers().isEmpty());
    EXPECT_TRUE(list().activeOrderOfferIds().isEmpty());
    EXPECT_FALSE(list().isLoading());
    // The stored filter is read once, whatever the scope.
    EXPECT_EQ(list().periodFilter(), OfferListPeriodFilter::thisMonth);

    // Signed in, but the firm is no longer resolved.
    signInFounder(QStringLiteral("owner@firm.test"));
    succeed(CompanyContext::instance().clear());
    LocalPreferences::instance().setString(QStringLiteral("offers_list_period_filter"), QStringLiteral("today"));
    succeed(list().startWatching());
    EXPECT_TRUE(list().offers().isEmpty());
    EXPECT_TRUE(list().users().isEmpty());
    EXPECT_EQ(list().periodFilter(), OfferListPeriodFilter::thisMonth);
    EXPECT_EQ(repository->watches, 0);
}

TEST_F(OffersListControllerTest, StartingTwiceForOneUserMakesOneSubscriptionAndSharesItsFirstList)
{
    const auto [company, founder] = signInFounder(QStringLiteral("owner@firm.test"));
    save(makeOffer(QStringLiteral("18CC251F400"), QStringLiteral("Deniz Su"), founder));

    const auto first = launchVoid(list().startWatching());
    const auto second = launchVoid(list().startWatching());
    EXPECT_EQ(repository->watches, 1);
    EXPECT_EQ(first->done, second->done);
    ASSERT_TRUE(waitUntil([&] { return first->done && second->done; }));
    EXPECT_FALSE(first->error);
    EXPECT_FALSE(second->error);
    EXPECT_EQ(idsOf(list().offers()), QStringList{QStringLiteral("18CC251F400")});
    EXPECT_FALSE(list().isLoading());

    // Opening the tab again keeps the running watch.
    succeed(list().startWatching());
    EXPECT_EQ(repository->watches, 1);
}

TEST_F(OffersListControllerTest, ANewScopeKeepsTheOldListWithoutLoadingUntilItsOwnListArrives)
{
    registerFirm(QStringLiteral("owner@b.test"));
    const auto [companyA, founderA] = signInFounder(QStringLiteral("owner@a.test"));
    save(makeOffer(QStringLiteral("18CC251F400"), QStringLiteral("Firm A's customer"), founderA));
    succeed(list().startWatching());
    ASSERT_EQ(idsOf(list().offers()), QStringList{QStringLiteral("18CC251F400")});

    // The fixture's sign-out hooks leave the list alone, as a switch of firm without a reset.
    succeed(controller().signOut());
    succeed(controller().signIn(QStringLiteral("owner@b.test"), QString::fromLatin1(kPassword)));
    const QString founderB = controller().currentUser()->id();
    save(makeOffer(QStringLiteral("18CC2520000"), QStringLiteral("Firm B's customer"), founderB));

    const auto switching = launchVoid(list().startWatching());
    EXPECT_EQ(repository->watches, 2);
    if (!switching->done) {
        EXPECT_FALSE(list().isLoading());
        EXPECT_EQ(idsOf(list().offers()), QStringList{QStringLiteral("18CC251F400")});
    }
    ASSERT_TRUE(waitUntil([&] { return switching->done; }));
    EXPECT_EQ(idsOf(list().offers()), QStringList{QStringLiteral("18CC2520000")});
    EXPECT_FALSE(list().isLoading());
}

// A refresh reads the list's first page afresh as a new live list: what arrives while its spinner
// shows is shown under the spinner, and the spinner stays for the refresh's floor. The firm's
// offers are never read whole.
TEST_F(OffersListControllerTest, ARefreshIsSharedLastsItsFloorAndReadsTheFirstPageAfresh)
{
    const auto [company, founder] = signInFounder(QStringLiteral("owner@firm.test"));
    save(makeOffer(QStringLiteral("18CC251F400"), QStringLiteral("First"), founder));
    succeed(list().startWatching());
    ASSERT_EQ(list().offers().size(), 1);
    auto clock = std::make_shared<ManualClock>();
    AppClock::setInstanceForTesting(clock);

    const auto first = launchVoid(list().refreshOffers());
    const auto second = launchVoid(list().refreshOffers());
    EXPECT_TRUE(list().isLoading());
    // The reload has run when the users are back: they come last.
    ASSERT_TRUE(waitUntil([&] { return !list().users().isEmpty(); }));
    EXPECT_EQ(repository->watches, 2);
    EXPECT_EQ(idsOf(list().offers()), QStringList{QStringLiteral("18CC251F400")});
    EXPECT_TRUE(list().isLoading());

    save(makeOffer(QStringLiteral("18CC2520000"), QStringLiteral("Second"), founder));
    ASSERT_TRUE(waitUntil([&] { return list().offers().size() == 2; }));
    EXPECT_TRUE(list().isLoading());
    EXPECT_FALSE(first->done);
    EXPECT_FALSE(second->done);

    clock->advance(std::chrono::milliseconds(400));
    ASSERT_TRUE(waitUntil([&] { return first->done && second->done; }));
    EXPECT_FALSE(first->error);
    EXPECT_FALSE(second->error);
    EXPECT_FALSE(list().isLoading());
    EXPECT_EQ(repository->watches, 2);
    EXPECT_EQ(repository->reads, 0);

    save(makeOffer(QStringLiteral("18CC2530000"), QStringLiteral("Third"), founder));
    ASSERT_TRUE(waitUntil([&] { return list().offers().size() == 3; }));
}

// A delivery shows a changed offer in its place, and a list the screen changed itself since the
// last delivery is replaced by the next delivery, whatever offer that delivery's change names.
TEST_F(OffersListControllerTest, ADeliveryChangesTheShownListExactlyWhenItsContentDiffers)
{
    const auto [company, founder] = signInFounder(QStringLiteral("owner@firm.test"));
    for (const char *number : {"18CC251F400", "18CC2520000", "18CC2530000"})
        save(makeOffer(QString::fromLatin1(number), QStringLiteral("Customer %1").arg(QString::fromLatin1(number)), founder));
    succeed(list().startWatching());
    ASSERT_EQ(idsOf(list().offers()), (QStringList{QStringLiteral("18CC2530000"), QStringLiteral("18CC2520000"), QStringLiteral("18CC251F400")}));
    // As stored.
    const Offer third = list().offers()[0];
    const Offer second = list().offers()[1];
    const Offer first = list().offers()[2];
    QSignalSpy changed(&list(), &OffersListController::changed);
    const auto deliveredAfter = [&](const std::function<void()> &write) {
        const int before = repository->deliveries;
        write();
        return waitUntil([&] { return repository->deliveries > before; });
    };
    // The signed-in founder changes an offer: the delivery names it, and the list shows it in place.
    const auto write = [&](const Offer &offer) { succeed(AppRepositoryRegistry::offerRepository().saveOffer(offer)); };
    Offer renamed = second;
    renamed.customerTitle = QStringLiteral("Second, renamed");
    ASSERT_TRUE(deliveredAfter([&] { write(renamed); }));
    EXPECT_GE(changed.count(), 1);
    ASSERT_EQ(idsOf(list().offers()), (QStringList{third.id, second.id, first.id}));
    EXPECT_EQ(list().offers()[1].customerTitle, renamed.customerTitle);

    // The screen changed an offer itself since: the next delivery, whose change names another
    // offer, still brings the whole list back to what is stored.
    Offer local = first;
    local.customerTitle = QStringLiteral("First, as this screen saved it");
    list().replaceOffer(local);
    EXPECT_EQ(list().offers()[2].customerTitle, local.customerTitle);
    const qsizetype beforeDelivery = changed.count();
    Offer renamedThird = third;
    renamedThird.customerTitle = QStringLiteral("Third, renamed");
    ASSERT_TRUE(deliveredAfter([&] { write(renamedThird); }));
    EXPECT_GT(changed.count(), beforeDelivery);
    EXPECT_EQ(list().offers()[0].customerTitle, renamedThird.customerTitle);
    EXPECT_EQ(list().offers()[2].customerTitle, first.customerTitle);
}

TEST_F(OffersListControllerTest, AStreamEndedByAConnectivityBlockIsSubscribedAgainOnTheNextStart)
{
    const auto [company, founder] = signInFounder(QStringLiteral("owner@firm.test"));
    save(makeOffer(QStringLiteral("18CC251F400"), QStringLiteral("Deniz Su"), founder));
    FirebaseConnectivityGuard::forgetVerifiedAccess();
    network->unplug();

    succeed(list().startWatching());
    EXPECT_EQ(repository->watches, 1);
    EXPECT_EQ(repository->errors, 1);
    EXPECT_FALSE(list().isLoading());
    EXPECT_TRUE(list().offers().isEmpty());

    // A pull while blocked keeps its spinner and empty lists, and fails nobody.
    auto clock = std::make_shared<ManualClock>();
    AppClock::setInstanceForTesting(clock);
    const auto refresh = launchVoid(list().refreshOffers());
    clock->advance(std::chrono::milliseconds(400));
    ASSERT_TRUE(waitUntil([&] { return refresh->done; }));
    EXPECT_FALSE(refresh->error) << accounts::describe(refresh->error).toStdString();
    EXPECT_TRUE(list().isLoading());
    EXPECT_TRUE(list().offers().isEmpty());
    AppClock::setInstanceForTesting(nullptr);

    // Reachable again: the same scope's restart brings the live list back (the refresh's list
    // ended with the block too).
    network->plugIn();
    succeed(list().startWatching());
    EXPECT_EQ(repository->watches, 3);
    EXPECT_EQ(idsOf(list().offers()), QStringList{QStringLiteral("18CC251F400")});
    EXPECT_FALSE(list().isLoading());
}

TEST_F(OffersListControllerTest, DeletingIsRefusedByThePolicyALinkedOrderOrARunningDelete)
{
    const auto [company, founder] = registerFirm(QStringLiteral("owner@firm.test"));
    addStaff(company, QStringLiteral("sales@firm.test"));
    succeed(controller().signIn(QStringLiteral("owner@firm.test"), QString::fromLatin1(kPassword)));
    const Offer first = makeOffer(QStringLiteral("18CC251F400"), QStringLiteral("First"), founder);
    const Offer second = makeOffer(QStringLiteral("18CC2520000"), QStringLiteral("Second"), founder);
    save(first);
    save(second);
    succeed(list().startWatching());
    ASSERT_EQ(list().offers().size(), 2);

    // Without the orders' answer nothing is deleted: an offer is never guessed free of orders.
    OffersListController::setHooks({});
    EXPECT_FALSE(accounts::failureText(list().deleteOffer(first)).isEmpty());
    EXPECT_TRUE(storedInBackEnd(company, first.id));

    OffersListController::Hooks linked;
    linked.hasLinkedOrderForOffer = [](QString) -> QCoro::Task<bool> { co_return true; };
    OffersListController::setHooks(linked);
    EXPECT_FALSE(valueOf(list().deleteOffer(first)));
    linked.hasLinkedOrderForOffer = [](QString) -> QCoro::Task<bool> { co_return false; };
    OffersListController::setHooks(linked);

    repository->holdDeletes = Completer<void>();
    const auto running = launch(list().deleteOffer(first));
    EXPECT_TRUE(list().isDeleting());
    EXPECT_FALSE(valueOf(list().deleteOffer(second)));
    repository->holdDeletes->complete();
    repository->holdDeletes.reset();
    ASSERT_TRUE(waitUntil([&] { return running->done; }));
    EXPECT_EQ(running->value, true);
    EXPECT_FALSE(list().isDeleting());
    EXPECT_EQ(idsOf(list().offers()), QStringList{QStringLiteral("18CC2520000")});
    EXPECT_FALSE(storedInBackEnd(company, first.id));

    // A member without the manager's rights may not delete.
    succeed(controller().signOut());
    succeed(controller().signIn(QStringLiteral("sales@firm.test"), QString::fromLatin1(kPassword)));
    EXPECT_FALSE(valueOf(list().deleteOffer(second)));
    EXPECT_TRUE(storedInBackEnd(company, second.id));
}

TEST_F(OffersListControllerTest, TheShownListReadsTheDrivenClockAndSearchesPreparedByOnlyWhenAsked)
{
    // Accounts are made before the founder signs in: making one signs the device out.
    const auto [company, founder] = registerFirm(QStringLiteral("owner@firm.test"));
    const QString staff = addStaff(company, QStringLiteral("ayse@firm.test"), {{QStringLiteral("name"), QStringLiteral("Ayşe Kaya")}});
    succeed(controller().signIn(QStringLiteral("owner@firm.test"), QString::fromLatin1(kPassword)));
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(ManualClock::kStartMicroseconds / 1000);
    storeAsOperator(company, makeOffer(QStringLiteral("18CC251F400"), QStringLiteral("Recent"), staff, now.addSecs(-60)));
    save(makeOffer(QStringLiteral("18CC2520000"), QStringLiteral("Old"), founder, now.addYears(-3)));
    succeed(list().startWatching());
    ASSERT_TRUE(waitUntil([&] { return list().users().size() == 2; }));
    // The list's "now" is the process clock's, years before the machine's.
    AppClock::setInstanceForTesting(std::make_shared<ManualClock>());

    list().setPeriodFilter(OfferListPeriodFilter::thisYear);
    EXPECT_EQ(idsOf(list().filteredOffers(true)), QStringList{QStringLiteral("18CC251F400")});
    EXPECT_EQ(LocalPreferences::instance().getString(QStringLiteral("offers_list_period_filter")), QStringLiteral("thisYear"));

    // The back end's list of the period holds the recent offer alone too, and counts it.
    ASSERT_TRUE(waitUntil([&] { return list().totalCount() == 1 && list().offers().size() == 1; }));

    list().setPeriodFilter(OfferListPeriodFilter::all);
    list().setSearchQuery(QStringLiteral("AYŞE"));
    EXPECT_EQ(idsOf(list().filteredOffers(true)), QStringList{QStringLiteral("18CC251F400")});
    EXPECT_TRUE(list().filteredOffers(false).isEmpty());
    // The back end finds the staff member's offer by the name of who prepared it.
    ASSERT_TRUE(waitUntil([&] { return list().totalCount() == 1; }));
    EXPECT_EQ(idsOf(list().offers()), QStringList{QStringLiteral("18CC251F400")});
    list().clearSearchQuery();
    ASSERT_TRUE(waitUntil([&] { return list().filteredOffers(false).size() == 2; }));
}

TEST(OffersListCellsTest, ReplacingAnOfferUpdatesItInPlaceOrPutsItFirstAndOnlyRealChangesNotify)
{
    OffersListController::resetInstanceForTesting();
    OffersListController &list = OffersListController::instance();
    QSignalSpy changed(&list, &OffersListController::changed);
    Offer a = makeOffer(QStringLiteral("A"), QStringLiteral("Customer A"), QStringLiteral("u"));
    Offer b = makeOffer(QStringLiteral("B"), QStringLiteral("Customer B"), QStringLiteral("u"));
    list.replaceOffer(a);
    list.replaceOffer(b);
    EXPECT_EQ(idsOf(list.offers()), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
    EXPECT_EQ(changed.count(), 2);

    a.priceInclVat = 1200;
    list.replaceOffer(a);
    EXPECT_EQ(idsOf(list.offers()), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
    EXPECT_EQ(list.offers()[1].priceInclVat, 1200);
    EXPECT_EQ(changed.count(), 3);

    // The same values again, or a cell set to what it holds, tell nobody.
    list.replaceOffer(a);
    list.setSearchQuery(QString());
    list.setActiveOrderOfferIds({});
    QCoro::waitFor(list.syncDiscountRequestsFromNotification(std::nullopt));
    EXPECT_EQ(changed.count(), 3);

    QCoro::waitFor(list.syncDiscountRequestsFromNotification(QStringLiteral("A")));
    EXPECT_EQ(list.notifiedOfferId(), QStringLiteral("A"));
    QCoro::waitFor(list.syncDiscountRequestsFromNotification(QStringLiteral("A")));
    EXPECT_EQ(changed.count(), 4);
    OffersListController::resetInstanceForTesting();
}

// Root users and managers see the badges of every request of the listed offers; everyone else
// those of its own requests, live and on a refresh alike.
TEST_F(OffersListControllerTest, DiscountBadgesFollowTheFirmForManagersAndTheirOwnRequestsForEveryoneElse)
{
    const auto [company, founder] = registerFirm(QStringLiteral("owner@firm.test"));
    const QString clerk = addStaff(company, QStringLiteral("clerk@firm.test"), {{"createQuotes", true}});
    const QString other = addStaff(company, QStringLiteral("other@firm.test"), {{"createQuotes", true}});
    const auto seedRequest = [&](const QString &id, const QString &offerId, const QString &requester, const char *status) {
        DiscountRequest r;
        r.id = id;
        r.offerId = offerId;
        r.requestedByUserId = requester;
        r.assignedManagerUserId = founder;
        r.status = DiscountRequestStatusStorage::fromStorageValue(QString::fromLatin1(status));
        r.requestedAt = cloud::Timestamp::fromMicrosecondsSinceEpoch(1767261600'000000LL);
        if (r.status == DiscountRequestStatus::rejected)
            r.rejectedAt = r.requestedAt;
        succeed(store->doc(QStringLiteral("companies/%1/modular_tank/root/discount_requests/%2").arg(company, id))
                    .set(FirestoreDiscountRequestRepository::encodeRequest(r)));
    };
    // The badges are those of the offers the list holds: the clerk sees its own offer and the
    // two granted to it.
    Offer clerksOffer = makeOffer(QStringLiteral("18CC2510000"), QStringLiteral("Own"), clerk);
    clerksOffer.id = QStringLiteral("o1");
    storeAsOperator(company, clerksOffer);
    for (const char *id : {"o2", "o3"}) {
        Offer granted = makeOffer(QStringLiteral("18CC252000%1").arg(QString::fromLatin1(id).right(1)), QStringLiteral("Granted"), other);
        granted.id = QString::fromLatin1(id);
        granted.visibleToUserIds = {clerk};
        storeAsOperator(company, granted);
    }
    seedRequest(QStringLiteral("mine"), QStringLiteral("o1"), clerk, "pending");
    seedRequest(QStringLiteral("theirs"), QStringLiteral("o2"), other, "rejected");

    succeed(controller().signIn(QStringLiteral("clerk@firm.test"), QString::fromLatin1(kPassword)));
    succeed(list().startWatching());
    const QHash<QString, DiscountRequestListBadgeStatus> own{{QStringLiteral("o1"), DiscountRequestListBadgeStatus::pending}};
    ASSERT_TRUE(waitUntil([&] { return list().discountBadgesByOfferId() == own; }));
    seedRequest(QStringLiteral("theirs-too"), QStringLiteral("o3"), other, "pending");
    succeed(list().refreshDiscountRequestListBadges());
    EXPECT_EQ(list().discountBadgesByOfferId(), own);

    succeed(list().reset());
    succeed(controller().signOut());
    succeed(controller().signIn(QStringLiteral("owner@firm.test"), QString::fromLatin1(kPassword)));
    succeed(list().startWatching());
    ASSERT_TRUE(waitUntil([&] { return list().discountBadgesByOfferId().size() == 3; }));
    EXPECT_EQ(list().discountBadgesByOfferId().value(QStringLiteral("o2")), DiscountRequestListBadgeStatus::rejected);
    // A request answered on another device reaches the list without a refresh.
    seedRequest(QStringLiteral("theirs-too"), QStringLiteral("o3"), other, "cancelled");
    EXPECT_TRUE(waitUntil([&] { return list().discountBadgesByOfferId().size() == 2; }));
}
