/*
 * Tests a discount request from its JSON form up to the back end's access rules. The first tests
 * work on plain records: reading and writing JSON, and choosing an offer's list badge. The next
 * group drives the local repository, whose requests sit in one LocalPreferences entry inside a
 * temporary directory. The last group signs users in to a test back end, seeds documents through
 * `store`, acts through the registry's repository and compares the server's documents with the
 * cache behind it. Its final tests write and query through `client()` as well, which is bound by
 * the back end's rules, whereas `store` writes to either firm whoever is signed in.
 */
#include "core/services/firebase_connectivity_blocked_exception.h"
#include "core/utils/format_exception.h"
#include "features/offers/repositories/firestore_discount_request_repository.h"
#include "features/offers/repositories/local_discount_request_repository.h"
#include "features/offers/utils/discount_request_list_badge_resolver.h"
#include "tests/core/support/log_capture.h"
#include "tests/features/offers/offers_backend_fixture.h"

#include <QJsonDocument>
#include <QTemporaryDir>

namespace offers {
namespace {

using testsupport::is;
using testsupport::waitUntil;
using Badge = DiscountRequestListBadgeStatus;
using Status = DiscountRequestStatus;

// 2026-01-01T10:00:00 UTC plus `minutes`, with microseconds that a millisecond clock would lose.
cloud::Timestamp at(int minutes)
{
    // The digit groups split seconds from microseconds: at(5) adds 300'000000, five minutes. The
    // fraction .123456 is the same in each result, so two of them differ by whole minutes.
    return cloud::Timestamp::fromMicrosecondsSinceEpoch(1767261600'000000LL + qint64(minutes) * 60'000000LL + 123456);
}

// The offer texts follow from the offer id: "o1" gives "N-o1" and "Customer o1". Of the dates only
// requestedAt is set, so a completed or rejected request from here carries no answer stamp until
// the test adds one.
DiscountRequest request(const QString &id, const QString &offerId, Status status = Status::pending, int requestedMinute = 0,
                        const QString &requester = QStringLiteral("clerk"))
{
    DiscountRequest r;
    r.id = id;
    r.offerId = offerId;
    r.offerNumber = QStringLiteral("N-") + offerId;
    r.customerTitle = QStringLiteral("Customer ") + offerId;
    r.requestedByUserId = requester;
    r.assignedManagerUserId = QStringLiteral("manager");
    r.reason = QStringLiteral("Large order");
    r.status = status;
    r.requestedAt = at(requestedMinute);
    return r;
}

// Keeps the order it is given, so comparing the result with a list checks the sorting as well as
// the membership.
QStringList requestIds(const QList<DiscountRequest> &requests)
{
    QStringList ids;
    for (const DiscountRequest &r : requests)
        ids << r.id;
    return ids;
}

TEST(DiscountRequestTest, JsonKeepsEveryFieldAndOnlyTheKeysThatAreSet)
{
    DiscountRequest full = request(QStringLiteral("r1"), QStringLiteral("o1"), Status::rejected);
    // Both answers are filled in at once, with different minutes and users, so a reader or writer
    // that swaps the completed and rejected fields fails the comparison below.
    full.completedAt = at(5);
    full.completedByUserId = QStringLiteral("m1");
    full.rejectedAt = at(7);
    full.rejectedByUserId = QStringLiteral("m2");
    full.rejectionReason = QStringLiteral("Too low");
    full.requestedFromExistingOfferDetail = true;
    const QJsonObject json = full.toJson();
    // Compares whole records, so a field lost or altered on either the way out or the way back
    // shows here.
    EXPECT_EQ(DiscountRequest::fromJson(json), full);
    EXPECT_EQ(json.value(QStringLiteral("status")).toString(), QStringLiteral("rejected"));
    // Local time, no zone, microseconds kept.
    EXPECT_EQ(json.value(QStringLiteral("requestedAt")).toString(), DiscountRequest::formatDate(at(0)));
    // Six digits must survive; a formatter that stops at milliseconds would end in ".123".
    EXPECT_TRUE(json.value(QStringLiteral("requestedAt")).toString().endsWith(QStringLiteral(".123456")));

    DiscountRequest bare = request(QStringLiteral("r2"), QStringLiteral("o1"));
    // A null rejection reason, the unset stamps and the false requestedFromExistingOfferDetail
    // must leave no key behind, while schemaVersion is written although the helper does not set
    // it.
    bare.rejectionReason = QString();
    // QJsonObject::keys() returns sorted names, so a new key has to be added to this list at its
    // alphabetical place.
    EXPECT_EQ(bare.toJson().keys(), (QStringList{"assignedManagerUserId", "customerTitle", "id", "offerId", "offerNumber",
                                                 "reason", "requestedAt", "requestedByUserId", "schemaVersion", "status"}));

    // copyWith keeps what it is not given and cannot clear a field.
    const DiscountRequest answered = full.copyWith(Status::completed, std::nullopt, QStringLiteral("m3"));
    // The arguments go status, completedAt, completedByUserId, and the rest are left out. The
    // nullopt in second place therefore keeps at(5), while "m3" replaces "m1".
    EXPECT_EQ(answered.status, Status::completed);
    EXPECT_EQ(answered.completedAt, at(5));
    EXPECT_EQ(answered.completedByUserId, QStringLiteral("m3"));
    EXPECT_EQ(answered.rejectionReason, QStringLiteral("Too low"));
    EXPECT_EQ(answered.reason, full.reason);
}

// The reader is lenient about the status and the optional parts but strict about the fields a
// request cannot do without, where it throws instead of inventing a value.
TEST(DiscountRequestTest, ReaderDefaultsAndFailures)
{
    // The base is completed, so a pending result below must come from the fallback and not from
    // the original value.
    QJsonObject base = request(QStringLiteral("r1"), QStringLiteral("o1"), Status::completed).toJson();
    // An unknown word, an empty string, a number and a null are all read as pending rather than
    // refused.
    for (const QJsonValue &status : {QJsonValue(QStringLiteral("approved")), QJsonValue(QString()), QJsonValue(7), QJsonValue()}) {
        QJsonObject json = base;
        if (status.isUndefined())
            json.remove(QStringLiteral("status"));
        else
            json.insert(QStringLiteral("status"), status);
        EXPECT_EQ(DiscountRequest::fromJson(json).status, Status::pending) << status.toString().toStdString();
    }
    // Goes from word to enum and back. A word the reader did not know would fall back to pending
    // and return as "pending", which is why that status itself would prove nothing here.
    for (const char *key : {"cancelled", "completed", "rejected"})
        EXPECT_EQ(DiscountRequestStatusStorage::storageValue(DiscountRequestStatusStorage::fromStorageValue(QString::fromLatin1(key))),
                  QString::fromLatin1(key));

    // Takes out or spoils just the parts a reader may do without, and expects one object with all
    // four changes to be read.
    QJsonObject sparse = base;
    sparse.remove(QStringLiteral("schemaVersion"));
    sparse.remove(QStringLiteral("reason"));
    // Unreadable text and a value of the wrong type both leave an optional stamp empty. The same
    // faults in requestedAt throw, as checked further down.
    sparse.insert(QStringLiteral("completedAt"), QStringLiteral("not a date"));
    sparse.insert(QStringLiteral("rejectedAt"), 12);
    const DiscountRequest read = DiscountRequest::fromJson(sparse);
    // A record with no version reads as 3, the number the repository writes as well.
    EXPECT_EQ(read.schemaVersion, 3);
    // QString compares null and empty as equal, so this accepts either form for the absent reason.
    EXPECT_EQ(read.reason, QString());
    EXPECT_FALSE(read.requestedFromExistingOfferDetail);
    EXPECT_FALSE(read.completedAt.has_value());
    EXPECT_FALSE(read.rejectedAt.has_value());

    // Tries each required key twice, once absent and once holding a number. Both objects start
    // from a fresh copy of the base, so a single fault is the cause of each exception.
    for (const char *key : {"id", "offerId", "offerNumber", "customerTitle", "requestedByUserId", "assignedManagerUserId", "requestedAt"}) {
        QJsonObject missing = base;
        missing.remove(QString::fromLatin1(key));
        EXPECT_THROW(DiscountRequest::fromJson(missing), core::FormatException) << key;
        QJsonObject wrongType = base;
        wrongType.insert(QString::fromLatin1(key), 5);
        EXPECT_THROW(DiscountRequest::fromJson(wrongType), core::FormatException) << key;
    }
    // Here the type is right and only the text cannot be parsed, which still has to throw because
    // the request date is required.
    QJsonObject badDate = base;
    badDate.insert(QStringLiteral("requestedAt"), QStringLiteral("yesterday"));
    EXPECT_THROW(DiscountRequest::fromJson(badDate), core::FormatException);
}

TEST(DiscountRequestListBadgeResolverTest, OneBadgePerOffer)
{
    // The three answers are placed by decision time: completed at minute 10, rejected at minute
    // 20, and below a completion with no stamp, requested at minute 30.
    DiscountRequest completed = request(QStringLiteral("c"), QStringLiteral("o"), Status::completed, 0);
    completed.completedAt = at(10);
    DiscountRequest laterRejection = request(QStringLiteral("r"), QStringLiteral("o"), Status::rejected, 1);
    laterRejection.rejectedAt = at(20);
    // Requested after the rejection was given but never stamped: its request time stands in.
    const DiscountRequest unstampedCompletion = request(QStringLiteral("u"), QStringLiteral("o"), Status::completed, 30);

    // An empty badge means the offer shows none. The name is printed when a row fails.
    struct Case {
        const char *name;
        QList<DiscountRequest> requests;
        std::optional<Badge> badge;
    };
    // The latest decision counts, not the place in the list: the rejection at minute 20 beats the
    // completion at 10, and the unstamped completion at 30 beats both although it stands between
    // them. Any pending request goes before a decision, and a cancelled one counts for nothing.
    const QList<Case> cases = {
        {"nothing", {}, std::nullopt},
        {"only cancelled", {request(QStringLiteral("x"), QStringLiteral("o"), Status::cancelled)}, std::nullopt},
        {"pending wins", {completed, request(QStringLiteral("p"), QStringLiteral("o"))}, Badge::pending},
        {"completed", {completed}, Badge::accepted},
        {"rejected after completed", {completed, laterRejection}, Badge::rejected},
        {"request time stands in", {laterRejection, unstampedCompletion, completed}, Badge::accepted},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DiscountRequestListBadgeResolver::resolveBadge(c.requests), c.badge) << c.name;

    // Of the five requests the cancelled and the pending one drop out. The others come newest
    // decision first: u at minute 30, r at 20, c at 10.
    EXPECT_EQ(requestIds(DiscountRequestListBadgeResolver::resolvedHistory(
                  {completed, request(QStringLiteral("x"), QStringLiteral("o"), Status::cancelled), laterRejection,
                   request(QStringLiteral("p"), QStringLiteral("o")), unstampedCompletion})),
              (QStringList{"u", "r", "c"}));

    // Groups a mixed list by offer. "o2" has just a cancelled request, so it gets no entry at all,
    // which the size of 2 confirms.
    const auto badges = DiscountRequestListBadgeResolver::resolveBadges(
        {completed, request(QStringLiteral("x"), QStringLiteral("o2"), Status::cancelled), request(QStringLiteral("p"), QStringLiteral("o3"))});
    EXPECT_EQ(badges.size(), 2);
    EXPECT_EQ(badges.value(QStringLiteral("o")), Badge::accepted);
    EXPECT_EQ(badges.value(QStringLiteral("o3")), Badge::pending);
}

// Runs the local repository against preferences of its own. GoogleTest builds a new fixture object
// for each test, so every test starts with a new directory and nothing stored by the one before.
class LocalDiscountRequestRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override { LocalPreferences::resetInstanceForTesting(dir.filePath(QStringLiteral("prefs"))); }
    // TearDown runs before the members are destroyed, so the preferences are reset while the
    // temporary directory still exists.
    void TearDown() override { LocalPreferences::resetInstanceForTesting(); }

