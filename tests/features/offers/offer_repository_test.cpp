/*
 * Checks how offers are read, watched, saved, granted and deleted, first against a firm's back end
 * with a fallback list on the device, then against the device list alone. The back-end tests seed
 * documents, sign in and call the repository that the registry hands out. They compare one-off
 * reads with what a watch delivers, and count log lines to tell a real answer from a fallback.
 * Both halves share the process-wide LocalPreferences, so what a test puts there is what the
 * repository finds as its local copy.
 */
#include "core/services/firebase_connectivity_blocked_exception.h"
#include "core/services/firebase_write_blocked_exception.h"
#include "core/utils/detached_task.h"
#include "features/offers/repositories/firestore_offer_repository.h"
#include "features/offers/domain/offers_errors.h"
#include "features/offers/repositories/local_offer_repository.h"
#include "tests/core/support/log_capture.h"
#include "tests/features/offers/offers_backend_fixture.h"

#include <QJsonDocument>

#include <limits>
#include <random>

namespace offers {
namespace {

using testsupport::is;
using testsupport::waitUntil;

// What a watch handed out, in order.
struct Recorder {
    // Each delivery is kept as a list of its own, so a test can check how many arrived and in what
    // order, not just the final state.
    QList<QList<Offer>> lists;
    // The flag beside each error tells whether the watch ended with it.
    QList<std::pair<std::exception_ptr, bool>> errors;
    OfferRepository::OffersCallback onOffers()
    {
        // The callback holds a pointer to this recorder, so the recorder must stay where it is for
        // as long as a watch may still call it. The change details are dropped; the tests judge
        // the full lists.
        return [this](const QList<Offer> &offers, const OfferRepository::ListChange &) { lists.append(offers); };
    }
    OfferRepository::ErrorCallback onError()
    {
        return [this](std::exception_ptr error, bool ended) { errors.append({error, ended}); };
    }
};

// Adds short ways to the repository under test and to the firm's fallback list in the preferences.
// Tests here run signed in to a firm, so the local key they touch carries the firm's id.
class OfferRepositoryTest : public OffersBackendFixture {
protected:
    // Asked of the registry on every call, not kept, so a test that resets the registry gets the
    // new repository from the next call.
    OfferRepository &repository() { return AppRepositoryRegistry::offerRepository(); }
    // A cast to a reference throws std::bad_cast when the registry holds the device-only
    // repository, so a wrong setup fails here and not in a later expectation.
    FirestoreOfferRepository &remote() { return dynamic_cast<FirestoreOfferRepository &>(repository()); }
    QString firmKey(const QString &company) const
    {
        // One list per firm: the company id sits in the middle of the key. The device-only list
        // uses the bare "saved_offers_list", so the two never share an entry.
        return QStringLiteral("saved_offers_list/%1/modular_tank").arg(company);
    }
    // The firm's fallback list as this device holds it.
    void cacheLocally(const QString &company, const QList<Offer> &offers)
    {
        // Replaces the whole stored list, one JSON text per offer in the order given. It writes
        // the preferences directly, past the repository, so a test can plant copies the firm does
        // not have.
        QStringList entries;
        for (const Offer &o : offers)
            entries << QString::fromUtf8(QJsonDocument(o.toJson()).toJson(QJsonDocument::Compact));
        LocalPreferences::instance().setStringList(firmKey(company), entries);
    }

