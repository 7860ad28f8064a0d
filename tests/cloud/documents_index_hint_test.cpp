/*
 * Checks that index hints make a restricted query cheaper without changing its result. The first
 * fixture runs queries on the engine itself, once with a predicate alone and once with hints
 * added, and compares both with a result worked out by hand from every document. The second goes
 * through a store opened with access rules for a signed-in member, and compares its pages and a
 * listener with what that member should see. In both, the data is seeded with ties and odd fields,
 * so that cursors and limits meet their edge cases.
 */
#include "tests/cloud/store_test_support.h"

#include "tests/support/test_support.h"
#include "tests/support/registered_back_end.h"

#include "cloud/documents/sqlite_document_engine.h"

#include <algorithm>

using namespace cloud;
using namespace storetest;

namespace {

QStringList idsOf(const std::vector<StoredDocument> &docs)
{
    QStringList out;
    for (const StoredDocument &doc : docs)
        out.append(doc.path.lastSegment());
    return out;
}

// Gives an empty string for a missing field and for one that is not a string, so a predicate built
// on it simply does not match such a document.
QString stringAt(const StoredDocument &doc, const char *key)
{
    const auto it = doc.fields.find(QString::fromLatin1(key));
    return it != doc.fields.end() && it->second.isString() ? it->second.toString() : QString();
}

// A field that is not an array holds nothing, even when it is a string equal to the wanted one.
// The offers with a bare id as their grant depend on this.
bool arrayHolds(const StoredDocument &doc, const char *key, const QString &wanted)
{
    const auto it = doc.fields.find(QString::fromLatin1(key));
    if (it == doc.fields.end() || !it->second.isArray())
        return false;
    const ArrayValue &array = it->second.toArray();
    return std::any_of(array.begin(), array.end(), [&](const Value &v) { return v.isString() && v.toString() == wanted; });
}

// Throws when there is no n, so it suits only the items of IndexHints, which all have one.
qint64 numberAt(const StoredDocument &doc)
{
    return doc.fields.at(QStringLiteral("n")).toInteger();
}

// 240 documents "d000".."d239" with a number "n" (pairs share one, so cursors meet ties), an
// owner of ten, two readers, a long note whose index key is cut, and three rare documents.
class IndexHints : public StoreFixture {
protected:
    static constexpr int kDocs = 240;
    // The notes differ only in the character after these 600, so an index key cut before that
    // point is the same for all of them and the full value must still be compared.
    static inline const QString kLongPrefix = QString(600, QLatin1Char('x'));

    void SetUp() override
    {
        const CollectionReference items = db().collection(QStringLiteral("items"));
        WriteBatch batch = db().batch();
        for (int i = 0; i < kDocs; ++i) {
            // With n = i / 2 these three have n 6, 70 and 113, which spreads them over the sort
            // order: a limited read has to pass many other documents to get from one to the next.
            const bool rare = i == 13 || i == 140 || i == 227;
            MapValue fields{{"n", i / 2},
                            {"owner", rare ? QStringLiteral("rare") : QStringLiteral("u%1").arg(i % 10)},
                            {"readers", ArrayValue{QStringLiteral("u%1").arg((i + 3) % 10), QStringLiteral("u%1").arg((i + 7) % 10)}},
                            {"note", QString(kLongPrefix + QString::number(i % 3))}};
            // The number is padded to three digits so that the order of the ids, which settles
            // ties on n, is also the order of i.
            batch.set(items.doc(QStringLiteral("d%1").arg(i, 3, 10, QLatin1Char('0'))), fields);
        }
        succeed(batch.commit());
        // A second way into the same file, opened after the commit, so the queries can be given
        // hints and predicates directly.
        engine = std::make_unique<SqliteDocumentEngine>(file());
    }

    Query items() { return db().collection(QStringLiteral("items")); }

    // The restriction is a predicate followed by its hints; an empty one lets every document
    // through.
    std::vector<StoredDocument> run(const Query &query, const ListRestriction &restriction)
    {
        std::vector<StoredDocument> result;
        engine->read([&](DocumentEngine::Reader &reader) { result = reader.query(QueryMatcher(query.definition()), restriction); });
        return result;
    }