    // Reads the raw entry behind the repository's back. It is a JSON object keyed by request id,
    // so the result is sorted by id whatever the order of saving, and an absent entry gives an
    // empty list.
    static QStringList storedIds()
    {
        const QString text = LocalPreferences::instance().getString(QStringLiteral("discount_requests_v1")).value_or(QString());
        return QJsonDocument::fromJson(text.toUtf8()).object().keys();
    }

    QTemporaryDir dir;
    // Built with the default scope, whose entry is the plain key storedIds() reads. The firm scope
    // uses a longer key and is tested with the back end.
    LocalDiscountRequestRepository local;
};

TEST_F(LocalDiscountRequestRepositoryTest, StoresReadsAndReplacesByOfferAndStatus)
{
    // The request minutes differ from the order of saving on purpose: for "o1" they are a 1, b 3
    // and c 2, so a result in insertion order would not pass as sorted.
    succeed(local.saveRequest(request(QStringLiteral("a"), QStringLiteral("o1"), Status::completed, 1)));
    succeed(local.saveRequest(request(QStringLiteral("b"), QStringLiteral("o1"), Status::pending, 3)));
    succeed(local.saveRequest(request(QStringLiteral("c"), QStringLiteral("o1"), Status::cancelled, 2)));
    succeed(local.saveRequest(request(QStringLiteral("d"), QStringLiteral("o2"), Status::rejected, 4, QStringLiteral("other"))));
    succeed(local.saveRequest(request(QStringLiteral("e"), QStringLiteral("o3"), Status::cancelled, 5, QStringLiteral("other"))));
    EXPECT_EQ(storedIds(), (QStringList{"a", "b", "c", "d", "e"}));

    // The requester set by the helper's last argument comes back, which the filter by requester
    // below depends on.
    EXPECT_EQ(valueOf(local.getRequestById(QStringLiteral("d")))->requestedByUserId, QStringLiteral("other"));
    EXPECT_FALSE(valueOf(local.getRequestById(QStringLiteral("zz"))).has_value());
    // Newest request first: b at minute 3, c at 2, a at 1. The cancelled one belongs to the
    // offer's history, although it gives no badge.
    EXPECT_EQ(requestIds(valueOf(local.getRequestsByOfferId(QStringLiteral("o1")))), (QStringList{"b", "c", "a"}));
    EXPECT_EQ(valueOf(local.getPendingRequestByOfferId(QStringLiteral("o1")))->id, QStringLiteral("b"));

    // No user id means no filter. "o1" shows pending over its completed request, and "o3" is
    // absent because its one request is cancelled.
    const auto all = valueOf(local.getDiscountRequestListBadgeByOfferId(std::nullopt));
    EXPECT_EQ(all, (QHash<QString, Badge>{{QStringLiteral("o1"), Badge::pending}, {QStringLiteral("o2"), Badge::rejected}}));
    // An empty user id is treated as no filter too, not as a requester whom no request matches.
    EXPECT_EQ(valueOf(local.getDiscountRequestListBadgeByOfferId(QString())), all);
    // "other" filed d and e, and the cancelled e yields no badge, so "o2" alone is left.
    EXPECT_EQ(valueOf(local.getDiscountRequestListBadgeByOfferId(QStringLiteral("other"))),
              (QHash<QString, Badge>{{QStringLiteral("o2"), Badge::rejected}}));

    QList<QHash<QString, Badge>> seen;
    // Nothing pushes changes to local data, so this watch delivers the current badges once and
    // then ends by itself.
    OfferWatch watch = local.watchDiscountRequestListBadgeByOfferId(std::nullopt, [&](const auto &badges) { seen.append(badges); });
    ASSERT_TRUE(waitUntil([&] { return !seen.isEmpty(); }));
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.first(), all);
    EXPECT_FALSE(watch.isActive());

