/*
 * Tests the life of a discount request from filing to completion, rejection or withdrawal. It
 * starts with the policy, validation and picker rules, run as tables on users and offers built in
 * memory. The controller is then driven on a test back end: a test files a request as the quoter,
 * signs in as another user to answer it, and compares the stored document with the result. A
 * repository that can run another device's write just after a read reproduces the race between a
 * cancel and an answer. The last test writes through a bare client, to show that the back end's
 * rules hold without the controller's checks.
 */
#include "core/utils/invalid_argument_error.h"
#include "core/utils/state_error.h"
#include "features/offers/controllers/discount_request_controller.h"
#include "features/offers/controllers/offers_list_controller.h"
#include "features/offers/domain/offers_errors.h"
#include "features/offers/repositories/firestore_discount_request_repository.h"
#include "features/offers/services/discount_request_edit_follow_ups.h"
#include "features/offers/services/discount_request_manager_picker_service.h"
#include "features/offers/utils/discount_request_policy.h"
#include "features/offers/utils/discount_request_query_scope.h"
#include "features/offers/utils/discount_request_reason_validation.h"
#include "tests/features/offers/offers_backend_fixture.h"

#include <functional>

namespace offers {
namespace {

using testsupport::is;
using Status = DiscountRequestStatus;

// Lays the given flags over the user's stored form and reads it back, so the rights come out the
// way they do for a user loaded from the back end. Flags left out keep the value a new user has.
AppUser user(const QString &id, std::initializer_list<std::pair<const char *, bool>> flags = {}, const QString &name = QStringLiteral("User"),
             const QString &email = QStringLiteral("user@a.test"))
{
    cloud::MapValue data = AppUser(id, name, email).toFirestore();
    for (const auto &[key, value] : flags)
        data[QString::fromLatin1(key)] = value;
    // fromFirestore gets a bare map and no document to take an id from, so the id is put into the
    // map.
    data[QStringLiteral("id")] = id;
    return AppUser::fromFirestore(data);
}

// Sets neither status nor requestedAt. It counts as pending through the record's default, and a
// test that stores it has to set the date.
DiscountRequest pendingRequest(const QString &requester = QStringLiteral("clerk"), const QString &manager = QStringLiteral("boss"))
{
    DiscountRequest r;
    r.id = QStringLiteral("r");
    r.offerId = QStringLiteral("o");
    r.requestedByUserId = requester;
    r.assignedManagerUserId = manager;
    r.reason = QStringLiteral("Large order");
    return r;
}

// ---- the rules as tables -------------------------------------------------------------------

TEST(DiscountRequestPolicyTest, WhoMayRequestAnswerAndWithdraw)
{
    // The users differ in the flags the rules look at. The boss may create quotes as well, so a
    // refusal of the boss comes from being a manager and not from lacking that right.
    const AppUser clerk = user(QStringLiteral("clerk"), {{"createQuotes", true}});
    const AppUser boss = user(QStringLiteral("boss"), {{"isManager", true}, {"createQuotes", true}});
    const AppUser otherBoss = user(QStringLiteral("other"), {{"isManager", true}});
    const AppUser root = user(QStringLiteral("root"), {{"isRoot", true}});
    const AppUser plain = user(QStringLiteral("plain"));

    // Its creator is the clerk. The offers that follow change one property of it: no module
    // configuration, being a revision, or another creator.
    Offer own = OffersBackendFixture::offer(QStringLiteral("o"), 1, 1, QStringLiteral("clerk"));
    Offer legacy = own;
    legacy.hasModuleConfiguration = false;
    const Offer revision = OffersBackendFixture::offer(QStringLiteral("o"), 1, 1, QStringLiteral("clerk"), {}, true);
    const Offer someoneElses = OffersBackendFixture::offer(QStringLiteral("o"), 1, 1, QStringLiteral("plain"));
    const Offer bossOwn = OffersBackendFixture::offer(QStringLiteral("o"), 1, 1, QStringLiteral("boss"));

    // An empty `pending` stands for an offer without an open request, an empty `user` for nobody
    // signed in.
    struct Case {
        const char *what;
        Offer offer;
        std::optional<DiscountRequest> pending;
        std::optional<AppUser> user;
        bool allowed;
    };
    // The first row is the allowed case, and the others break one condition. "A user without
    // quotes" gets an offer that this user created, so visibility cannot be the reason for the
    // refusal. "A manager on its own offer" is refused for the role alone, since the boss has both
    // the offer and the right to quote.
    const Case cases[] = {
        {"a quoting clerk on its own offer", own, std::nullopt, clerk, true},
        {"no user", own, std::nullopt, std::nullopt, false},
        {"a pending request", own, pendingRequest(), clerk, false},
        {"a revision offer", revision, std::nullopt, clerk, false},
        {"a legacy offer", legacy, std::nullopt, clerk, false},
        {"an offer the clerk does not see", someoneElses, std::nullopt, clerk, false},
        {"a user without quotes", someoneElses, std::nullopt, plain, false},
        {"a manager on its own offer", bossOwn, std::nullopt, boss, false},
        {"the root", own, std::nullopt, root, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DiscountRequestPolicy::canRequestDiscount(c.offer, c.pending, c.user), c.allowed) << c.what;

    EXPECT_TRUE(DiscountRequestPolicy::canOpenDiscountRequestDuringCreation(clerk));
    // There is no offer to look at during creation, so the answer depends on the user alone: the
    // clerk passes, while nobody, a manager, the root and a user without quotes do not.
    for (const std::optional<AppUser> &refused : {std::optional<AppUser>(), std::optional(boss), std::optional(root), std::optional(plain)})
        EXPECT_FALSE(DiscountRequestPolicy::canOpenDiscountRequestDuringCreation(refused));

    const DiscountRequest pending = pendingRequest();
    // The boss may answer because the request names that user, and the root may without being
    // named.
    EXPECT_TRUE(DiscountRequestPolicy::canFulfillDiscountRequest(pending, boss));
    EXPECT_TRUE(DiscountRequestPolicy::canFulfillDiscountRequest(pending, root));
    // Being a manager is not enough when the request is assigned to a different one.
    EXPECT_FALSE(DiscountRequestPolicy::canFulfillDiscountRequest(pending, otherBoss));
    EXPECT_FALSE(DiscountRequestPolicy::canFulfillDiscountRequest(pending, clerk));
    EXPECT_FALSE(DiscountRequestPolicy::canFulfillDiscountRequest(pending, std::nullopt));
    // Withdrawing belongs to the requester; neither the assigned manager nor the root may do it in
    // the requester's place.
    EXPECT_TRUE(DiscountRequestPolicy::canCancelDiscountRequest(pending, clerk));
    EXPECT_FALSE(DiscountRequestPolicy::canCancelDiscountRequest(pending, boss));
    EXPECT_FALSE(DiscountRequestPolicy::canCancelDiscountRequest(pending, root));
    // Once a request has left pending, nobody who could act on it before can do so again.
    for (Status answered : {Status::completed, Status::rejected, Status::cancelled}) {
        const DiscountRequest done = pending.copyWith(answered);
        EXPECT_FALSE(DiscountRequestPolicy::canFulfillDiscountRequest(done, root));
        EXPECT_FALSE(DiscountRequestPolicy::canFulfillDiscountRequest(done, boss));
        EXPECT_FALSE(DiscountRequestPolicy::canCancelDiscountRequest(done, clerk));
    }
}

TEST(DiscountRequestPolicyTest, ReasonsScopesAndTheManagerList)
{
    // `content` asks whether anything but white space is there; `valid` adds the limit on length.
    struct Case {
        QString text;
        bool content;
        bool valid;
    };
    // The limit of 500 applies to the trimmed text: the fourth row is 504 characters long and
    // passes because four of them are white space at the ends. With 501 real characters there is
    // content, but too much of it.
    const Case cases[] = {
        {QString(), false, false},
        {QStringLiteral(" \t\n "), false, false},
        {QString(500, QLatin1Char('x')), true, true},
        {QStringLiteral("  ") + QString(500, QLatin1Char('x')) + QStringLiteral(" \n"), true, true},
        {QString(501, QLatin1Char('x')), true, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DiscountRequestReasonValidation::hasValidContent(c.text), c.content) << c.text.size();
        EXPECT_EQ(DiscountRequestReasonValidation::isValid(c.text), c.valid) << c.text.size();
    }

    const AppUser clerk = user(QStringLiteral("clerk"), {{"createQuotes", true}});
    // A clerk's queries are narrowed to the clerk's own requests. For a manager, the root or
    // nobody signed in there is no id, which the repositories take as no filter.
    EXPECT_EQ(DiscountRequestQueryScope::requesterFilterUserId(clerk), QStringLiteral("clerk"));
    EXPECT_EQ(DiscountRequestQueryScope::requesterFilterUserId(user(QStringLiteral("m"), {{"isManager", true}})), std::nullopt);
    EXPECT_EQ(DiscountRequestQueryScope::requesterFilterUserId(user(QStringLiteral("r"), {{"isRoot", true}})), std::nullopt);
    EXPECT_EQ(DiscountRequestQueryScope::requesterFilterUserId(std::nullopt), std::nullopt);

    // The requester is never offered, even as a manager; names then addresses, case aside.
    const QList<AppUser> users = {
        user(QStringLiteral("z"), {{"isManager", true}}, QStringLiteral("zeynep"), QStringLiteral("z@a.test")),
        user(QStringLiteral("clerk"), {{"isManager", true}}, QStringLiteral("Ali"), QStringLiteral("a@a.test")),
        user(QStringLiteral("b2"), {{"isManager", true}}, QStringLiteral("Burak"), QStringLiteral("b2@a.test")),
        user(QStringLiteral("staff"), {{"createQuotes", true}, {"viewAllRecords", true}}, QStringLiteral("Aaron")),
        user(QStringLiteral("b1"), {{"isRoot", true}}, QStringLiteral("burak"), QStringLiteral("B1@a.test")),
    };
    // "burak" and "Burak" are equal when case is ignored, so the addresses decide and b1 comes
    // before b2. Ali would stand first but is the requester, and Aaron has rights to quote and to
    // view but is no manager.
    QStringList ids;
    for (const AppUser &m : DiscountRequestManagerPickerService::eligibleManagers(clerk, users))
        ids << m.id();
    EXPECT_EQ(ids, (QStringList{"b1", "b2", "z"}));
    // When nobody but the requester is in the firm, the list is empty instead of offering the
    // requester.
    EXPECT_TRUE(DiscountRequestManagerPickerService::eligibleManagers(clerk, {clerk}).isEmpty());
}

// ---- the controller on the real back end -------------------------------------------------------

// Lets a test put another device's write between a re-read and the write that follows it.
class InterleavingDiscountRequestRepository : public FirestoreDiscountRequestRepository {
public:
    // Runs after one read and is then forgotten; a test sets it again for another. While it is
    // empty, reads behave as in the base class.
    std::function<QCoro::Task<void>()> afterNextRead;

    // The hook's write is finished before the earlier result is handed over, so the caller
    // continues with a record that is already out of date.
    QCoro::Task<std::optional<DiscountRequest>> getRequestById(QString id) override
    {
        std::optional<DiscountRequest> read = co_await FirestoreDiscountRequestRepository::getRequestById(std::move(id));
        // Emptying the member first means that a read started by the hook does not set it off
        // again. The local copy keeps the callable alive until its task is done.
        if (const std::function<QCoro::Task<void>()> interleave = std::exchange(afterNextRead, nullptr))
            co_await interleave();
        co_return read;
    }
};

// Builds on the back end fixture, adding two managers, two offers by the quoter, and a repository
// the test can interfere with.
class DiscountRequestWorkflowTest : public OffersBackendFixture {
protected:
    void SetUp() override
    {
        // The base has to be set up first, because adding staff needs its back end.
        OffersBackendFixture::SetUp();
        manager = addStaff(firmA, QStringLiteral("manager@a.test"), {{"isManager", true}});
        otherManager = addStaff(firmA, QStringLiteral("other.manager@a.test"), {{"isManager", true}});
        // The list controller is a single shared instance, and a test reads from it which offer
        // was last notified, so nothing may be left over from an earlier test.
        OffersListController::resetInstanceForTesting();
        AppRepositoryRegistry::FeatureBuilders builders = AppRepositoryRegistry::featureBuilders();
        // Keeps a second pointer to the object the registry is given, so the test can set the hook
        // on the very repository the controller uses.
        builders.discountRequestRepository = [this](bool) -> std::shared_ptr<DiscountRequestRepository> {
            repository = std::make_shared<InterleavingDiscountRequestRepository>();
            return repository;
        };
        AppRepositoryRegistry::setFeatureBuilders(std::move(builders));
        // The registry must drop what it has built already, or the new builder would not be asked.
        AppRepositoryRegistry::resetForTesting();
        // The call is made for its effect: it has the repository built now, so `repository` is set
        // before a test uses it.
        AppRepositoryRegistry::discountRequestRepository();
        // Both are created by the quoter, who therefore sees them and may ask for a discount on
        // them.
        seed(firmA, offer(QStringLiteral("o1"), 1000, 1, quoter));
        seed(firmA, offer(QStringLiteral("o2"), 1001, 1, quoter));
    }

    void TearDown() override
    {
        // Goes before the base class takes down the back end that the controller works on.
        OffersListController::resetInstanceForTesting();
        OffersBackendFixture::TearDown();
    }

    static QString requestPath(const QString &company, const QString &id)
    {
        return QStringLiteral("companies/%1/modular_tank/root/discount_requests/%2").arg(company, id);
    }
    // Reads the server's document directly, past the repository and its cache.
    cloud::MapValue stored(const QString &id) { return valueOf(store->doc(requestPath(firmA, id)).get()).data(); }
    Offer storedOffer(const QString &id)
    {
        return Offer::fromDocument(valueOf(store->doc(offerPath(firmA, id)).get()));
    }

    // Files a request to `manager` as the quoter and leaves the quoter signed in, so a test that
    // goes on as someone else has to sign in after this call. The `true` marks the request as made
    // from an existing offer's page.
    DiscountRequest file(const QString &offerId, const QString &reason = QStringLiteral("Large order"))
    {
        signInAs(QStringLiteral("quoter@a.test"), firmA);
        return valueOf(DiscountRequestController::createRequest(userOf(firmA, manager), storedOffer(offerId), reason, true,
                                                                userOf(firmA, quoter)));
    }

    // Shared with the registry; set by the builder in SetUp.
    std::shared_ptr<InterleavingDiscountRequestRepository> repository;
    QString manager, otherManager;
};

TEST_F(DiscountRequestWorkflowTest, ARequestIsFiledTrimmedOnceAndOnlyToAnEligibleManagerOfTheFirm)
{
    signInAs(QStringLiteral("quoter@a.test"), firmA);
    const AppUser requester = userOf(firmA, quoter);
    const Offer o1 = storedOffer(QStringLiteral("o1"));
    // Returns the failure of an attempt on "o1", so the cases differ in the manager and the reason
    // alone.
    const auto create = [&](const AppUser &to, const QString &reason) {
        return failureOf(DiscountRequestController::createRequest(to, o1, reason, true, requester));
    };
    // The reason is checked before anything is written: a blank one and one of 501 characters are
    // refused as invalid arguments, a different type from the refusal of a manager below.
    EXPECT_TRUE(is<core::InvalidArgumentError>(create(userOf(firmA, manager), QStringLiteral("   "))));
    EXPECT_TRUE(is<core::InvalidArgumentError>(create(userOf(firmA, manager), QString(501, QLatin1Char('x')))));
    // A clerk, or the root of another firm, is no manager to ask; the passed flags do not count.
    for (const AppUser &notAManager : {userOf(firmA, staff), userOf(firmB, ownerB), user(staff, {{"isManager", true}})}) {
        // The third candidate is a clerk whose record was given the manager flag here. It is
        // refused like the others, so eligibility is looked up in the firm and not taken from the
        // argument.
        const std::exception_ptr refused = create(notAManager, QStringLiteral("Large order"));
        ASSERT_TRUE(is<core::StateError>(refused)) << notAManager.id().toStdString();
        EXPECT_EQ(describe(refused), QStringLiteral("Discount request manager is not eligible."));
    }
    // None of the five refused attempts left a document behind.
    EXPECT_EQ(count(requestPath(firmA, QString()).chopped(1)), 0);

    // Passes in 503 characters, of which the 500 that remain after trimming are stored, just at
    // the limit.
    const DiscountRequest filed = valueOf(DiscountRequestController::createRequest(
        userOf(firmA, manager), o1, QStringLiteral("  ") + QString(500, QLatin1Char('x')) + QStringLiteral("\n"), true, requester));
    const cloud::MapValue document = stored(filed.id);
    EXPECT_EQ(document.at(QStringLiteral("reason")).toString(), QString(500, QLatin1Char('x')));
    EXPECT_EQ(document.at(QStringLiteral("status")).toString(), QStringLiteral("pending"));
    EXPECT_EQ(document.at(QStringLiteral("requestedByUserId")).toString(), quoter);
    EXPECT_EQ(document.at(QStringLiteral("assignedManagerUserId")).toString(), manager);
    EXPECT_EQ(document.at(QStringLiteral("offerNumber")).toString(), o1.offerNumber);
    EXPECT_TRUE(document.at(QStringLiteral("requestedFromExistingOfferDetail")).toBool());

    // One pending request per offer.
    const std::exception_ptr second = create(userOf(firmA, otherManager), QStringLiteral("Again"));
    // The other manager is eligible and the reason is fine, so the open request on the offer is
    // what causes this refusal.
    EXPECT_EQ(describe(second), QStringLiteral("Discount request is not allowed for this offer."));
}

TEST_F(DiscountRequestWorkflowTest, ACancelThatLosesToTheManagersAnswerIsStaleAndTheAnswerStands)
{
    const DiscountRequest pending = file(QStringLiteral("o1"));
    // The manager's rejection lands on the server after the requester's re-read saw it pending.
    const DiscountRequest rejected = pending.copyWith(Status::rejected, std::nullopt, std::nullopt,
                                                      cloud::Timestamp::fromMicrosecondsSinceEpoch(1767261600'000000LL), manager,
                                                      QStringLiteral("Too low"));
    // Writes through the privileged store, so the rejection lands although the quoter is the one
    // signed in.
    const cloud::DocumentReference onServer = store->doc(requestPath(firmA, pending.id));
    // The hook runs later, inside cancelRequest, so it takes its own copies of the reference and
    // the record. It sends just the fields a rejection changes, as the manager's device would.
    repository->afterNextRead = [onServer, rejected] {
        return onServer.update(*FirestoreDiscountRequestRepository::encodeLifecyclePatch(rejected));
    };
    // The controller reads the request again and sees it pending, then the hook stores the
    // rejection, and then the cancel is sent. The back end lets nothing leave an answered request,
    // and the controller turns that refusal into the stale-state error.
    const std::exception_ptr cancel = failureOf(DiscountRequestController::cancelRequest(pending, userOf(firmA, quoter)));
    EXPECT_TRUE(is<DiscountRequestStaleStateException>(cancel)) << describe(cancel).toStdString();
    EXPECT_EQ(stored(pending.id).at(QStringLiteral("status")).toString(), QStringLiteral("rejected"));
    EXPECT_EQ(stored(pending.id).at(QStringLiteral("rejectionReason")).toString(), QStringLiteral("Too low"));
    // The list and an open detail page were told to read the offer's requests again.
    EXPECT_EQ(OffersListController::instance().notifiedOfferId(), QStringLiteral("o1"));
    // The cache has taken over the manager's answer, so an offline read does not show the request
    // as still pending.
    EXPECT_EQ(valueOf(repository->local().getRequestById(pending.id))->status, Status::rejected);

    // A cancel of a request already answered is stale before it writes anything.
    EXPECT_TRUE(is<DiscountRequestStaleStateException>(failureOf(DiscountRequestController::cancelRequest(pending, userOf(firmA, quoter)))));
    // The hook was used up by the first cancel; this time the controller's own re-read finds the
    // rejection and stops the cancel.
    EXPECT_EQ(stored(pending.id).at(QStringLiteral("status")).toString(), QStringLiteral("rejected"));
}

TEST_F(DiscountRequestWorkflowTest, AnAnswerGoesOnlyOverAPendingRequestAndOnlyFromRootOrTheAssignedManager)
{
    const DiscountRequest first = file(QStringLiteral("o1"));
    const DiscountRequest second = file(QStringLiteral("o2"));
    // The withdrawal goes through, but `second` itself still says pending. The later calls pass it
    // on as an outdated screen would.
    valueOf(DiscountRequestController::cancelRequest(second, userOf(firmA, quoter)));
    EXPECT_EQ(stored(second.id).at(QStringLiteral("status")).toString(), QStringLiteral("cancelled"));

    // A manager of the same firm who is not the one assigned. Both answers are refused by the
    // controller's policy, each with its own message.
    signInAs(QStringLiteral("other.manager@a.test"), firmA);
    EXPECT_EQ(failureText(DiscountRequestController::rejectRequest(QStringLiteral("No"), first, userOf(firmA, otherManager))),
              QStringLiteral("User cannot reject this discount request."));
    EXPECT_EQ(failureText(DiscountRequestController::completeRequest(userOf(firmA, otherManager), first)),
              QStringLiteral("User cannot complete this discount request."));

    // The manager's screen still shows the withdrawn request pending: its answer is stale and
    // the withdrawal stays.
    signInAs(QStringLiteral("manager@a.test"), firmA);
    // The blank reason is reported although the request has been withdrawn too, so the text is
    // checked before the stored status.
    EXPECT_TRUE(is<core::InvalidArgumentError>(
        failureOf(DiscountRequestController::rejectRequest(QStringLiteral("  "), second, userOf(firmA, manager)))));
    // By the record passed in, this manager may answer; the re-read then finds the request
    // cancelled, which makes both answers stale.
    EXPECT_TRUE(is<DiscountRequestStaleStateException>(
        failureOf(DiscountRequestController::rejectRequest(QStringLiteral("No"), second, userOf(firmA, manager)))));
    EXPECT_TRUE(is<DiscountRequestStaleStateException>(failureOf(DiscountRequestController::completeRequest(userOf(firmA, manager), second))));
    EXPECT_EQ(stored(second.id).at(QStringLiteral("status")).toString(), QStringLiteral("cancelled"));
    // No stamp of either attempt was written, so the withdrawn request does not look half
    // answered.
    EXPECT_EQ(stored(second.id).count(QStringLiteral("rejectedAt")), 0u);
    EXPECT_EQ(stored(second.id).count(QStringLiteral("completedAt")), 0u);

    // The answer to a request that is still pending goes through, with the spaces and the line
    // break around the reason removed.
    const DiscountRequest rejected =
        valueOf(DiscountRequestController::rejectRequest(QStringLiteral("  Too low \n"), first, userOf(firmA, manager)));
    EXPECT_EQ(rejected.status, Status::rejected);
    cloud::MapValue document = stored(first.id);
    EXPECT_EQ(document.at(QStringLiteral("rejectionReason")).toString(), QStringLiteral("Too low"));
    EXPECT_EQ(document.at(QStringLiteral("rejectedByUserId")).toString(), manager);
    // A second answer, from another screen that still shows it pending, changes nothing.
    signInAs(QStringLiteral("owner@a.test"), firmA);
    // The root may answer requests of others, so the refusal is due to the stored rejection and
    // not to missing rights.
    EXPECT_TRUE(is<DiscountRequestStaleStateException>(failureOf(DiscountRequestController::completeRequest(userOf(firmA, ownerA), first))));
    EXPECT_EQ(stored(first.id).at(QStringLiteral("status")).toString(), QStringLiteral("rejected"));

    // The root answers a request assigned to someone else.
    const DiscountRequest third = file(QStringLiteral("o1"));
    // file() has left the quoter signed in, so the owner has to sign in again. The offer could
    // take a third request because the first was answered.
    signInAs(QStringLiteral("owner@a.test"), firmA);
    const DiscountRequest completed = valueOf(DiscountRequestController::completeRequest(userOf(firmA, ownerA), third));
    document = stored(third.id);
    EXPECT_EQ(document.at(QStringLiteral("status")).toString(), QStringLiteral("completed"));
    EXPECT_EQ(document.at(QStringLiteral("completedByUserId")).toString(), ownerA);
    // The stamp is stored as a Timestamp, the type the record's reader expects for its dates.
    EXPECT_TRUE(document.at(QStringLiteral("completedAt")).isTimestamp());
    EXPECT_EQ(completed.completedByUserId, ownerA);
}

// The pricing edit knows the request by its id only: it looks it up, shows the reason, and hands
// the result back to be completed.
TEST_F(DiscountRequestWorkflowTest, ThePricingEditLooksUpAndCompletesTheRequestItFulfils)
{
    const DiscountRequest filed = file(QStringLiteral("o1"), QStringLiteral("Big project"));
    signInAs(QStringLiteral("manager@a.test"), firmA);
    DiscountRequestEditFollowUps followUps;
    // The lookup gives the edit a type of its own, which carries the reason and where the request
    // was made from.
    const std::optional<EditOfferDiscountRequest> looked = valueOf(followUps.getDiscountRequest(filed.id));
    ASSERT_TRUE(looked.has_value());
    EXPECT_EQ(looked->reason, QStringLiteral("Big project"));
    EXPECT_TRUE(looked->requestedFromExistingOfferDetail);
    // An id the server does not hold gives an empty result and not a failure, so the edit can tell
    // "gone" from "could not be read".
    EXPECT_FALSE(valueOf(followUps.getDiscountRequest(QStringLiteral("missing"))).has_value());

    // Takes the looked-up value rather than the request filed above, so that value must hold what
    // is needed to find and complete it.
    succeed(followUps.completeDiscountRequest(userOf(firmA, manager), *looked));
    EXPECT_EQ(stored(filed.id).at(QStringLiteral("status")).toString(), QStringLiteral("completed"));
    EXPECT_EQ(stored(filed.id).at(QStringLiteral("completedByUserId")).toString(), manager);
    // `looked` still describes a pending request; completing it twice is caught by the stored
    // status.
    EXPECT_TRUE(is<DiscountRequestStaleStateException>(failureOf(followUps.completeDiscountRequest(userOf(firmA, manager), *looked))));
}

// ---- the back end's rules, driven by a client that skips the application ---------------------------

TEST_F(DiscountRequestWorkflowTest, ACraftedClientCannotAddressANonManagerAnswerForAnotherOrWithdrawAnotherUsersRequest)
{
    const QString denied = QStringLiteral("permission-denied");
    // "hidden" was created by staff, so the quoter does not see it. The next offer belongs to the
    // quoter but is a revision.
    seed(firmA, offer(QStringLiteral("hidden"), 1002, 1, staff));
    seed(firmA, offer(QStringLiteral("rev"), 1003, 1, quoter, {}, true));
    const auto doc = [&](const QString &id) { return client().doc(requestPath(firmA, id)); };
    // Signs in at the back end alone. The controller, its policy and its re-reads are not involved
    // in this test.
    const auto as = [&](const char *email) {
        valueOf(auth()->signInWithEmailAndPassword(QString::fromLatin1(email), QString::fromLatin1(kPassword)));
    };
    DiscountRequest base = pendingRequest(quoter, manager);
    base.id = QStringLiteral("q1");
    base.offerId = QStringLiteral("o1");
    // pendingRequest() leaves the date unset, and this record is written to the server as it
    // stands.
    base.requestedAt = cloud::Timestamp::fromMicrosecondsSinceEpoch(1767261600'000000LL);
    // Gives an empty text when the back end accepts the request and "permission-denied" when it
    // does not.
    const auto create = [&](DiscountRequest r) { return failureText(doc(r.id).set(FirestoreDiscountRequestRepository::encodeRequest(r))); };
    // Changes a copy of the good request in a named place, so a refusal can be put down to that
    // change.
    const auto with = [&](std::function<void(DiscountRequest &)> change) {
        DiscountRequest r = base;
        change(r);
        return r;
    };

    as("quoter@a.test");
    // The seven attempts from here to the revision offer differ from `base` in one field each; the
    // id stays "q1" throughout, so an accepted one would also spoil the valid request that
    // follows.
    EXPECT_EQ(create(with([&](DiscountRequest &r) { r.assignedManagerUserId = staff; })), denied) << "a clerk";
    EXPECT_EQ(create(with([&](DiscountRequest &r) { r.assignedManagerUserId = ownerB; })), denied) << "another firm's root";
    EXPECT_EQ(create(with([&](DiscountRequest &r) { r.assignedManagerUserId = QStringLiteral("nobody"); })), denied) << "nobody";
    EXPECT_EQ(create(with([&](DiscountRequest &r) { r.status = Status::completed; })), denied) << "born answered";
    EXPECT_EQ(create(with([&](DiscountRequest &r) { r.reason = QString(501, QLatin1Char('x')); })), denied) << "long reason";
    EXPECT_EQ(create(with([&](DiscountRequest &r) { r.offerId = QStringLiteral("hidden"); })), denied) << "unseen offer";
    EXPECT_EQ(create(with([&](DiscountRequest &r) { r.offerId = QStringLiteral("rev"); })), denied) << "revision offer";
    // Unchanged, the request is accepted, which rules out a common cause for the refusals before
    // it.
    EXPECT_EQ(create(base), QString());
    // Same offer under a new id while "q1" is pending: the limit of one open request holds in the
    // back end too, not just in the controller.
    EXPECT_EQ(create(with([&](DiscountRequest &r) { r.id = QStringLiteral("q2"); })), denied) << "second pending";
    // An offer still being created has no document yet.
    EXPECT_EQ(create(with([&](DiscountRequest &r) {
                  // "q3" stays pending until the root answers it near the end of this test.
                  r.id = QStringLiteral("q3");
                  r.offerId = QStringLiteral("not-yet-stored");
              })),
              QString());
    as("manager@a.test");
    EXPECT_EQ(create(with([&](DiscountRequest &r) {
                  // The offer has no open request and the addressee is a manager, so what remains
                  // to be refused is the asker's own role.
                  r.id = QStringLiteral("m1");
                  r.offerId = QStringLiteral("o2");
                  r.requestedByUserId = manager;
                  r.assignedManagerUserId = otherManager;
              })),
              denied)
        << "a manager asks";

    // Sends the patch the application would send. The id is given apart from the record, so
    // answers built from `base` can be aimed at "q1", "q3" or "q4".
    const auto answer = [&](const QString &id, const DiscountRequest &answered) {
        return failureText(doc(id).update(*FirestoreDiscountRequestRepository::encodeLifecyclePatch(answered)));
    };
    // One hour, 3600 seconds, after the request was made.
    const cloud::Timestamp now = cloud::Timestamp::fromMicrosecondsSinceEpoch(1767265200'000000LL);
    // Builds the answer in the name of `actor`, who need not be the user signed in; that
    // difference is what one of the checks below relies on.
    const auto rejectedBy = [&](const QString &actor, const QString &reason = QStringLiteral("No")) {
        return base.copyWith(Status::rejected, std::nullopt, std::nullopt, now, actor, reason);
    };
    const auto completedBy = [&](const QString &actor) { return base.copyWith(Status::completed, now, actor); };

    as("other.manager@a.test");
    EXPECT_EQ(answer(QStringLiteral("q1"), rejectedBy(otherManager)), denied) << "not the assigned manager";
    EXPECT_EQ(answer(QStringLiteral("q1"), completedBy(otherManager)), denied) << "not the assigned manager";
    // Withdrawing is the requester's step, and a manager is refused it just as the policy refuses
    // it.
    EXPECT_EQ(answer(QStringLiteral("q1"), base.copyWith(Status::cancelled)), denied) << "a manager withdraws";
    as("quoter@a.test");
    // The quoter may withdraw this request but not grant it.
    EXPECT_EQ(answer(QStringLiteral("q1"), completedBy(quoter)), denied) << "the requester answers";
    as("viewer@a.test");
    // Seeing every offer of the firm gives the viewer no say over a request on one.
    EXPECT_EQ(answer(QStringLiteral("q1"), base.copyWith(Status::cancelled)), denied) << "someone else withdraws";

    as("manager@a.test");
    // The assigned manager is signed in but signs the answer with the other manager's id.
    EXPECT_EQ(answer(QStringLiteral("q1"), completedBy(otherManager)), denied) << "in someone else's name";
    // The blank reason is sent unchanged, as the patch is built here without the controller; the
    // back end does not take white space for a reason.
    EXPECT_EQ(answer(QStringLiteral("q1"), rejectedBy(manager, QStringLiteral("   "))), denied) << "no rejection reason";
    // A rejection that would pass, were it not for the extra "reason" field; the whole update is
    // refused, not just that field.
    EXPECT_EQ(failureText(doc(QStringLiteral("q1")).update({{"status", "rejected"}, {"rejectedAt", now}, {"rejectedByUserId", manager},
                                                           {"rejectionReason", "No"}, {"reason", "rewritten"}})),
              denied)
        << "a field no answer writes";
    // The first valid answer goes through, so "q1" was still pending after all the refused ones.
    EXPECT_EQ(answer(QStringLiteral("q1"), rejectedBy(manager)), QString());

    // Nothing leaves an answered request.
    as("quoter@a.test");
    EXPECT_EQ(answer(QStringLiteral("q1"), base.copyWith(Status::cancelled)), denied);
    // Setting the status back would reopen the request for another answer, so the requester is
    // refused that as well.
    EXPECT_EQ(failureText(doc(QStringLiteral("q1")).update({{"status", "pending"}})), denied);
    as("owner@a.test");
    // Even the root, who may answer any pending request, cannot replace the manager's rejection.
    EXPECT_EQ(answer(QStringLiteral("q1"), completedBy(ownerA)), denied);

    // The root answers a request assigned to a manager; the requester withdraws its own.
    EXPECT_EQ(answer(QStringLiteral("q3"), completedBy(ownerA)), QString());
    as("quoter@a.test");
    // The offer is free again because "q1" has been answered, and so the same user can file once
    // more.
    EXPECT_EQ(create(with([&](DiscountRequest &r) { r.id = QStringLiteral("q4"); })), QString());
    // Withdrawing one's own pending request is the one change of status the requester is allowed.
    EXPECT_EQ(answer(QStringLiteral("q4"), base.copyWith(Status::cancelled)), QString());

    // Only managers and the root remove a request.
    EXPECT_EQ(failureText(doc(QStringLiteral("q4")).deleteDocument()), denied);
    // The quoter was just refused the removal of this request, although it is the quoter's own and
    // already withdrawn; for the manager the same call succeeds.
    as("manager@a.test");
    EXPECT_EQ(failureText(doc(QStringLiteral("q4")).deleteDocument()), QString());
}

} // namespace
} // namespace offers