    // The meaning of a restricted query, from every document of the collection.
    std::vector<StoredDocument> byHand(const Query &query, const DocumentPredicate &predicate)
    {
        // Uses no hint and no limit while reading: every item is fetched, the query's filters and
        // the predicate are applied one document at a time, and finish() makes the query's result
        // from those kept.
        const QueryMatcher matcher(query.definition());
        std::vector<StoredDocument> kept;
        for (StoredDocument &doc : run(items(), {})) {
            if (matcher.matches(doc) && predicate(doc))
                kept.push_back(std::move(doc));
        }
        return matcher.finish(std::move(kept));
    }

    std::unique_ptr<SqliteDocumentEngine> engine;
};

TEST_F(IndexHints, AHintedQueryReturnsExactlyWhatThePredicateAloneReturns)
{
    using Dir = Query::Direction;
    using H = IndexHint;
    // The uid is captured by value because the predicates are stored in the table of cases and
    // outlive the call that made them.
    const auto ownedBy = [](const QString &uid) { return [uid](const StoredDocument &d) { return stringAt(d, "owner") == uid; }; };
    const auto ownerOrReader = [](const QString &uid) {
        return [uid](const StoredDocument &d) { return stringAt(d, "owner") == uid || arrayHolds(d, "readers", uid); };
    };
    // The hints for ownerOrReader, one for each side of its "or". With one of them missing,
    // documents that match only through the other side could be lost.
    const auto byOwnerOrReader = [](const QString &uid) {
        return std::vector<IndexHint>{H::equals(QStringLiteral("owner"), uid), H::arrayContains(QStringLiteral("readers"), uid)};
    };
    const Query byN = items().orderBy(QStringLiteral("n"), Dir::Descending);

    struct Case {
        const char *name;
        Query query;
        DocumentPredicate predicate;
        // Alternatives: a document is a candidate when it meets any one of them, and the predicate
        // still decides.
        std::vector<IndexHint> anyOf;
        // Left empty where comparing with the result by hand is enough.
        QStringList expected;
    };
    // By n descending the rare ones are d227 (113), d140 (70), d013 (6). Starting after 113 leaves
    // d140 and d013, while ending at 70 still includes d140. In the u1 case the hints let in d231,
    // whose n is 115, and the even-number test refuses it, so d221 with 110 comes first. A hint on
    // the id d013, if it were used, would lose both expected documents.
    const std::vector<Case> cases = {
        {"limit, three matches spread over the order", byN.limit(2), ownedBy("rare"), {H::equals("owner", "rare")}, {"d227", "d140"}},
        {"limit larger than the matches", byN.limit(50), ownedBy("rare"), {H::equals("owner", "rare")}, {"d227", "d140", "d013"}},
        {"limitToLast", byN.limitToLast(2), ownedBy("rare"), {H::equals("owner", "rare")}, {"d140", "d013"}},
        {"startAfter a value", byN.startAfter(ArrayValue{113}).limit(2), ownedBy("rare"), {H::equals("owner", "rare")}, {"d140", "d013"}},
        {"endAt a value", byN.endAt(ArrayValue{70}).limit(5), ownedBy("rare"), {H::equals("owner", "rare")}, {"d227", "d140"}},
        {"array-contains hint, ties on the sort key", byN.startAfter(ArrayValue{100}).limit(6), [](const StoredDocument &d) { return arrayHolds(d, "readers", "u4"); },
         {H::arrayContains("readers", "u4")}, {}},
        {"either of two hints, ascending", items().orderBy(QStringLiteral("n")).limit(9), ownerOrReader("u2"), byOwnerOrReader("u2"), {}},
        {"hint admits documents the predicate refuses", byN.limit(4),
         [](const StoredDocument &d) { return stringAt(d, "owner") == QLatin1String("u1") && numberAt(d) % 2 == 0; }, byOwnerOrReader("u1"), {}},
        {"hint on a value the index cuts", byN.limit(3), [](const StoredDocument &d) { return stringAt(d, "note") == kLongPrefix + QLatin1Char('1'); },
         {H::equals("note", QString(kLongPrefix + QLatin1Char('1')))}, {}},
        {"hint beside an equality filter that drives", byN.whereEqualTo(QStringLiteral("owner"), "u5").limit(3), ownerOrReader("u5"), byOwnerOrReader("u5"), {}},
        {"no limit, no order", items(), ownerOrReader("u6"), byOwnerOrReader("u6"), {}},
        {"hint on the document id is ignored", byN.limit(2), ownedBy("rare"), {H{FieldPath::documentId(), H::Kind::Equals, Value("d013")}}, {"d227", "d140"}},
    };
    for (const Case &c : cases) {
        // The predicate without hints is the reference for the hinted run, and is itself checked
        // against the result by hand, so an error common to both engine runs would show too.
        const QStringList alone = idsOf(run(c.query, {c.predicate, {}}));
        EXPECT_EQ(idsOf(run(c.query, {c.predicate, c.anyOf})), alone) << c.name;
        EXPECT_EQ(alone, idsOf(byHand(c.query, c.predicate))) << c.name;
        // Two empty lists would agree whatever the hints did, so each case has to find something.
        EXPECT_FALSE(alone.isEmpty()) << c.name;
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(alone, c.expected) << c.name;
        }
    }
}