    // Removes b, the offer's one pending request, and leaves its completed and cancelled ones.
    succeed(local.clearPendingRequestsForOfferId(QStringLiteral("o1")));
    EXPECT_EQ(storedIds(), (QStringList{"a", "c", "d", "e"}));
    // Replacing by offer drops the whole set for "o1", the cancelled c included, and leaves the
    // other offers alone.
    succeed(local.replaceRequestsForOfferId(QStringLiteral("o1"), {request(QStringLiteral("f"), QStringLiteral("o1"))}));
    EXPECT_EQ(storedIds(), (QStringList{"d", "e", "f"}));
    // Every pending, completed or rejected request goes, of any offer and requester; cancelled stay.
    succeed(local.replaceListBadgeRequests({request(QStringLiteral("g"), QStringLiteral("o4"), Status::completed)}));
    // Of d, e and f only the cancelled e survives, since a cancelled request is not part of the
    // list a badge refresh brings.
    EXPECT_EQ(storedIds(), (QStringList{"e", "g"}));
}

// The local-only mode's answer goes only over a request still pending, as the back end's does.
TEST_F(LocalDiscountRequestRepositoryTest, AnAnswerIsStoredOnlyOverAPendingRequest)
{
    // This copy stays pending for the whole test, as a screen that has not been refreshed would
    // hold it. The stored status has to decide, not the status the caller believes in.
    const DiscountRequest pending = request(QStringLiteral("a"), QStringLiteral("o1"));
    succeed(local.saveRequest(pending));
    EXPECT_TRUE(valueOf(local.saveRequestIfPending(pending.copyWith(Status::rejected, std::nullopt, std::nullopt, at(1), QStringLiteral("m"),
                                                                    QStringLiteral("No")))));
    // The entry is rejected by now, so the cancel reports false and writes nothing, and the lookup
    // that follows still finds the rejection.
    EXPECT_FALSE(valueOf(local.saveRequestIfPending(pending.copyWith(Status::cancelled))));
    EXPECT_EQ(valueOf(local.getRequestById(QStringLiteral("a")))->status, Status::rejected);
    // An absent request is not pending either: the answer is turned away and no new entry appears.
    EXPECT_FALSE(valueOf(local.saveRequestIfPending(request(QStringLiteral("missing"), QStringLiteral("o1"), Status::cancelled))));
    EXPECT_EQ(storedIds(), (QStringList{"a"}));
}

