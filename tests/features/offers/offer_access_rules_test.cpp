#include "cloud/documents/field_value.h"
#include "cloud/documents/query_snapshot.h"
#include "cloud/functions/back_end_functions.h"
#include "core/models/organization_settings_firestore.h"
#include "features/offers/backend/offer_price_check.h"
#include "features/offers/repositories/firestore_offer_repository.h"
#include "tests/features/offers/offers_backend_fixture.h"

namespace offers {
namespace {

using testsupport::waitUntil;

const QString kDenied = QStringLiteral("permission-denied");

// The back end's own rules for offers, driven by a client that skips the application: what the
// screens never offer is refused here too.
class OfferAccessRulesTest : public OffersBackendFixture {
protected:
    void SetUp() override
    {
        OffersBackendFixture::SetUp();
        seed(firmA, offer(QStringLiteral("mine"), 0x1000, 1, staff));
        seed(firmA, offer(QStringLiteral("granted"), 0x2000, 2, quoter, {staff}));
        seed(firmA, offer(QStringLiteral("both"), 0x3000, 3, staff, {staff}));
        seed(firmA, offer(QStringLiteral("private"), 0x4000, 4, quoter));
        seed(firmA, offer(QStringLiteral("revision"), 0x5000, 5, quoter, {}, true));
        seed(firmB, offer(QStringLiteral("other"), 0x6000, 6, ownerB, {staff}));
    }