    // Firm A as a regular viewer (the clerk) sees it: its own, granted, revision, foreign and
    // other firm's offers.
    void seedFirmA()
    {
        // For staff this gives shared (0x3000), both (0x2000) and own (0x1000). The offer "hidden"
        // is the quoter's with no grant, "revision" is left out although staff made it, and
        // "foreign" lies in firm B although staff is granted it. The offer "both" matches as own
        // and as granted, and carries a later date (9) than "shared" (2) despite its lower number,
        // so a doubled entry or an order by date would show.
        seed(firmA, offer(QStringLiteral("own"), 0x1000, 1, staff));
        seed(firmA, offer(QStringLiteral("shared"), 0x3000, 2, quoter, {staff}));
        seed(firmA, offer(QStringLiteral("both"), 0x2000, 9, staff, {staff, viewer}));
        seed(firmA, offer(QStringLiteral("hidden"), 0x4000, 3, quoter));
        seed(firmA, offer(QStringLiteral("revision"), 0x5000, 4, staff, {}, true));
        seed(firmB, offer(QStringLiteral("foreign"), 0x6000, 5, ownerB, {staff}));
    }
};

// The registry's choice depends on the back end: with it up, the offers come from Firestore with a
// firm-scoped local list behind them; after the resets, the device-scoped list stands alone.
TEST_F(OfferRepositoryTest, TheRegistryHoldsTheBackEndsOffersOrTheDevicesList)
{
    EXPECT_NE(dynamic_cast<FirestoreOfferRepository *>(&repository()), nullptr);
    EXPECT_EQ(remote().local().scope(), LocalOfferRepository::Scope::firm);
    // Two calls must give the same object, or state held by the repository would be split between
    // callers.
    EXPECT_EQ(&AppRepositoryRegistry::offerRepository(), &repository());

    // Both resets are needed to see the other choice: the first lets go of the repository already
    // made, the second takes away the back end it was chosen for.
    AppRepositoryRegistry::resetForTesting();
    FirebaseBootstrap::resetForTesting();
    auto *local = dynamic_cast<LocalOfferRepository *>(&AppRepositoryRegistry::offerRepository());
    // An ASSERT, since the next line reads through the pointer and must not run on null.
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->scope(), LocalOfferRepository::Scope::device);
    // The accounts' slots were filled beside it: neither feature's install drops the other's.
    EXPECT_NO_THROW(AppRepositoryRegistry::userRepository());
}

TEST_F(OfferRepositoryTest, ARegularViewerGetsItsOwnAndGrantedOffersOnceByNumber)
{
    seedFirmA();
    signInAs(QStringLiteral("staff@a.test"), firmA);
    const AppUser clerk = userOf(firmA, staff);
    EXPECT_EQ(idsOf(valueOf(repository().getOffers(clerk))), (QStringList{"shared", "both", "own"}));
    // No viewer means an empty list, not an error and not the firm's offers, even though the firm
    // has been seeded.
    EXPECT_TRUE(valueOf(repository().getOffers(std::nullopt)).isEmpty());

    Recorder seen;
    OfferWatch watch = repository().watchOffers(clerk, seen.onOffers(), seen.onError());
    ASSERT_TRUE(waitUntil([&] { return !seen.lists.isEmpty(); }));
    // The very first delivery already holds own and granted offers together, in the same order as
    // the one-off read.
    EXPECT_EQ(idsOf(seen.lists.first()), (QStringList{"shared", "both", "own"}));

    // A grant made elsewhere reaches the open list; a change to an unrelated firm does not.
    succeed(store->doc(offerPath(firmA, QStringLiteral("hidden"))).update({{"visibleToUserIds", cloud::ArrayValue{staff}}}));
    // Waits for the size of the latest list, not for a number of deliveries, so it does not matter
    // how many steps the update takes to arrive.
    ASSERT_TRUE(waitUntil([&] { return seen.lists.last().size() == 4; }));
    EXPECT_EQ(idsOf(seen.lists.last()), (QStringList{"hidden", "shared", "both", "own"}));
    EXPECT_TRUE(seen.errors.isEmpty());
    watch.cancel();
    // The count is taken after the cancel. One new offer and one changed offer follow, both of
    // which staff could see, and the event loop runs once so that a delivery still queued would be
    // counted.
    const int delivered = int(seen.lists.size());
    seed(firmA, offer(QStringLiteral("late"), 0x7000, 6, staff));
    succeed(store->doc(offerPath(firmA, QStringLiteral("own"))).update({{"city", "Bursa"}}));
    QCoreApplication::processEvents();
    EXPECT_EQ(seen.lists.size(), delivered);
}

// By date the order would be both (9), hidden (3), shared (2), own (1). By number it is hidden
// (0x4000), shared, both, own, which is what the read and the watch must each give.
TEST_F(OfferRepositoryTest, AnAllRecordsViewerGetsEveryOfferButRevisionsByNumberNotDate)
{
    seedFirmA();
    signInAs(QStringLiteral("viewer@a.test"), firmA);
    const AppUser all = userOf(firmA, viewer);
    const QStringList expected{"hidden", "shared", "both", "own"};
    EXPECT_EQ(idsOf(valueOf(repository().getOffers(all))), expected);

    Recorder seen;
    OfferWatch watch = repository().watchOffers(all, seen.onOffers(), seen.onError());
    ASSERT_TRUE(waitUntil([&] { return !seen.lists.isEmpty(); }));
    EXPECT_EQ(idsOf(seen.lists.first()), expected);
    watch.cancel();
}

// Sixty offers against a first page of 50: the watch must deliver a part before it delivers
// everything, so an open list need not wait for the whole firm.
TEST_F(OfferRepositoryTest, AFirmOfMoreThanAPageShowsItsNewestPageFirstThenTheWholeList)
{
    // Numbers follow the dates, as offers made one after another have them.
    for (int i = 0; i < 60; ++i)
        seed(firmA, offer(QStringLiteral("o%1").arg(i, 2, 10, QLatin1Char('0')), 0x1000 + i, i, i % 2 ? staff : quoter, {}));
    signInAs(QStringLiteral("viewer@a.test"), firmA);
    // The one-off read is not cut to a page, so it serves as the reference for both deliveries.
    const QStringList whole = idsOf(valueOf(repository().getOffers(userOf(firmA, viewer))));
    ASSERT_EQ(whole.size(), 60);

    Recorder seen;
    OfferWatch watch = repository().watchOffers(userOf(firmA, viewer), seen.onOffers(), seen.onError());
    ASSERT_TRUE(waitUntil([&] { return seen.lists.size() >= 2; }));
    // With ids o00 to o59 and numbers rising alongside, the first delivery runs from o59 down to
    // o10; the second adds o09 to o00 at the end.
    EXPECT_EQ(idsOf(seen.lists[0]), whole.mid(0, 50));
    EXPECT_EQ(idsOf(seen.lists[1]), whole);
    watch.cancel();
}

// The watch keeps its list from the queries' change lists. Whatever a run of writes does to the
// firm's offers, the list must be the one a fresh read gives, offer by offer.
TEST_F(OfferRepositoryTest, AWatchedListStaysTheListAFreshReadGives)
{
    seedFirmA();
    signInAs(QStringLiteral("staff@a.test"), firmA);
    const AppUser clerk = userOf(firmA, staff);
    Recorder seen;
    OfferWatch watch = repository().watchOffers(clerk, seen.onOffers(), seen.onError());
    ASSERT_TRUE(waitUntil([&] { return !seen.lists.isEmpty(); }));

    // A fixed seed, so a failing round can be run again with the same draws.
    std::mt19937 random(2026);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const QStringList people{staff, quoter, viewer};
    // Offers are compared as their full JSON, not by id, so a list with the right ids but an
    // outdated city, date or grant still counts as different.
    const auto asJson = [](const QList<Offer> &offers) {
        QList<QJsonObject> json;
        for (const Offer &o : offers)
            json << o.toJson();
        return json;
    };
    for (int round = 0; round < 30; ++round) {
        // Twelve ids over thirty rounds make repeats certain, so writes also land on offers that
        // already exist. About one round in five deletes instead, and the id drawn may have no
        // document at that moment.
        const QString id = QStringLiteral("r%1").arg(pick(12));
        if (pick(5) == 0) {
            succeed(store->doc(offerPath(firmA, id)).deleteDocument());
        } else {
            QStringList grants;
            for (const QString &person : people) {
                if (pick(3) == 0)
                    grants << person;
            }
            // A number of its own per write, so the list's order has no ties to differ on.
            seed(firmA, offer(id, 0x8000 + round, pick(20), people[pick(3)], grants, pick(6) == 0));
        }
        // The fresh read is taken after the write has succeeded, so it is the state the watch has
        // to reach. A round that touches nothing the clerk can see leaves both lists as they were,
        // and the wait ends at once.
        const QList<QJsonObject> expected = asJson(valueOf(repository().getOffers(clerk)));
        ASSERT_TRUE(waitUntil([&] { return asJson(seen.lists.last()) == expected; }))
            << "round " << round << ": " << idsOf(seen.lists.last()).join(',').toStdString();
    }
    EXPECT_TRUE(seen.errors.isEmpty());
    watch.cancel();
}

// An empty answer from the firm is a valid answer and not a failure, so the fallback must not step
// in. Offers are planted under both the firm's key and the device's own key to show that neither
// is used.
TEST_F(OfferRepositoryTest, AnEmptyFirmStaysEmptyAndIsNeverSeededFromTheDevice)
{
    signInAs(QStringLiteral("viewer@a.test"), firmA);
    cacheLocally(firmA, {offer(QStringLiteral("cached"), 0x1000, 1, viewer)});
    LocalPreferences::instance().setStringList(QStringLiteral("saved_offers_list"),
                                               {QString::fromUtf8(QJsonDocument(offer(QStringLiteral("device"), 0x1000, 1, viewer).toJson()).toJson())});
    EXPECT_TRUE(valueOf(repository().getOffers(userOf(firmA, viewer))).isEmpty());
    // Reading must not have written either: the firm's collection still holds no document.
    EXPECT_EQ(count(offersPath(firmA)), 0);
}

// The watch finishes by itself, without a cancel. The caller still gets one delivery, so a screen
// waiting for its first list is not left waiting.
TEST_F(OfferRepositoryTest, WithoutAViewerAWatchGivesOneEmptyListAndEnds)
{
    signInAs(QStringLiteral("staff@a.test"), firmA);
    Recorder seen;
    OfferWatch watch = repository().watchOffers(std::nullopt, seen.onOffers(), seen.onError());
    ASSERT_TRUE(waitUntil([&] { return !watch.isActive(); }));
    ASSERT_EQ(seen.lists.size(), 1);
    EXPECT_TRUE(seen.lists.first().isEmpty());
    EXPECT_TRUE(seen.errors.isEmpty());
}

// Being cut off is told apart from a failed read. A failed read may be answered from the device,
// but here the device holds a copy of "own" and every call must still throw.
TEST_F(OfferRepositoryTest, AConnectivityBlockReachesEveryCallerAndNoFallbackRuns)
{
    seedFirmA();
    signInAs(QStringLiteral("staff@a.test"), firmA);
    const AppUser clerk = userOf(firmA, staff);
    cacheLocally(firmA, {offer(QStringLiteral("own"), 0x1000, 1, staff)});
    // The cut comes after seeding and sign-in, so the calls below run in a signed-in session and
    // fail on the connection, not on a missing account.
    network->unplug();
    FirebaseConnectivityGuard::forgetVerifiedAccess();

    EXPECT_TRUE(is<FirebaseConnectivityBlockedException>(failureOf(repository().getOffers(clerk))));
    // With a connection, no viewer gives an empty list; here the block has to win over that short
    // answer.
    EXPECT_TRUE(is<FirebaseConnectivityBlockedException>(failureOf(repository().getOffers(std::nullopt))));
    EXPECT_TRUE(is<FirebaseConnectivityBlockedException>(failureOf(repository().getOfferById(QStringLiteral("own")))));
    // Writes throw a type of their own, so a caller can tell a refused change from a refused read.
    EXPECT_TRUE(is<FirebaseWriteBlockedException>(failureOf(repository().saveOffer(offer(QStringLiteral("new"), 1, 1, staff)))));
    EXPECT_TRUE(is<FirebaseWriteBlockedException>(failureOf(repository().deleteOffer(QStringLiteral("own")))));
    EXPECT_TRUE(is<FirebaseWriteBlockedException>(failureOf(repository().updateVisibleToUserIds(QStringLiteral("own"), {viewer}))));

    Recorder seen;
    OfferWatch watch = repository().watchOffers(clerk, seen.onOffers(), seen.onError());
    ASSERT_TRUE(waitUntil([&] { return !seen.errors.isEmpty(); }));
    EXPECT_TRUE(is<FirebaseConnectivityBlockedException>(seen.errors.first().first));
    // The block ends the watch: the error carries the ended flag, the watch is no longer active
    // and no list came before it, not even an empty one.
    EXPECT_TRUE(seen.errors.first().second);
    EXPECT_FALSE(watch.isActive());
    EXPECT_TRUE(seen.lists.isEmpty());
    // The local copy stayed: the delete never ran.
    EXPECT_EQ(LocalPreferences::instance().getStringList(firmKey(firmA))->size(), 1);
}

// Three outcomes are kept apart: a missing document gives no offer, an unreadable one sends a
// lookup to the device, and a refused query makes the whole list come from the device. The planted
// "cached" and "gone" are not in the firm at first, so their ids show where an answer came from.
TEST_F(OfferRepositoryTest, FailedReadsFallBackAndEmptyReadsDoNot)
{
    seedFirmA();
    signInAs(QStringLiteral("staff@a.test"), firmA);
    const AppUser clerk = userOf(firmA, staff);
    cacheLocally(firmA, {offer(QStringLiteral("cached"), 0x9000, 1, staff), offer(QStringLiteral("gone"), 0x8000, 1, staff)});

    // Missing in the firm: no offer, whatever the device remembers.
    EXPECT_FALSE(valueOf(repository().getOfferById(QStringLiteral("gone"))).has_value());
    EXPECT_EQ(valueOf(repository().getOfferById(QStringLiteral("own")))->customerTitle, QStringLiteral("Customer own"));

    // A document that cannot be read: the lookup answers from the device; the list leaves that
    // one document out and lists the firm's others.
    cloud::MapValue damaged = offer(QStringLiteral("cached"), 0x9000, 1, staff).toFirestore();
    // Without its date the document still exists and can be fetched, but it cannot be turned into
    // an offer. That separates this case from "gone", which is absent.
    damaged.erase(QStringLiteral("date"));
    succeed(store->doc(offerPath(firmA, QStringLiteral("cached"))).set(damaged));
    {
        // Each capture lives in its own block, so its count covers one call and nothing logged
        // before it.
        LogCapture log;
        EXPECT_EQ(valueOf(repository().getOfferById(QStringLiteral("cached")))->id, QStringLiteral("cached"));
        ASSERT_EQ(log.captured().size(), 1);
        EXPECT_TRUE(log.captured().first().startsWith(QStringLiteral("Firestore offer lookup failed: Unsupported offer date value: ")));
    }
    {
        LogCapture log;
        // Although the device holds a readable "cached", the list does not fill the gap from
        // there; local and firm entries are not mixed in one list.
        EXPECT_EQ(idsOf(valueOf(repository().getOffers(clerk))), (QStringList{"shared", "both", "own"}));
        ASSERT_EQ(log.captured().size(), 1);
        EXPECT_TRUE(log.captured().first().startsWith(QStringLiteral("Unreadable offer skipped: cached: Unsupported offer date value: ")));
    }

    // Refused by the back end (the account was switched off): the whole collection is refused
    // too, and the device's list answers.
    succeed(store->doc(offerPath(firmA, QStringLiteral("cached"))).deleteDocument());
    // The account is switched off after sign-in, so the session is still there and it is the back
    // end that turns the reads away.
    succeed(store->doc(QStringLiteral("global_users/") + staff).update({{"isActive", false}}));
    LogCapture log;
    EXPECT_EQ(idsOf(valueOf(repository().getOffers(clerk))), (QStringList{"cached", "gone"}));
    // Two lines, in order: the viewer's query is refused, then the wider fallback query. After
    // both have failed the device's list answers, "cached" (0x9000) ahead of "gone" (0x8000).
    ASSERT_EQ(log.captured().size(), 2);
    EXPECT_EQ(log.captured().at(0), QStringLiteral("Firestore offers query failed: permission-denied Missing or insufficient permissions."));
    EXPECT_TRUE(log.captured().at(1).startsWith(QStringLiteral("Firestore offers fallback query failed: ")));
}

// A document damaged while the list is open must cost one entry, not the watch. Errors are looked
// for in both places they could surface: the watch's error callback and the sink for detached
// tasks.
TEST_F(OfferRepositoryTest, AWatchLeavesOutAnOfferItCannotReadAndListsTheRest)
{
    seedFirmA();
    signInAs(QStringLiteral("staff@a.test"), firmA);
    QList<std::exception_ptr> uncaught;
    DetachedTask::setUncaughtErrorSink([&](std::exception_ptr error) { uncaught.append(error); });
    Recorder seen;
    OfferWatch watch = repository().watchOffers(userOf(firmA, staff), seen.onOffers(), seen.onError());
    ASSERT_TRUE(waitUntil([&] { return !seen.lists.isEmpty(); }));

    // Capture starts after the first list has arrived, so the lines counted below come from the
    // damaged document.
    LogCapture log;
    cloud::MapValue damaged = offer(QStringLiteral("own"), 0x1000, 1, staff).toFirestore();
    damaged.erase(QStringLiteral("date"));
    succeed(store->doc(offerPath(firmA, QStringLiteral("own"))).set(damaged));
    // One write, one new list: the damaged offer drops out of the second delivery and returns in
    // the third.
    ASSERT_TRUE(waitUntil([&] { return seen.lists.size() == 2; }));
    EXPECT_EQ(idsOf(seen.lists.last()), (QStringList{"shared", "both"}));
    EXPECT_EQ(log.captured().filter(QStringLiteral("Unreadable offer skipped: own: Unsupported offer date value: ")).size(), 1);
    EXPECT_TRUE(seen.errors.isEmpty());
    EXPECT_TRUE(uncaught.isEmpty());
    EXPECT_TRUE(watch.isActive());

    // Repaired, it is listed again.
    seed(firmA, offer(QStringLiteral("own"), 0x1000, 1, staff));
    ASSERT_TRUE(waitUntil([&] { return seen.lists.size() == 3; }));
    EXPECT_EQ(idsOf(seen.lists.last()), (QStringList{"shared", "both", "own"}));
    watch.cancel();
    // The sink refers to the local list "uncaught", so it is taken off before that list goes out
    // of scope.
    DetachedTask::setUncaughtErrorSink(nullptr);
}

// Follows one offer through save, grant, refused save and delete, and looks at both copies after
// the steps. The firm's copy comes first; the device's copy follows when the firm has accepted the
// change.
TEST_F(OfferRepositoryTest, WritesReplaceTheWholeOfferAndKeepTheLocalCopyInLine)
{
    signInAs(QStringLiteral("owner@a.test"), firmA);
    cloud::MapValue stale = offer(QStringLiteral("o1"), 0x1000, 1, ownerA).toFirestore();
    // A field the offer type does not know. It can only disappear if the save replaces the
    // document; a merge would leave it behind.
    stale[QStringLiteral("legacyNote")] = QStringLiteral("left over");
    succeed(store->doc(offerPath(firmA, QStringLiteral("o1"))).set(stale));

    Offer changed = offer(QStringLiteral("o1"), 0x1000, 1, ownerA);
    changed.city = QStringLiteral("Ankara");
    succeed(repository().saveOffer(changed));
    const cloud::DocumentSnapshot saved = valueOf(store->doc(offerPath(firmA, QStringLiteral("o1"))).get());
    EXPECT_FALSE(saved.contains(QStringLiteral("legacyNote")));
    EXPECT_EQ(saved.get(QStringLiteral("city")).toString(), QStringLiteral("Ankara"));
    // Saving to the firm does not start a local list where there was none.
    EXPECT_FALSE(LocalPreferences::instance().containsKey(firmKey(firmA)));

    // The access list alone changes, on the firm's copy and on the device's.
    cacheLocally(firmA, {changed, offer(QStringLiteral("o2"), 0x2000, 1, ownerA)});
    succeed(repository().updateVisibleToUserIds(QStringLiteral("o1"), {staff, viewer}));
    const cloud::DocumentSnapshot granted = valueOf(store->doc(offerPath(firmA, QStringLiteral("o1"))).get());
    EXPECT_EQ(granted.get(QStringLiteral("visibleToUserIds")), cloud::Value(cloud::ArrayValue{staff, viewer}));
    // The city set by the earlier save is still there, so the grant updated one field and did not
    // write the offer anew.
    EXPECT_EQ(granted.get(QStringLiteral("city")).toString(), QStringLiteral("Ankara"));
    EXPECT_EQ(valueOf(remote().local().getOfferById(QStringLiteral("o1")))->visibleToUserIds, (QStringList{staff, viewer}));

    // Missing in the firm: the update fails and the device's copy of that id stays as it was.
    cacheLocally(firmA, {offer(QStringLiteral("ghost"), 0x3000, 1, ownerA)});
    // Unlike a save, a grant does not create the document it names. The local step comes after the
    // firm's, so the failure leaves the ghost's access list empty.
    EXPECT_EQ(failureText(repository().updateVisibleToUserIds(QStringLiteral("ghost"), {staff})), QStringLiteral("not-found"));
    EXPECT_TRUE(valueOf(remote().local().getOfferById(QStringLiteral("ghost")))->visibleToUserIds.isEmpty());

    // A figure that is not a number is refused before anything is sent, a manager's too.
    Offer broken = changed;
    broken.priceExclVat = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(is<OfferPriceNotFiniteException>(failureOf(repository().saveOffer(broken))));
    // Reads the stored price back to show that the refused save left the earlier figure in place.
    EXPECT_EQ(valueOf(store->doc(offerPath(firmA, QStringLiteral("o1"))).get()).get(QStringLiteral("priceExclVat")),
              cloud::Value(changed.priceExclVat));

    // Deleted in the firm, then on the device.
    cacheLocally(firmA, {changed});
    succeed(repository().deleteOffer(QStringLiteral("o1")));
    EXPECT_FALSE(valueOf(store->doc(offerPath(firmA, QStringLiteral("o1"))).get()).exists());
    // The key remains with an empty list; the arrow needs it to be present.
    EXPECT_TRUE(LocalPreferences::instance().getStringList(firmKey(firmA))->isEmpty());
}

// Local copies belong to one firm and one session. Covers the two ways out of them, a change of
// firm and a sign-out, and checks that the device-only list survives.
TEST_F(OfferRepositoryTest, AFirmsLocalCopiesNeverOutliveItsSessionOrAnswerForAnotherFirm)
{
    const QString deviceKey = QStringLiteral("saved_offers_list");
    // An empty list still creates the key, so the check at the end can tell a kept list from a
    // removed one.
    LocalPreferences::instance().setStringList(deviceKey, {});
    signInAs(QStringLiteral("owner@a.test"), firmA);
    cacheLocally(firmA, {offer(QStringLiteral("a1"), 0x1000, 1, ownerA)});

    // Firm B's fallback does not hold firm A's offers, and using it drops them.
    LocalOfferRepository firmScoped(LocalOfferRepository::Scope::firm);
    // The same repository object now works for firm B: its scope follows the current company and
    // is not fixed when it is made. The lookup of a1 comes before the key check because it is the
    // use that drops firm A's list.
    succeed(CompanyContext::instance().resolve(firmB, QStringLiteral("modular_tank")));
    EXPECT_FALSE(valueOf(firmScoped.getOfferById(QStringLiteral("a1"))).has_value());
    EXPECT_FALSE(LocalPreferences::instance().containsKey(firmKey(firmA)));

    // A sign-out drops every firm's copies and keeps the local-only mode's list.
    cacheLocally(firmB, {offer(QStringLiteral("b1"), 0x1000, 1, ownerB)});
    AuthSessionHooks hooks = recordingHooks();
    // Connects the real cache clearing to the controller's hook. It is set before firm B's owner
    // signs in, so it is in place for the sign-out that follows.
    hooks.clearTenantCaches = [] { LocalOfferRepository::clearFirmCaches(); };
    controller().setHooks(hooks);
    QCoro::waitFor(auth()->signOut());
    succeed(controller().signIn(QStringLiteral("owner@b.test"), QString::fromLatin1(kPassword)));
    succeed(controller().signOut());
    EXPECT_FALSE(LocalPreferences::instance().containsKey(firmKey(firmB)));
    EXPECT_TRUE(LocalPreferences::instance().containsKey(deviceKey));
}

// Runs without any back end: the repository reads and writes a preferences store in a temporary
// folder, new for each test, so no list carries over from one test to the next.
class LocalOfferRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override { LocalPreferences::resetInstanceForTesting(dir.filePath(QStringLiteral("prefs"))); }
    // Runs before the members are destroyed, so the preferences let go of the folder before
    // QTemporaryDir removes it.
    void TearDown() override { LocalPreferences::resetInstanceForTesting(); }