TEST_F(LocalDiscountRequestRepositoryTest, OverlappingChangesKeepEachOther)
{
    // Neither is awaited before the other starts, as the badge watch does with its refresh.
    QCoro::Task<void> refresh = local.replaceListBadgeRequests({request(QStringLiteral("a"), QStringLiteral("o1"))});
    // A QCoro::Task starts running when it is called, so both changes are under way before either
    // is awaited. Each rewrites the one shared entry; a save that worked from the contents before
    // the refresh would write "a" away again.
    QCoro::Task<void> save = local.saveRequest(request(QStringLiteral("b"), QStringLiteral("o2")));
    succeed(std::move(refresh));
    succeed(std::move(save));
    EXPECT_EQ(storedIds(), (QStringList{"a", "b"}));
}

// The entry is text that may hold anything, so a wrong shape must cost no more than the parts that
// cannot be read.
TEST_F(LocalDiscountRequestRepositoryTest, AnEntryThatIsNotAnObjectIsEmptyAndOtherMembersAreSkipped)
{
    // An array where an object is expected reads as no requests, without an exception.
    LocalPreferences::instance().setString(QStringLiteral("discount_requests_v1"), QStringLiteral("[1,2]"));
    EXPECT_TRUE(valueOf(local.getRequestsByOfferId(QStringLiteral("o1"))).isEmpty());
    // One member is a number and is passed over. The other is a good request with id "a" stored
    // under the key "x".
    QJsonObject members{{QStringLiteral("junk"), 5}, {QStringLiteral("x"), request(QStringLiteral("a"), QStringLiteral("o1")).toJson()}};
    LocalPreferences::instance().setString(QStringLiteral("discount_requests_v1"),
                                           QString::fromUtf8(QJsonDocument(members).toJson(QJsonDocument::Compact)));
    // Kept under the record's own id.
    EXPECT_EQ(valueOf(local.getRequestById(QStringLiteral("a")))->offerId, QStringLiteral("o1"));
    // Saving rewrites the entry from what was read: "a" now stands under its own id, and the keys
    // "x" and "junk" are gone.
    succeed(local.saveRequest(request(QStringLiteral("b"), QStringLiteral("o1"))));
    EXPECT_EQ(storedIds(), (QStringList{"a", "b"}));
}

// Takes the repository from the registry, as the application does, and gives the tests a second
// way in: raw documents on the server and the cache that the remote repository keeps.
class DiscountRequestRepositoryTest : public OffersBackendFixture {
protected:
    DiscountRequestRepository &repository() { return AppRepositoryRegistry::discountRequestRepository(); }
    // The cast to a reference throws std::bad_cast if the registry built some other repository, so
    // a wrong set-up cannot go unnoticed.
    FirestoreDiscountRequestRepository &remote() { return dynamic_cast<FirestoreDiscountRequestRepository &>(repository()); }
    // With an empty id the path ends in a slash; chopping that one character off gives the path of
    // the collection.
    static QString requestPath(const QString &company, const QString &id)
    {
        return QStringLiteral("companies/%1/modular_tank/root/discount_requests/%2").arg(company, id);
    }
    // The firm scope adds the company and the module to the plain key, so each firm has an entry
    // of its own.
    static QString firmKey(const QString &company) { return QStringLiteral("discount_requests_v1/%1/modular_tank").arg(company); }
    // Reads past the repository, so what it returns cannot have come from the cache.
    cloud::MapValue documentOf(const QString &company, const QString &id)
    {
        return valueOf(store->doc(requestPath(company, id)).get()).data();
    }
    // Overwrites the whole document on the server and leaves the cache as it was, like a write
    // from another device.
    void seedRequest(const QString &company, const DiscountRequest &r)
    {
        succeed(store->doc(requestPath(company, r.id)).set(FirestoreDiscountRequestRepository::encodeRequest(r)));
    }
    static QStringList keysOf(const cloud::MapValue &map)
    {
        QStringList keys;
        for (const auto &[key, value] : map)
            keys << key;
        return keys;
    }
};