TEST_F(IndexHints, OnlyDocumentsMeetingTheHintReachThePredicateAndAHintWithoutPredicateIsIgnored)
{
    int asked = 0;
    const DocumentPredicate rare = [&asked](const StoredDocument &d) {
        ++asked;
        return stringAt(d, "owner") == QLatin1String("rare");
    };
    // The limit is far above the three matches, so the read cannot stop early: without the hint
    // the predicate would be asked about all 240 documents.
    const Query query = items().orderBy(QStringLiteral("n"), Query::Direction::Descending).limit(50);
    EXPECT_EQ(idsOf(run(query, {rare, {IndexHint::equals(QStringLiteral("owner"), "rare")}})), (QStringList{"d227", "d140", "d013"}));
    EXPECT_EQ(asked, 3);
    // Fifty documents come back, not three: a hint only narrows the search for a predicate and
    // does not filter by itself.
    EXPECT_EQ(run(query, {nullptr, {IndexHint::equals(QStringLiteral("owner"), "rare")}}).size(), 50u);
}

// Offers as the access rules narrow them for a member who sees only its own and granted ones,
// paged the way the offers list pages, against what the member may see computed by hand.
class HintedOffersListing : public StoreFixture {
protected:
    static constexpr int kOffers = 150;
    static inline const QString kPath = QStringLiteral("companies/c1/modular_tank/root/offers");