    // Reads ids straight from the preferences, in stored order. That order differs from what
    // getOffers returns, which is sorted and leaves revisions out. A missing key counts as an
    // empty list.
    static QStringList storedIds()
    {
        QStringList ids;
        const QStringList entries = LocalPreferences::instance().getStringList(QStringLiteral("saved_offers_list")).value_or(QStringList());
        for (const QString &entry : entries)
            ids << QJsonDocument::fromJson(entry.toUtf8()).object().value(QStringLiteral("id")).toString();
        return ids;
    }

    QTemporaryDir dir;
    LocalOfferRepository local;
    const AppUser manager = AppUser(QStringLiteral("m"), QStringLiteral("M"), QStringLiteral("m@x.test")).withIsManager(true);
};

// Stored order and shown order are separate rules. Storage puts the latest save in front, so c
// (0x2000) stands before b (0x3000); the list shown goes by number and drops the revision c,
// giving b, a.
TEST_F(LocalOfferRepositoryTest, SavesNewestFirstKeepsThePlaceOfAnUpdateAndAnswersTheViewer)
{
    LogCapture log;
    succeed(local.saveOffer(OffersBackendFixture::offer(QStringLiteral("a"), 0x1000, 1, QStringLiteral("m"))));
    succeed(local.saveOffer(OffersBackendFixture::offer(QStringLiteral("b"), 0x3000, 2, QStringLiteral("m"))));
    succeed(local.saveOffer(OffersBackendFixture::offer(QStringLiteral("c"), 0x2000, 3, QStringLiteral("m"), {}, true)));
    EXPECT_EQ(storedIds(), (QStringList{"c", "b", "a"}));
    Offer renamed = OffersBackendFixture::offer(QStringLiteral("a"), 0x1000, 1, QStringLiteral("m"));
    renamed.city = QStringLiteral("Bursa");
    succeed(local.saveOffer(renamed));
    // Saving "a" again replaces it where it stands, at the end, and does not move it to the front
    // or add a second entry.
    EXPECT_EQ(storedIds(), (QStringList{"c", "b", "a"}));
    EXPECT_EQ(log.count(QStringLiteral("Offer successfully saved locally: a")), 2);

    EXPECT_EQ(OffersBackendFixture::idsOf(valueOf(local.getOffers(manager))), (QStringList{"b", "a"}));
    EXPECT_TRUE(valueOf(local.getOffers(std::nullopt)).isEmpty());
    EXPECT_EQ(valueOf(local.getOfferById(QStringLiteral("a")))->city, QStringLiteral("Bursa"));
    succeed(local.updateVisibleToUserIds(QStringLiteral("b"), {QStringLiteral("u1")}));
    // An unknown id is accepted without effect here, while the firm's repository answers
    // not-found. The stored ids checked below show that no entry was added.
    succeed(local.updateVisibleToUserIds(QStringLiteral("none"), {QStringLiteral("u1")}));
    EXPECT_EQ(valueOf(local.getOfferById(QStringLiteral("b")))->visibleToUserIds, QStringList{QStringLiteral("u1")});
    EXPECT_EQ(storedIds(), (QStringList{"c", "b", "a"}));

    succeed(local.deleteOffer(QStringLiteral("b")));
    EXPECT_EQ(storedIds(), (QStringList{"c", "a"}));
    EXPECT_EQ(log.count(QStringLiteral("Offer successfully deleted locally: b")), 1);

    int lists = 0;
    // A list of one offer adds 1 and a list of another size adds 100, so a total of exactly 1
    // proves a single delivery holding one offer. That offer is "a": b has been deleted and c is a
    // revision.
    OfferWatch watch = local.watchOffers(manager, [&](const QList<Offer> &offers, const OfferRepository::ListChange &) { lists += offers.size() == 1 ? 1 : 100; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return !watch.isActive(); }));
    EXPECT_EQ(lists, 1);
}