// A new request is written whole, while an answer is sent as a patch, so it cannot put back old
// values of fields that changed on the server in the meantime.
TEST_F(DiscountRequestRepositoryTest, WritesTheWholeRequestThenPatchesOnlyWhatEachAnswerChanges)
{
    signInAs(QStringLiteral("quoter@a.test"), firmA);
    DiscountRequest pending = request(QStringLiteral("r1"), QStringLiteral("o1"), Status::pending, 0, quoter);
    // Names a real user of the firm in place of the helper's fixed id, because the back end checks
    // whom a request is addressed to.
    pending.assignedManagerUserId = ownerA;
    succeed(repository().saveRequest(pending));
    cloud::MapValue document = documentOf(firmA, QStringLiteral("r1"));
    EXPECT_EQ(keysOf(document), (QStringList{"assignedManagerUserId", "customerTitle", "id", "offerId", "offerNumber", "reason",
                                             "requestedAt", "requestedByUserId", "schemaVersion", "status"}));
    // Stored as a Timestamp to the microsecond, not as the text the JSON form uses.
    EXPECT_EQ(document[QStringLiteral("requestedAt")].toTimestamp(), at(0));
    EXPECT_EQ(document[QStringLiteral("schemaVersion")].toInteger(), 3);

    // A cancel touches "status" alone.
    succeed(store->doc(requestPath(firmA, QStringLiteral("r1"))).update({{"reason", "kept by the server"}}));
    // `pending` still holds "Large order" as its reason. Writing the whole record would bring that
    // back over the text just set on the server, so the check on "reason" below tells a patch from
    // an overwrite.
    succeed(repository().saveRequest(pending.copyWith(Status::cancelled)));
    document = documentOf(firmA, QStringLiteral("r1"));
    EXPECT_EQ(document[QStringLiteral("status")].toString(), QStringLiteral("cancelled"));
    EXPECT_EQ(document[QStringLiteral("reason")].toString(), QStringLiteral("kept by the server"));

    // A rejection writes its stamp, its author and the trimmed reason, and nothing else.
    DiscountRequest second = pending;
    // The same offer can take this second request because the first was cancelled; the back end
    // refuses two pending ones for one offer.
    second.id = QStringLiteral("r2");
    succeed(repository().saveRequest(second));
    succeed(store->doc(requestPath(firmA, QStringLiteral("r2"))).update({{"reason", "kept by the server"}}));
    // The quoter filed the request but may not answer it, so the session changes to the owner it
    // is assigned to.
    signInAs(QStringLiteral("owner@a.test"), firmA);
    succeed(repository().saveRequest(second.copyWith(Status::rejected, std::nullopt, std::nullopt, at(9), ownerA, QStringLiteral("  No  "))));
    document = documentOf(firmA, QStringLiteral("r2"));
    EXPECT_EQ(document[QStringLiteral("status")].toString(), QStringLiteral("rejected"));
    EXPECT_EQ(document[QStringLiteral("rejectedAt")].toTimestamp(), at(9));
    EXPECT_EQ(document[QStringLiteral("rejectedByUserId")].toString(), ownerA);
    EXPECT_EQ(document[QStringLiteral("rejectionReason")].toString(), QStringLiteral("No"));
    EXPECT_EQ(document[QStringLiteral("reason")].toString(), QStringLiteral("kept by the server"));
    // The stamp of the other answer is absent from the document, not written as null.
    EXPECT_EQ(document.count(QStringLiteral("completedAt")), 0u);

    // An answer to a request the server does not hold fails, and nothing is cached.
    const DiscountRequest ghost = request(QStringLiteral("ghost"), QStringLiteral("o1"), Status::cancelled, 0, staff);
    // An update fails on a missing document, where a set would have created it.
    EXPECT_TRUE(failureOf(repository().saveRequest(ghost)));
    // The cache is written after the server has accepted the change, so a refused answer leaves no
    // trace in it.
    EXPECT_FALSE(valueOf(remote().local().getRequestById(QStringLiteral("ghost"))).has_value());
    EXPECT_EQ(valueOf(remote().local().getRequestById(QStringLiteral("r2")))->status, Status::rejected);
}