    void signIn(const QString &email) { valueOf(auth()->signInWithEmailAndPassword(email, QString::fromLatin1(kPassword))); }
    cloud::DocumentReference doc(const QString &id, const QString &company = {}) { return client().doc(offerPath(company.isEmpty() ? firmA : company, id)); }
    QString read(const QString &id, const QString &company = {}) { return failureText(doc(id, company).get()); }
    QStringList list(const cloud::Query &query)
    {
        QStringList ids;
        // Held by name: the loop would otherwise walk the documents of a snapshot already gone.
        const cloud::QuerySnapshot snapshot = valueOf(query.get());
        for (const cloud::DocumentSnapshot &d : snapshot.docs())
            ids << d.id();
        ids.sort();
        return ids;
    }
    cloud::CollectionReference offersOf(const QString &company) { return client().collection(offersPath(company)); }
    QString write(const QString &id, const Offer &o) { return failureText(doc(id).set(o.toFirestore())); }
    QString patch(const QString &id, const cloud::MapValue &fields) { return failureText(doc(id).update(fields)); }
    // Through the back end's function, the only way a new offer is stored.
    QString create(const Offer &o)
    {
        cloud::MapValue data;
        data[QStringLiteral("offer")] = cloud::Value(o.toFirestore());
        return failureText(FirebaseService::instance().functions().callable(OfferPricingFunctions::kCreateOffer).call(data));
    }
    // An offer priced a tenth above the staff floor of its tank, as the firm's default figures set it.
    static Offer priced(Offer o)
    {
        const double floor = OfferPriceCheck::staffUnitFloorTl(o, core::OrganizationSettingsFirestore::fromFirestore({}));
        o.priceExclVat = floor * 1.1;
        o.priceInclVat = o.priceExclVat * 1.2;
        return o;
    }
};

TEST_F(OfferAccessRulesTest, ARegularMemberReadsAndListsOnlyItsOwnAndGrantedOffers)
{
    signIn(QStringLiteral("staff@a.test"));
    for (const char *id : {"mine", "granted", "both"})
        EXPECT_EQ(read(QString::fromLatin1(id)), QString()) << id;
    EXPECT_EQ(read(QStringLiteral("private")), kDenied);
    EXPECT_EQ(read(QStringLiteral("revision")), kDenied);
    // Whether an offer exists is no secret inside the firm.
    EXPECT_FALSE(valueOf(doc(QStringLiteral("nothing")).get()).exists());

    const QStringList visible{"both", "granted", "mine"};
    EXPECT_EQ(list(offersOf(firmA)), visible);
    EXPECT_EQ(list(offersOf(firmA).orderBy(QStringLiteral("date"), cloud::Query::Direction::Descending).limit(50)), visible);
    EXPECT_EQ(list(offersOf(firmA).whereEqualTo(QStringLiteral("createdByUserId"), quoter)), QStringList{"granted"});
    EXPECT_EQ(list(offersOf(firmA).whereArrayContains(QStringLiteral("visibleToUserIds"), quoter)), QStringList());

    // A listener is narrowed the same way, also for offers that appear later.
    QStringList heard;
    cloud::ListenerRegistration listener = offersOf(firmA).addSnapshotListener([&](const cloud::QuerySnapshot &snapshot) {
        heard.clear();
        for (const cloud::DocumentSnapshot &d : snapshot.docs())
            heard << d.id();
        heard.sort();
    });
    ASSERT_TRUE(waitUntil([&] { return heard == visible; }));
    seed(firmA, offer(QStringLiteral("later-private"), 0x7000, 7, quoter));
    seed(firmA, offer(QStringLiteral("later-granted"), 0x8000, 8, quoter, {staff}));
    ASSERT_TRUE(waitUntil([&] { return heard.contains(QStringLiteral("later-granted")); }));
    EXPECT_FALSE(heard.contains(QStringLiteral("later-private")));
    // Rights given later widen the open listener without any offer changing.
    succeed(store->doc(QStringLiteral("companies/%1/users/%2").arg(firmA, staff)).update({{"viewAllRecords", true}}));
    ASSERT_TRUE(waitUntil([&] { return heard.contains(QStringLiteral("later-private")) && heard.contains(QStringLiteral("private")); }));
    listener.remove();
    succeed(store->doc(QStringLiteral("companies/%1/users/%2").arg(firmA, staff)).update({{"viewAllRecords", false}}));

    // Through the repository: each visible offer once.
    succeed(CompanyContext::instance().resolve(firmA, QStringLiteral("modular_tank")));
    const QList<Offer> offers = valueOf(AppRepositoryRegistry::offerRepository().getOffers(userOf(firmA, staff)));
    EXPECT_EQ(idsOf(offers), (QStringList{"later-granted", "both", "granted", "mine"}));
}

TEST_F(OfferAccessRulesTest, AnotherFirmsOffersCannotBeReadListedOrListenedTo)
{
    signIn(QStringLiteral("staff@a.test"));
    EXPECT_EQ(read(QStringLiteral("other"), firmB), kDenied);
    EXPECT_EQ(read(QStringLiteral("nothing"), firmB), kDenied);
    EXPECT_EQ(failureText(offersOf(firmB).get()), kDenied);
    EXPECT_EQ(failureText(offersOf(firmB).whereArrayContains(QStringLiteral("visibleToUserIds"), staff).get()), kDenied);
    std::optional<QString> failure;
    cloud::ListenerRegistration listener = offersOf(firmB).addSnapshotListener([](const cloud::QuerySnapshot &) {},
                                                                               [&](const cloud::BackEndException &e) { failure = e.code(); });
    ASSERT_TRUE(waitUntil([&] { return failure.has_value(); }));
    EXPECT_EQ(*failure, kDenied);
    EXPECT_EQ(failureText(client().doc(offerPath(firmB, QStringLiteral("x"))).set(offer(QStringLiteral("x"), 1, 1, staff).toFirestore())), kDenied);

    // The other firm's all-records viewer sees all of its own firm and nothing of firm A.
    QCoro::waitFor(auth()->signOut());
    signIn(QStringLiteral("owner@b.test"));
    EXPECT_EQ(list(offersOf(firmB)), QStringList{"other"});
    EXPECT_EQ(read(QStringLiteral("mine")), kDenied);
}

TEST_F(OfferAccessRulesTest, AnAllRecordsViewerReadsEveryOfferOfItsFirm)
{
    signIn(QStringLiteral("viewer@a.test"));
    EXPECT_EQ(read(QStringLiteral("private")), QString());
    EXPECT_EQ(list(offersOf(firmA)), (QStringList{"both", "granted", "mine", "private", "revision"}));
    succeed(CompanyContext::instance().resolve(firmA, QStringLiteral("modular_tank")));
    const QList<Offer> offers = valueOf(AppRepositoryRegistry::offerRepository().getOffers(userOf(firmA, viewer)));
    EXPECT_EQ(idsOf(offers), (QStringList{"private", "both", "granted", "mine"}));
}

// Nobody writes a new offer directly, the founder included; the back end's function stores it for
// who may quote (or, a revision offer, make orders), in its own name unless a manager.
TEST_F(OfferAccessRulesTest, OnlyMembersWhoMayQuoteCreateOffersAndOnlyManagersInAnotherName)
{
    struct Row {
        const char *email;
        const char *creator; // "self" or another member
        bool revision;
        bool allowed;
    };
    const Row rows[] = {
        {"quoter@a.test", "self", false, true},
        {"quoter@a.test", "owner", false, false},
        {"staff@a.test", "self", false, false},
        {"orders@a.test", "self", false, false},
        {"orders@a.test", "self", true, true},
        {"owner@a.test", "self", false, true},
        {"owner@a.test", "quoter", false, true},
        {"viewer@a.test", "self", false, false},
    };
    int n = 0;
    for (const Row &row : rows) {
        signIn(QString::fromLatin1(row.email));
        const QString me = auth()->currentUser()->uid;
        const QString creator = QLatin1String(row.creator) == QLatin1String("self") ? me
            : QLatin1String(row.creator) == QLatin1String("quoter")                ? quoter
                                                                                   : ownerA;
        const QString id = QStringLiteral("new-%1").arg(++n);
        const Offer o = priced(offer(id, 0x9000 + n, 1, creator, {}, row.revision));
        EXPECT_EQ(write(id, o), kDenied) << row.email;
        EXPECT_EQ(create(o), row.allowed ? QString() : kDenied)
            << row.email << " as " << row.creator << (row.revision ? " (revision)" : "");
        QCoro::waitFor(auth()->signOut());
    }
}

TEST_F(OfferAccessRulesTest, ChangesNeedTheOfferInSightAndItsAccessListNeedsItsManager)
{
    // A grantee without rights changes nothing of what it sees: not its content, its access list
    // or its creator.
    signIn(QStringLiteral("staff@a.test"));
    EXPECT_EQ(patch(QStringLiteral("granted"), {{"city", "Bursa"}}), kDenied);
    EXPECT_EQ(patch(QStringLiteral("granted"), {{"priceInclVat", 1.0}}), kDenied);
    EXPECT_EQ(patch(QStringLiteral("granted"), {{"visibleToUserIds", cloud::ArrayValue{staff, viewer}}}), kDenied);
    EXPECT_EQ(patch(QStringLiteral("granted"), {{"visibleToUserIds", cloud::ArrayValue{}}}), kDenied);
    EXPECT_EQ(patch(QStringLiteral("granted"), {{"createdByUserId", staff}}), kDenied);
    EXPECT_EQ(patch(QStringLiteral("private"), {{"archiveEmailSentAt", "2026-12-14T10:00:00.000"}}), kDenied);
    EXPECT_EQ(write(QStringLiteral("private"), offer(QStringLiteral("private"), 0x4000, 4, quoter, {staff})), kDenied);
    // A missing offer is no secret inside the firm.
    EXPECT_EQ(patch(QStringLiteral("nothing"), {{"archiveEmailSentAt", "x"}}), QStringLiteral("not-found"));
    // Its own offer's list is its to manage; nobody but managers deletes.
    EXPECT_EQ(patch(QStringLiteral("mine"), {{"visibleToUserIds", cloud::ArrayValue{quoter}}}), QString());
    EXPECT_EQ(failureText(doc(QStringLiteral("mine")).deleteDocument()), kDenied);
    QCoro::waitFor(auth()->signOut());

    // Who may quote edits the contact details of the offers it sees, but not what was offered; its
    // price and number only through the back end. Who makes orders only completes the contact
    // details.
    signIn(QStringLiteral("quoter@a.test"));
    EXPECT_EQ(patch(QStringLiteral("private"), {{"priceExclVat", 900.0}, {"priceInclVat", 1080.0}}), kDenied);
    EXPECT_EQ(patch(QStringLiteral("private"), {{"offerNumber", "18CC251F401"}}), kDenied);
    EXPECT_EQ(patch(QStringLiteral("private"), {{"contactName", "Ayşe"}}), QString());
    EXPECT_EQ(patch(QStringLiteral("private"), {{"aFull", qint64(9)}}), kDenied);
    EXPECT_EQ(patch(QStringLiteral("private"), {{"customerTitle", "Someone else"}}), kDenied);
    QCoro::waitFor(auth()->signOut());

    // Seeing every record is not managing them.
    signIn(QStringLiteral("viewer@a.test"));
    EXPECT_EQ(patch(QStringLiteral("private"), {{"visibleToUserIds", cloud::ArrayValue{viewer}}}), kDenied);
    EXPECT_EQ(patch(QStringLiteral("private"), {{"priceInclVat", 1.0}}), kDenied);
    QCoro::waitFor(auth()->signOut());

    signIn(QStringLiteral("owner@a.test"));
    EXPECT_EQ(patch(QStringLiteral("private"), {{"visibleToUserIds", cloud::ArrayValue{staff}}, {"createdByUserId", viewer}}), QString());
    EXPECT_EQ(patch(QStringLiteral("private"), {{"city", "Bursa"}}), QString());
    EXPECT_EQ(patch(QStringLiteral("private"), {{"priceInclVat", 1.0}}), kDenied);
    succeed(doc(QStringLiteral("private")).deleteDocument());
}

// The archive stamp records that the back end mailed the offer's PDF: no client sets, moves or
// clears it, managers and the root included, and no offer is created stamped. A write that
// carries the stored stamp unchanged still goes through.
TEST_F(OfferAccessRulesTest, OnlyTheBackEndStampsTheArchiveEmail)
{
    Offer stamped = offer(QStringLiteral("stamped"), 0x7000, 7, quoter);
    stamped.archiveEmailSentAt = QDateTime(QDate(2026, 12, 14), QTime(10, 0));
    seed(firmA, stamped);
    const cloud::MapValue aStamp{{"archiveEmailSentAt", "2026-12-14T11:00:00.000"}};
    const cloud::MapValue noStamp{{"archiveEmailSentAt", cloud::FieldValue::deleteField()}};
    for (const char *email : {"quoter@a.test", "owner@a.test"}) {
        signIn(QString::fromLatin1(email));
        const QString me = auth()->currentUser()->uid;
        EXPECT_EQ(patch(QStringLiteral("private"), aStamp), kDenied) << email;
        EXPECT_EQ(patch(QStringLiteral("stamped"), aStamp), kDenied) << email;
        EXPECT_EQ(patch(QStringLiteral("stamped"), noStamp), kDenied) << email;
        Offer fresh = offer(QStringLiteral("fresh-") + me, 0x7100, 7, me);
        fresh.archiveEmailSentAt = QDateTime(QDate(2026, 12, 14), QTime(10, 0));
        EXPECT_EQ(write(fresh.id, fresh), kDenied) << email;
        Offer unstamped = stamped;
        unstamped.archiveEmailSentAt.reset();
        EXPECT_EQ(write(QStringLiteral("stamped"), unstamped), kDenied) << email;
        stamped.contactName = QString::fromLatin1(email);
        EXPECT_EQ(write(QStringLiteral("stamped"), stamped), QString()) << email;
        QCoro::waitFor(auth()->signOut());
    }
    EXPECT_EQ(valueOf(store->doc(offerPath(firmA, QStringLiteral("stamped"))).get()).get(QStringLiteral("archiveEmailSentAt")).toString(),
              QStringLiteral("2026-12-14T10:00:00.000"));
    EXPECT_FALSE(valueOf(store->doc(offerPath(firmA, QStringLiteral("private"))).get()).data().count(QStringLiteral("archiveEmailSentAt")));
}

TEST_F(OfferAccessRulesTest, ARevisionOfferIsWrittenAgainWholeByWhoMakesItsOrderRevisions)
{
    signIn(QStringLiteral("orders@a.test"));
    const QString me = auth()->currentUser()->uid;
    ASSERT_EQ(create(priced(offer(QStringLiteral("rev-2"), 0xA000, 1, me, {}, true))), QString());
    Offer again = offer(QStringLiteral("rev-2"), 0xA000, 1, me, {}, true);
    again.aFull = 3;
    again.volume = tankVolumeM3(again);
    EXPECT_EQ(create(priced(again)), QString());
    EXPECT_EQ(valueOf(store->doc(offerPath(firmA, QStringLiteral("rev-2"))).get()).get(QStringLiteral("aFull")).toInteger(), 3);
    EXPECT_EQ(write(QStringLiteral("rev-2"), priced(again)), kDenied);
    QCoro::waitFor(auth()->signOut());
    // A normal offer it sees is not its to reprice; its missing contact details are.
    seed(firmA, offer(QStringLiteral("for-orders"), 0xB000, 2, quoter, {orderClerk}));
    signIn(QStringLiteral("orders@a.test"));
    EXPECT_EQ(patch(QStringLiteral("for-orders"), {{"priceInclVat", 1.0}}), kDenied);
    EXPECT_EQ(patch(QStringLiteral("for-orders"), {{"contactPhone", "+905325551234"}}), QString());
    QCoro::waitFor(auth()->signOut());
}

} // namespace
} // namespace offers