    void SetUp() override
    {
        // Six members, of whom user-0 alone is a manager; visibleTo() counts every offer as
        // visible to that one.
        for (int u = 0; u < 6; ++u) {
            const QString uid = QStringLiteral("user-%1").arg(u);
            succeed(db().doc(QStringLiteral("global_users/") + uid).set({{"companyId", "c1"}, {"email", QString(uid + QStringLiteral("@example.com"))}, {"isActive", true}}));
            succeed(db().doc(QStringLiteral("companies/c1/users/") + uid).set({{"id", uid}, {"isManager", u == 0}}));
        }
        WriteBatch batch = db().batch();
        for (int i = 0; i < kOffers; ++i) {
            // Three offers in a row share a date, one second apart from the next three, so page
            // borders often fall between offers with equal dates.
            MapValue fields{{"date", Timestamp::fromMicrosecondsSinceEpoch(1'700'000'000'000'000LL + qint64(i / 3) * 1'000'000)},
                            {"createdByUserId", QStringLiteral("user-%1").arg(i % 6)},
                            {"visibleToUserIds", ArrayValue{QStringLiteral("user-%1").arg((i + 1) % 6)}}};
            if (i % 17 == 0) // a grant written as a bare id is no grant
                fields[QStringLiteral("visibleToUserIds")] = QStringLiteral("user-3");
            // Such an offer can be seen by a plain member only through its grant. Offer o000 also
            // has the bare id from the step above, which leaves it to the manager alone.
            if (i % 23 == 0)
                fields.erase(QStringLiteral("createdByUserId"));
            batch.set(db().collection(kPath).doc(QStringLiteral("o%1").arg(i, 3, 10, QLatin1Char('0'))), fields);
        }
        succeed(batch.commit());
        identity = std::make_shared<TestIdentity>();
        // The store under test: it opens the same file, but with an identity and the access rules,
        // while db() goes on serving for seeding and for the expected lists.
        member.emplace(file(), identity, StoreFile::Options{}, nullptr, testsupport::registeredAccessRules());
    }

    // Takes every offer through db() in the order the pages use and applies the visibility by
    // hand, so the expected list owes nothing to the member's handle or to hints.
    QStringList visibleTo(const QString &uid)
    {
        QStringList out;
        const Query all = db().collection(kPath).orderBy(QStringLiteral("date"), Query::Direction::Descending);
        const QuerySnapshot snapshot = value(all.get());
        for (const DocumentSnapshot &d : snapshot.docs()) {
            StoredDocument doc;
            doc.fields = d.data();
            if (uid == QLatin1String("user-0") || stringAt(doc, "createdByUserId") == uid || arrayHolds(doc, "visibleToUserIds", uid))
                out.append(d.id());
        }
        return out;
    }

    // Every page of `size` by date, newest first, each after the last one's final offer.
    QStringList pages(int size)
    {
        QStringList out;
        Query page = member->collection(kPath).orderBy(QStringLiteral("date"), Query::Direction::Descending).limit(size);
        for (;;) {
            const QuerySnapshot snapshot = value(page.get());
            for (const DocumentSnapshot &d : snapshot.docs())
                out.append(d.id());
            // A short page is the last one. When the offers fill the final page exactly, one more
            // empty page is fetched to find the end; returning here also keeps back() from being
            // called on an empty page.
            if (snapshot.size() < size)
                return out;
            // The cursor is the document, not its date: three offers can share a date, and a
            // cursor on the date alone would skip those left over from the page before.
            page = page.startAfter(snapshot.docs().back());
        }
    }

    std::shared_ptr<TestIdentity> identity;
    std::optional<DocumentStore> member;
};

TEST_F(HintedOffersListing, EveryPageHoldsTheNextOffersTheMemberMaySee)
{
    // Two plain members, the first being the one named in the bare-id grants, and the manager, who
    // sees all offers.
    for (const char *uid : {"user-3", "user-5", "user-0"}) {
        identity->signIn(QString::fromLatin1(uid));
        const QStringList expected = visibleTo(QString::fromLatin1(uid));
        ASSERT_FALSE(expected.isEmpty());
        // Size 1 puts a cursor after every single offer, 7 cuts across the groups of three, and 50
        // needs only a few pages.
        for (int size : {1, 7, 50})
            EXPECT_EQ(pages(size), expected) << uid << " pages of " << size;
    }

    // A limited listener holds the newest visible offers and takes in a new granted one only.
    identity->signIn(QStringLiteral("user-3"));
    QStringList heard;
    ListenerRegistration listener = member->collection(kPath)
                                        .orderBy(QStringLiteral("date"), Query::Direction::Descending)
                                        .limit(5)
                                        .addSnapshotListener([&](const QuerySnapshot &snapshot) {
                                            heard.clear();
                                            for (const DocumentSnapshot &d : snapshot.docs())
                                                heard.append(d.id());
                                        });
    ASSERT_TRUE(testsupport::waitUntil([&] { return heard == visibleTo(QStringLiteral("user-3")).mid(0, 5); }));
    // Later than every seeded date, so both offers written below would go to the top of the list
    // if the member could see them.
    const Timestamp newest = Timestamp::fromMicrosecondsSinceEpoch(1'800'000'000'000'000LL);
    // The hidden offer is written first, so once the granted one has been heard, a leak of the
    // hidden one would have had its chance to show.
    succeed(db().collection(kPath).doc(QStringLiteral("hidden")).set({{"date", newest}, {"createdByUserId", "user-1"}, {"visibleToUserIds", ArrayValue{"user-2"}}}));
    succeed(db().collection(kPath).doc(QStringLiteral("granted")).set({{"date", newest}, {"createdByUserId", "user-1"}, {"visibleToUserIds", ArrayValue{"user-3"}}}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !heard.isEmpty() && heard.front() == QLatin1String("granted"); }));
    EXPECT_EQ(heard, visibleTo(QStringLiteral("user-3")).mid(0, 5));
    EXPECT_FALSE(heard.contains(QStringLiteral("hidden")));
    listener.remove();
}

} // namespace