TEST_F(DiscountRequestRepositoryTest, ReadsAskTheServerKeepTheCacheInLineAndFallBackOnFailure)
{
    signInAs(QStringLiteral("owner@a.test"), firmA);
    // Filed by staff and already answered, so that the unfiltered badge and the one filtered by
    // requester come out differently for "o1".
    DiscountRequest older = request(QStringLiteral("r1"), QStringLiteral("o1"), Status::completed, 1, staff);
    older.completedAt = at(2);
    seedRequest(firmA, older);
    seedRequest(firmA, request(QStringLiteral("r2"), QStringLiteral("o1"), Status::pending, 5, quoter));
    seedRequest(firmA, request(QStringLiteral("r3"), QStringLiteral("o2"), Status::cancelled, 6, staff));
    // Uses the same offer id in the other firm; it would turn up in the results below if a read
    // left its own firm.
    seedRequest(firmB, request(QStringLiteral("b1"), QStringLiteral("o1"), Status::pending, 7, ownerB));

    // A Timestamp comes back through the cache to the microsecond.
    const DiscountRequest read = *valueOf(repository().getRequestById(QStringLiteral("r1")));
    EXPECT_EQ(read, older);
    // The read has also stored what it found, which the fallback at the end of this test lives on.
    EXPECT_EQ(valueOf(remote().local().getRequestById(QStringLiteral("r1"))), older);
    // The document exists under firm B, so being absent here shows that the path is bound to the
    // firm of the session.
    EXPECT_FALSE(valueOf(repository().getRequestById(QStringLiteral("b1"))).has_value());

    // r3 belongs to another offer; the rest come newest first, r2 at minute 5 before r1 at minute
    // 1. This read puts r2 into the cache too.
    EXPECT_EQ(requestIds(valueOf(repository().getRequestsByOfferId(QStringLiteral("o1")))), (QStringList{"r2", "r1"}));
    EXPECT_EQ(valueOf(repository().getPendingRequestByOfferId(QStringLiteral("o1")))->id, QStringLiteral("r2"));
    EXPECT_EQ(valueOf(repository().getDiscountRequestListBadgeByOfferId(std::nullopt)),
              (QHash<QString, Badge>{{QStringLiteral("o1"), Badge::pending}}));
    // With the filter on staff, r2 no longer counts because the quoter filed it, and r1's
    // completion decides the badge.
    EXPECT_EQ(valueOf(repository().getDiscountRequestListBadgeByOfferId(staff)),
              (QHash<QString, Badge>{{QStringLiteral("o1"), Badge::accepted}}));

    // The server no longer holds a pending request: the cached one goes too.
    succeed(store->doc(requestPath(firmA, QStringLiteral("r2"))).update({{"status", "cancelled"}}));
    // The server answers that nothing is pending, and that answer has to clear r2 from the cache;
    // otherwise a later offline read would revive a withdrawn request.
    EXPECT_FALSE(valueOf(repository().getPendingRequestByOfferId(QStringLiteral("o1"))).has_value());
    EXPECT_FALSE(valueOf(remote().local().getPendingRequestByOfferId(QStringLiteral("o1"))).has_value());

    // A date the record cannot read: logged, and the cache answers.
    succeed(store->doc(requestPath(firmA, QStringLiteral("r1"))).update({{"requestedAt", 42}}));
    {
        // A new capture in each block keeps the messages of one read apart from those of the next.
        LogCapture log;
        // The cache still has the version read before the date was spoiled, so the caller gets the
        // last readable record instead of an exception.
        EXPECT_EQ(valueOf(repository().getRequestById(QStringLiteral("r1"))), older);
        ASSERT_EQ(log.captured().size(), 1);
        EXPECT_TRUE(log.captured().first().startsWith(
            QStringLiteral("Firestore discount request lookup failed: Unsupported discount request date value: ")));
    }
    {
        LogCapture log;
        // One unreadable document fails the query as a whole. The cached answer is r1 alone: r2
        // left the cache with the pending lookup above, although the server still holds it as
        // cancelled.
        EXPECT_EQ(requestIds(valueOf(repository().getRequestsByOfferId(QStringLiteral("o1")))), (QStringList{"r1"}));
        EXPECT_TRUE(log.captured().first().startsWith(QStringLiteral("Firestore discount requests by offer failed: ")));
    }
    {
        LogCapture log;
        // Built from the cache, where r1's completion is what remains for "o1".
        EXPECT_EQ(valueOf(repository().getDiscountRequestListBadgeByOfferId(std::nullopt)),
                  (QHash<QString, Badge>{{QStringLiteral("o1"), Badge::accepted}}));
        EXPECT_TRUE(log.captured().first().startsWith(QStringLiteral("Firestore discount request list badges failed: ")));
    }
}

// A watch has to outlive a bad snapshot: it reports the error, stays active and delivers badges
// again once the data can be read.
TEST_F(DiscountRequestRepositoryTest, TheBadgeWatchFollowsTheServerAndSkipsASnapshotItCannotRead)
{
    signInAs(QStringLiteral("staff@a.test"), firmA);
    seedRequest(firmA, request(QStringLiteral("mine"), QStringLiteral("o1"), Status::pending, 1, staff));
    // Filed by someone else, so "o2" must stay out of the badges of a watch filtered on staff.
    seedRequest(firmA, request(QStringLiteral("theirs"), QStringLiteral("o2"), Status::pending, 1, quoter));

    QList<QHash<QString, Badge>> seen;
    // Pairs each error with the flag that says whether the watch ended because of it.
    QList<std::pair<std::exception_ptr, bool>> errors;
    OfferWatch watch = repository().watchDiscountRequestListBadgeByOfferId(
        staff, [&](const auto &badges) { seen.append(badges); }, [&](std::exception_ptr e, bool ended) { errors.append({e, ended}); });
    ASSERT_TRUE(waitUntil([&] { return !seen.isEmpty(); }));
    EXPECT_EQ(seen.last(), (QHash<QString, Badge>{{QStringLiteral("o1"), Badge::pending}}));

    // Keeps the id and replaces the whole document, so the watch sees a change to the request it
    // already knows.
    DiscountRequest answer = request(QStringLiteral("mine"), QStringLiteral("o1"), Status::rejected, 1, staff);
    answer.rejectedAt = at(3);
    seedRequest(firmA, answer);
    ASSERT_TRUE(waitUntil([&] { return seen.last() == QHash<QString, Badge>{{QStringLiteral("o1"), Badge::rejected}}; }));
    // The snapshot's requests go into the cache as well, but not necessarily by the time the
    // badges arrive, so this needs a wait of its own.
    ASSERT_TRUE(waitUntil([&] { return valueOf(remote().local().getRequestById(QStringLiteral("mine"))).has_value(); }));

    // A boolean where a Timestamp belongs makes the record unreadable.
    succeed(store->doc(requestPath(firmA, QStringLiteral("mine"))).update({{"requestedAt", true}}));
    ASSERT_TRUE(waitUntil([&] { return !errors.isEmpty(); }));
    // False means the watch goes on. The empty badge map awaited below proves that it does, as it
    // can come only from a later snapshot.
    EXPECT_FALSE(errors.first().second);
    EXPECT_TRUE(watch.isActive());
    seedRequest(firmA, request(QStringLiteral("mine"), QStringLiteral("o1"), Status::cancelled, 1, staff));
    ASSERT_TRUE(waitUntil([&] { return seen.last().isEmpty(); }));
    // The callbacks refer to the two local lists, so the watch is stopped before those go out of
    // scope.
    watch.cancel();
}