// A price that was not a number once reached the list as null and made every offer unreadable:
// such a price is refused, and one unreadable entry is left out, never the list.
TEST_F(LocalOfferRepositoryTest, OneUnreadableEntryIsSkippedAndLoggedNeverTheList)
{
    // Builds the stored text of an entry from a JSON object, so fields can be removed or spoiled
    // first, which saveOffer would not allow.
    const auto entry = [](const QJsonObject &map) { return QString::fromUtf8(QJsonDocument(map).toJson()); };
    QJsonObject incomplete = OffersBackendFixture::offer(QStringLiteral("c"), 3, 1, QStringLiteral("m")).toJson();
    incomplete.remove(QStringLiteral("customerTitle"));
    QJsonObject nullPrice = OffersBackendFixture::offer(QStringLiteral("d"), 4, 1, QStringLiteral("m")).toJson();
    // Qt writes an infinite or NaN number to JSON as null, so this is the form such a price takes
    // once stored.
    nullPrice.insert(QStringLiteral("priceExclVat"), QJsonValue());
    LocalPreferences::instance().setStringList(
        QStringLiteral("saved_offers_list"),
        {entry(OffersBackendFixture::offer(QStringLiteral("a"), 1, 1, QStringLiteral("m")).toJson()), QStringLiteral("{not json"),
         entry(incomplete), entry(nullPrice), entry(OffersBackendFixture::offer(QStringLiteral("e"), 5, 1, QStringLiteral("m")).toJson())});
    {
        LogCapture log;
        EXPECT_EQ(OffersBackendFixture::idsOf(valueOf(local.getOffers(manager))), (QStringList{"e", "a"}));
        // Three of the five entries are bad in different ways: text that is not JSON, a missing
        // title and a null price. Each gives one log line, and the good ones on either side, a and
        // e, are still listed.
        EXPECT_EQ(log.captured().size(), 3);
        for (const QString &line : log.captured())
            EXPECT_TRUE(line.startsWith(QStringLiteral("Unreadable saved offer skipped: "))) << line.toStdString();
    }
    EXPECT_EQ(valueOf(local.getOfferById(QStringLiteral("e")))->id, QStringLiteral("e"));
    // A lookup by the id of a damaged entry finds nothing and does not throw.
    EXPECT_FALSE(valueOf(local.getOfferById(QStringLiteral("d"))).has_value());

    // Saving beside damaged entries keeps them and still stores the offer.
    succeed(local.saveOffer(OffersBackendFixture::offer(QStringLiteral("b"), 2, 1, QStringLiteral("m"))));
    // Five entries plus the new one make six. The save does not rewrite the list from the readable
    // offers alone, which would have left three.
    EXPECT_EQ(LocalPreferences::instance().getStringList(QStringLiteral("saved_offers_list"))->size(), 6);

    // A price that is not a number is never written, whoever saves it.
    Offer broken = OffersBackendFixture::offer(QStringLiteral("f"), 6, 1, QStringLiteral("m"));
    // NaN in the price with VAT; the firm's test uses infinity in the price without it. Both
    // fields and both kinds of value are refused with the same exception, and the size of six
    // shows that nothing was stored.
    broken.priceInclVat = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(is<OfferPriceNotFiniteException>(failureOf(local.saveOffer(broken))));
    EXPECT_EQ(LocalPreferences::instance().getStringList(QStringLiteral("saved_offers_list"))->size(), 6);
    EXPECT_EQ(OffersBackendFixture::idsOf(valueOf(local.getOffers(manager))), (QStringList{"e", "b", "a"}));
}

} // namespace
} // namespace offers