// Other failures of a read are answered from the cache. A connectivity block is not: the exception
// itself comes out of the write, the reads and the watch.
TEST_F(DiscountRequestRepositoryTest, AConnectivityBlockReachesEveryCaller)
{
    signInAs(QStringLiteral("staff@a.test"), firmA);
    network->unplug();
    // Access confirmed earlier is remembered, so unplugging alone might not be noticed; forgetting
    // it makes the next call check again.
    FirebaseConnectivityGuard::forgetVerifiedAccess();
    EXPECT_TRUE(is<FirebaseConnectivityBlockedException>(failureOf(repository().saveRequest(request(QStringLiteral("r"), QStringLiteral("o"))))));
    EXPECT_TRUE(is<FirebaseConnectivityBlockedException>(failureOf(repository().getRequestById(QStringLiteral("r")))));
    EXPECT_TRUE(is<FirebaseConnectivityBlockedException>(failureOf(repository().getRequestsByOfferId(QStringLiteral("o")))));
    EXPECT_TRUE(is<FirebaseConnectivityBlockedException>(failureOf(repository().getPendingRequestByOfferId(QStringLiteral("o")))));
    EXPECT_TRUE(is<FirebaseConnectivityBlockedException>(failureOf(repository().getDiscountRequestListBadgeByOfferId(std::nullopt))));
    std::optional<std::pair<std::exception_ptr, bool>> error;
    // Unlike an unreadable snapshot, a block ends the watch: the flag is true and the watch is no
    // longer active.
    OfferWatch watch = repository().watchDiscountRequestListBadgeByOfferId(
        std::nullopt, [](const auto &) {}, [&](std::exception_ptr e, bool ended) { error = {e, ended}; });
    ASSERT_TRUE(waitUntil([&] { return error.has_value(); }));
    EXPECT_TRUE(is<FirebaseConnectivityBlockedException>(error->first));
    EXPECT_TRUE(error->second);
    EXPECT_FALSE(watch.isActive());
}

TEST_F(DiscountRequestRepositoryTest, TheCacheBelongsToOneFirmAndEndsWithTheSession)
{
    signInAs(QStringLiteral("quoter@a.test"), firmA);
    // Filed in the signed-in user's name and to a real manager, since this save has to pass the
    // back end before it reaches the cache.
    DiscountRequest filed = request(QStringLiteral("a1"), QStringLiteral("o1"), Status::pending, 0, quoter);
    filed.assignedManagerUserId = ownerA;
    succeed(repository().saveRequest(filed));
    EXPECT_TRUE(LocalPreferences::instance().containsKey(firmKey(firmA)));
    // Plants an entry under the plain key, to check at the end that clearing the firms' caches
    // leaves it alone.
    LocalPreferences::instance().setString(QStringLiteral("discount_requests_v1"), QStringLiteral("{}"));

    // Firm B's cache does not hold firm A's requests, and using it drops them.
    LocalDiscountRequestRepository firmScoped(LocalDiscountRequestRepository::Scope::firm);
    // Changes the current firm alone. The firm-scoped repository follows the context, so the same
    // object reads firm B's entry from here on.
    succeed(CompanyContext::instance().resolve(firmB, QStringLiteral("modular_tank")));
    EXPECT_FALSE(valueOf(firmScoped.getRequestById(QStringLiteral("a1"))).has_value());
    // A mere read under firm B was enough to remove the entry of firm A.
    EXPECT_FALSE(LocalPreferences::instance().containsKey(firmKey(firmA)));

    // Gives firm B an entry, so that the clearing below has something to remove.
    succeed(firmScoped.saveRequest(request(QStringLiteral("b1"), QStringLiteral("o1"))));
    LocalDiscountRequestRepository::clearFirmCaches();
    EXPECT_FALSE(LocalPreferences::instance().containsKey(firmKey(firmB)));
    EXPECT_TRUE(LocalPreferences::instance().containsKey(QStringLiteral("discount_requests_v1")));
}

// The back end's own rules, driven by a client that skips the application.
TEST_F(DiscountRequestRepositoryTest, TheBackEndKeepsARequestsPartiesFixed)
{
    const QString denied = QStringLiteral("permission-denied");
    // One request of the quoter's own and one filed by staff, to try both changing one's own and
    // taking over another's.
    DiscountRequest mine = request(QStringLiteral("mine"), QStringLiteral("o1"), Status::pending, 0, quoter);
    mine.assignedManagerUserId = ownerA;
    DiscountRequest theirs = request(QStringLiteral("theirs"), QStringLiteral("o2"), Status::pending, 0, staff);
    theirs.assignedManagerUserId = ownerA;
    seedRequest(firmA, theirs);
    // Signs in at the back end directly, past the application's controller, so none of its checks
    // stand between the test and the rules.
    valueOf(auth()->signInWithEmailAndPassword(QStringLiteral("quoter@a.test"), QString::fromLatin1(kPassword)));
    const auto doc = [&](const QString &company, const QString &id) { return client().doc(requestPath(company, id)); };

    // Filed only in one's own name, and only in one's own firm.
    DiscountRequest forged = mine;
    forged.id = QStringLiteral("forged");
    forged.requestedByUserId = staff;
    // failureText gives the failure's text, and an empty one when the call succeeds. Here the
    // signed-in quoter names staff as the requester.
    EXPECT_EQ(failureText(doc(firmA, QStringLiteral("forged")).set(FirestoreDiscountRequestRepository::encodeRequest(forged))), denied);
    // The name is right this time and the firm is not: the quoter belongs to firm A.
    EXPECT_EQ(failureText(doc(firmB, QStringLiteral("mine")).set(FirestoreDiscountRequestRepository::encodeRequest(mine))), denied);
    // The same record passes in the own firm, which shows that the refusals above came from the
    // name and the firm.
    EXPECT_EQ(failureText(doc(firmA, QStringLiteral("mine")).set(FirestoreDiscountRequestRepository::encodeRequest(mine))), QString());

    // No such document was written, and the answer is still a refusal rather than "not found".
    EXPECT_EQ(failureText(doc(firmB, QStringLiteral("b")).get()), denied);

    // The requester, the offer and the manager stay.
    for (const char *key : {"requestedByUserId", "offerId", "assignedManagerUserId"})
        EXPECT_EQ(failureText(doc(firmA, QStringLiteral("mine")).update({{QString::fromLatin1(key), staff}})), denied) << key;
    // Rewriting the whole document is no way around the fixed fields: the quoter cannot make
    // staff's request its own.
    DiscountRequest moved = theirs;
    moved.requestedByUserId = quoter;
    EXPECT_EQ(failureText(doc(firmA, QStringLiteral("theirs")).set(FirestoreDiscountRequestRepository::encodeRequest(moved))), denied);
}

// A request carries its requester's reason: it is read by the requester, the manager it names,
// and the firm's managers and root. Anyone else's query must name the caller, and the
// application's own reads do.
TEST_F(DiscountRequestRepositoryTest, ARequestIsReadOnlyByItsPartiesManagersAndTheRoot)
{
    const QString denied = QStringLiteral("permission-denied");
    // A manager named in neither request, so that being able to read them can come only from the
    // role.
    addStaff(firmA, QStringLiteral("manager@a.test"), {{"isManager", true}});
    DiscountRequest mine = request(QStringLiteral("mine"), QStringLiteral("o1"), Status::pending, 0, quoter);
    mine.assignedManagerUserId = ownerA;
    DiscountRequest theirs = request(QStringLiteral("theirs"), QStringLiteral("o1"), Status::rejected, 1, staff);
    theirs.assignedManagerUserId = ownerA;
    seedRequest(firmA, mine);
    seedRequest(firmA, theirs);
    // The empty id leaves a slash at the end of the path, which is cut off to address the
    // collection.
    const auto requests = client().collection(requestPath(firmA, QString()).chopped(1));
    // Sorted by id, so the comparison does not depend on the order in which the query returns its
    // documents.
    const auto ids = [&](const cloud::Query &query) {
        QStringList found;
        const cloud::QuerySnapshot snapshot = valueOf(query.get());
        for (const cloud::DocumentSnapshot &d : snapshot.docs())
            found << d.id();
        found.sort();
        return found;
    };

    // Signed in as in the application, so its reads know who asks.
    const auto as = [&](const char *email) {
        // ASSERT_TRUE needs a function that returns void, which this lambda is.
        succeed(controller().signIn(QString::fromLatin1(email), QString::fromLatin1(kPassword)));
        ASSERT_TRUE(controller().isSignedIn()) << email;
    };

    // The requester: its own request, by id or by a query that names it.
    as("quoter@a.test");
    EXPECT_EQ(failureText(requests.doc(QStringLiteral("mine")).get()), QString());
    EXPECT_EQ(failureText(requests.doc(QStringLiteral("theirs")).get()), denied);
    // The back end does not trim a query to what the caller may see: one that could return a
    // foreign request is refused as a whole, even though "mine" is among its matches.
    EXPECT_EQ(failureText(requests.get()), denied);
    EXPECT_EQ(failureText(requests.whereEqualTo(QStringLiteral("offerId"), QStringLiteral("o1")).get()), denied);
    // Naming a requester is not enough; it has to be the caller.
    EXPECT_EQ(failureText(requests.whereEqualTo(QStringLiteral("requestedByUserId"), staff).get()), denied);
    EXPECT_EQ(ids(requests.whereEqualTo(QStringLiteral("requestedByUserId"), quoter)), QStringList{QStringLiteral("mine")});
    // What the offer screens ask, answered by the back end (the cache holds nothing yet).
    EXPECT_EQ(valueOf(repository().getRequestsByOfferId(QStringLiteral("o1"))).size(), 1);
    // These reads succeed where the plain query by offer was refused, because the repository adds
    // the signed-in user to the query.
    EXPECT_EQ(valueOf(repository().getPendingRequestByOfferId(QStringLiteral("o1")))->id, QStringLiteral("mine"));
    // The refusal does not reach the caller. The cache holds no such request, so the result is
    // simply empty.
    EXPECT_EQ(valueOf(repository().getRequestById(QStringLiteral("theirs"))), std::nullopt);
    succeed(controller().signOut());

    // A member who sees every offer is no party to its requests.
    as("viewer@a.test");
    EXPECT_EQ(failureText(requests.doc(QStringLiteral("mine")).get()), denied);
    EXPECT_EQ(failureText(requests.whereEqualTo(QStringLiteral("offerId"), QStringLiteral("o1")).get()), denied);
    // For the viewer the offer screen shows no requests rather than an error.
    EXPECT_TRUE(valueOf(repository().getRequestsByOfferId(QStringLiteral("o1"))).isEmpty());
    succeed(controller().signOut());

    // The manager it names, any other manager, and the root read them all.
    for (const char *email : {"owner@a.test", "manager@a.test"}) {
        as(email);
        // Unfiltered queries are allowed for both users: the owner is root and is also named in
        // the requests, while the other is a manager named in neither.
        EXPECT_EQ(ids(requests), (QStringList{QStringLiteral("mine"), QStringLiteral("theirs")})) << email;
        EXPECT_EQ(failureText(requests.doc(QStringLiteral("theirs")).get()), QString()) << email;
        EXPECT_EQ(valueOf(repository().getRequestsByOfferId(QStringLiteral("o1"))).size(), 2) << email;
        // Ends the session before the next user signs in, so the second pass cannot be answered
        // from the first one's cache.
        succeed(controller().signOut());
    }
}

} // namespace
} // namespace offers
