#include "tests/cloud/backend_testbed.h"
#include "tests/features/offers/offers_backend_fixture.h"
#include "tests/support/cutting_proxy.h"

#include "cloud/documents/document_snapshot.h"
#include "cloud/documents/query_snapshot.h"
#include "cloud/documents/set_options.h"
#include "core/models/organization_settings_firestore.h"
#include "features/offers/backend/offer_price_check.h"
#include "features/offers/backend/offer_pricing_functions.h"
#include "features/offers/domain/offer.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <set>
#include <vector>

using namespace backendtest;
using namespace features::offers;

namespace {

const QString kCompany = QStringLiteral("firmA");

QString offersPath()
{
    return QStringLiteral("companies/%1/modular_tank/root/offers").arg(kCompany);
}

QString requestsPath()
{
    return QStringLiteral("companies/%1/modular_tank/root/discount_requests").arg(kCompany);
}

// A galvanised 3 x 2 x 2 tank at `unitTl` a tank, in lira.
Offer tankOffer(const QString &number, const QString &creator, double unitTl, qint64 quantity = 1)
{
    Offer o;
    o.id = number;
    o.offerNumber = number;
    o.customerTitle = QStringLiteral("Acme");
    o.city = QStringLiteral("Izmir");
    o.date = QDateTime(QDate(2026, 3, 1), QTime(10, 0));
    o.aFull = 3;
    o.bFull = 2;
    o.hFull = 2;
    o.volume = ::offers::tankVolumeM3(o);
    o.material = QStringLiteral("Galvaniz");
    o.createdByUserId = creator;
    o.quantity = quantity;
    o.priceExclVat = unitTl * double(quantity);
    o.priceInclVat = o.priceExclVat * 1.2;
    return o;
}

cloud::MapValue createData(const cloud::MapValue &offer)
{
    cloud::MapValue data;
    data[QStringLiteral("offer")] = cloud::Value(offer);
    return data;
}

// The firm has never saved its settings: the back end and every computer price with the defaults.
double floorTl(const Offer &offer)
{
    return OfferPriceCheck::staffUnitFloorTl(offer, core::OrganizationSettingsFirestore::fromFirestore({}));
}

// Computers of firm A on one back end (each its own process's core: embedded on the same database
// file, or clients of one korvaline-server), calling the back end's functions directly as a
// hostile program would.
class OfferPricingBackendTest : public BackendFixture {
protected:
    struct Member {
        Client *client = nullptr;
        QString uid;
    };

    // A computer signed in as a new member of firm A with `flags` on its user record.
    Member member(const QString &email, const cloud::MapValue &flags)
    {
        Client &c = connect();
        if (!serverMode())
            OfferPricingFunctions::registerIn(*c.core->functionRegistry());
        const QString uid = joinFirm(c, kCompany, email);
        storetest::succeed(operatorStore().doc(QStringLiteral("companies/%1/users/%2").arg(kCompany, uid)).set(flags, cloud::SetOptions::merge()));
        return Member{&c, uid};
    }

    static QCoro::Task<cloud::MapValue> call(const Member &m, const QString &name, cloud::MapValue data)
    {
        return m.client->functions().callable(name).call(std::move(data));
    }

    static QCoro::Task<cloud::MapValue> create(const Member &m, const cloud::MapValue &offer) { return call(m, OfferPricingFunctions::kCreateOffer, createData(offer)); }

    static QCoro::Task<cloud::MapValue> reprice(const Member &m, const QString &id, const Offer::PricingUpdate &update)
    {
        cloud::MapValue data;
        data[QStringLiteral("offerId")] = id;
        data[QStringLiteral("pricing")] = cloud::Value(OfferPricingFunctions::encodePricing(update));
        return call(m, OfferPricingFunctions::kUpdateOfferPricing, std::move(data));
    }

    std::optional<cloud::DocumentSnapshot> stored(const QString &id)
    {
        const cloud::DocumentSnapshot doc = storetest::value(operatorStore().doc(offersPath() + QLatin1Char('/') + id).get());
        return doc.exists() ? std::optional<cloud::DocumentSnapshot>(doc) : std::nullopt;
    }

    static Offer::PricingUpdate pricingOf(const Offer &o)
    {
        Offer::PricingUpdate u;
        u.currency = o.currency;
        u.priceExclVat = o.priceExclVat;
        u.priceInclVat = o.priceInclVat;
        u.paymentType = o.paymentType;
        return u;
    }
};

// Two computers create an offer in the same millisecond, 300 times over: every offer is stored
// under a number of its own and none replaces another.
TEST_P(OfferPricingBackendTest, SimultaneousCreationsNeverShareANumberOrReplaceAnOffer)
{
    const cloud::MapValue managerFlags{{QStringLiteral("isManager"), true}};
    const Member first = member(QStringLiteral("first@a.test"), managerFlags);
    const Member second = member(QStringLiteral("second@a.test"), managerFlags);
    constexpr int kRounds = 300;
    const qint64 startMillis = QDateTime(QDate(2026, 3, 1), QTime(10, 0)).toMSecsSinceEpoch();

    // What each creation was answered with, and the customer it carried.
    std::map<QString, QString> customerOfStoredId;
    int answered = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Both computers took the same millisecond's number.
        const QString number = QString::number(startMillis + round, 16).toUpper();
        Offer a = tankOffer(number, first.uid, 100000);
        a.customerTitle = QStringLiteral("first %1").arg(round);
        Offer b = tankOffer(number, second.uid, 100000);
        b.customerTitle = QStringLiteral("second %1").arg(round);
        // Both calls are in flight before either is awaited.
        QCoro::Task<cloud::MapValue> fromFirst = create(first, a.toFirestore());
        QCoro::Task<cloud::MapValue> fromSecond = create(second, b.toFirestore());
        const cloud::MapValue answerA = storetest::value(std::move(fromFirst));
        const cloud::MapValue answerB = storetest::value(std::move(fromSecond));
        if (HasFailure())
            return;
        for (const auto &[answer, customer] : {std::pair(answerA, a.customerTitle), std::pair(answerB, b.customerTitle)}) {
            const QString id = answer.at(QStringLiteral("offerId")).toString();
            EXPECT_EQ(answer.at(QStringLiteral("offerNumber")).toString(), id);
            // The format stays: upper-case hexadecimal milliseconds.
            bool hex = false;
            id.toLongLong(&hex, 16);
            EXPECT_TRUE(hex && id == id.toUpper()) << id.toStdString();
            EXPECT_TRUE(customerOfStoredId.emplace(id, customer).second) << "answered twice: " << id.toStdString();
            ++answered;
        }
    }
    EXPECT_EQ(answered, 2 * kRounds);

    const cloud::QuerySnapshot all = storetest::value(operatorStore().collection(offersPath()).get());
    ASSERT_EQ(all.docs().size(), std::size_t(2 * kRounds));
    QSet<QString> ids;
    for (const cloud::DocumentSnapshot &doc : all.docs()) {
        ids.insert(doc.id());
        // None replaced: each stored offer is the one its answer named.
        ASSERT_TRUE(customerOfStoredId.count(doc.id())) << doc.id().toStdString();
        EXPECT_EQ(doc.get(QStringLiteral("customerTitle")).toString(), customerOfStoredId.at(doc.id()));
        EXPECT_EQ(doc.get(QStringLiteral("offerNumber")).toString(), doc.id());
    }
    EXPECT_EQ(ids.size(), 2 * kRounds);
}

// A member who may quote is held to the staff floor by the back end whatever its program sends;
// a manager is not; nobody writes a price or a new offer past the functions.
TEST_P(OfferPricingBackendTest, ACraftedClientCannotStoreAPriceTheFirmDoesNotAllow)
{
    const Member quoter = member(QStringLiteral("quoter@a.test"), {{QStringLiteral("createQuotes"), true}});
    const Member manager = member(QStringLiteral("manager@a.test"), {{QStringLiteral("isManager"), true}});
    const double floor = floorTl(tankOffer(QStringLiteral("X"), quoter.uid, 1));
    ASSERT_GT(floor, 1000);

    struct Row {
        const char *what;
        double unitTl;
        const char *code;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const Row refused[] = {
        {"99.99 % off", floor * 0.0001, "failed-precondition"},
        {"half a lira below the floor", floor - 0.5, "failed-precondition"},
        {"one kuruş", 0.01, "failed-precondition"},
        {"zero", 0, "invalid-argument"},
        {"negative", -floor, "invalid-argument"},
        {"not a number", nan, "invalid-argument"},
        {"infinite", infinity, "invalid-argument"},
    };
    int n = 0;
    for (const Row &row : refused) {
        const QString number = QStringLiteral("A%1").arg(++n);
        cloud::MapValue raw = tankOffer(number, quoter.uid, 1).toFirestore();
        raw[QStringLiteral("priceExclVat")] = row.unitTl;
        raw[QStringLiteral("priceInclVat")] = row.unitTl * 1.2;
        const QString code = storetest::failure(create(quoter, raw));
        // The wire may carry a non-number as no number at all; refused either way.
        if (std::isfinite(row.unitTl))
            EXPECT_EQ(code, QString::fromLatin1(row.code)) << row.what;
        else
            EXPECT_FALSE(code.isEmpty()) << row.what;
        EXPECT_FALSE(stored(number).has_value()) << row.what;
    }
    // Figures that do not belong together: VAT that is not the firm's, a negative discount, a
    // dollar offer without its rate.
    cloud::MapValue wrongVat = tankOffer(QStringLiteral("B1"), quoter.uid, floor * 2).toFirestore();
    wrongVat[QStringLiteral("priceInclVat")] = floor * 2;
    EXPECT_EQ(storetest::failure(create(quoter, wrongVat)), QStringLiteral("invalid-argument"));
    cloud::MapValue negativeDiscount = tankOffer(QStringLiteral("B2"), quoter.uid, floor * 2).toFirestore();
    negativeDiscount[QStringLiteral("discountPercent")] = -50.0;
    EXPECT_EQ(storetest::failure(create(quoter, negativeDiscount)), QStringLiteral("invalid-argument"));
    Offer noRate = tankOffer(QStringLiteral("B3"), quoter.uid, floor * 2);
    noRate.currency = QStringLiteral("USD");
    EXPECT_EQ(storetest::failure(create(quoter, noRate.toFirestore())), QStringLiteral("invalid-argument"));

    // At the floor the quote is stored; a dollar quote is judged at the firm's rate.
    storetest::value(create(quoter, tankOffer(QStringLiteral("C1"), quoter.uid, floor).toFirestore()));
    EXPECT_TRUE(stored(QStringLiteral("C1")).has_value());
    Offer dollars = tankOffer(QStringLiteral("C2"), quoter.uid, floor * 0.9 / 46.0, 2);
    dollars.currency = QStringLiteral("USD");
    dollars.exchangeRate = 460; // a rate made up to lift the price in lira
    EXPECT_EQ(storetest::failure(create(quoter, dollars.toFirestore())), QStringLiteral("failed-precondition"));

    // A manager's lower price is the firm's decision.
    storetest::value(create(manager, tankOffer(QStringLiteral("M1"), manager.uid, floor / 2).toFirestore()));
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("M1"))->get(QStringLiteral("priceExclVat")).toDouble(), floor / 2);

    // Repricing is held to the same floor.
    Offer lowered = tankOffer(QStringLiteral("C1"), quoter.uid, floor / 2);
    EXPECT_EQ(storetest::failure(reprice(quoter, QStringLiteral("C1"), pricingOf(lowered))), QStringLiteral("failed-precondition"));
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("C1"))->get(QStringLiteral("priceExclVat")).toDouble(), floor);

    // No price field and no new offer by a direct write, for managers too.
    const FirmStore quoterDb(quoter.client->documents(), kCompany);
    const FirmStore managerDb(manager.client->documents(), kCompany);
    const QString c1 = QStringLiteral("modular_tank/root/offers/C1");
    for (const char *field : {"priceExclVat", "priceInclVat", "discountPercent", "exchangeRate", "offerNumber"}) {
        const cloud::MapValue change{{QString::fromLatin1(field), cloud::Value(1.0)}};
        EXPECT_EQ(storetest::failure(quoterDb.doc(c1).update(change)), QStringLiteral("permission-denied")) << field;
        EXPECT_EQ(storetest::failure(managerDb.doc(c1).update(change)), QStringLiteral("permission-denied")) << field;
    }
    EXPECT_EQ(storetest::failure(quoterDb.doc(QStringLiteral("modular_tank/root/offers/D1"))
                                     .set(tankOffer(QStringLiteral("D1"), quoter.uid, floor * 2).toFirestore())),
              QStringLiteral("permission-denied"));
    EXPECT_EQ(storetest::failure(managerDb.doc(QStringLiteral("modular_tank/root/offers/C1"))
                                     .set(tankOffer(QStringLiteral("C1"), manager.uid, floor * 2).toFirestore())),
              QStringLiteral("permission-denied"));
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("C1"))->get(QStringLiteral("priceExclVat")).toDouble(), floor);

    // A manager answered the quoter's request with a price below the floor: the quoter may keep
    // that price (an edit of the terms), not go below it.
    storetest::value(reprice(manager, QStringLiteral("C1"), pricingOf(tankOffer(QStringLiteral("C1"), quoter.uid, floor * 0.7))));
    storetest::succeed(operatorStore().doc(requestsPath() + QStringLiteral("/r1"))
                           .set({{QStringLiteral("offerId"), QStringLiteral("C1")},
                                 {QStringLiteral("requestedByUserId"), quoter.uid},
                                 {QStringLiteral("assignedManagerUserId"), manager.uid},
                                 {QStringLiteral("status"), QStringLiteral("completed")},
                                 {QStringLiteral("completedByUserId"), manager.uid}}));
    Offer::PricingUpdate granted = pricingOf(tankOffer(QStringLiteral("C1"), quoter.uid, floor * 0.7));
    granted.paymentType = QStringLiteral("30 GÜN VADELİ ÇEK");
    const cloud::MapValue kept = storetest::value(reprice(quoter, QStringLiteral("C1"), granted));
    EXPECT_EQ(kept.at(QStringLiteral("offer")).toMap().at(QStringLiteral("paymentType")).toString(), QStringLiteral("30 GÜN VADELİ ÇEK"));
    EXPECT_EQ(storetest::failure(reprice(quoter, QStringLiteral("C1"), pricingOf(tankOffer(QStringLiteral("C1"), quoter.uid, floor * 0.6)))),
              QStringLiteral("failed-precondition"));
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("C1"))->get(QStringLiteral("priceExclVat")).toDouble(), floor * 0.7);
}

// A new offer never replaces a stored one, a manager's included; a request raised for it before
// it was stored follows it to its new number.
TEST_P(OfferPricingBackendTest, ATakenNumberGivesANewOfferAFreshNumberAndItsRequestFollows)
{
    const Member quoter = member(QStringLiteral("quoter@a.test"), {{QStringLiteral("createQuotes"), true}});
    const Member manager = member(QStringLiteral("manager@a.test"), {{QStringLiteral("isManager"), true}});
    const double floor = floorTl(tankOffer(QStringLiteral("X"), quoter.uid, 1));
    storetest::value(create(quoter, tankOffer(QStringLiteral("18CC251F400"), quoter.uid, floor).toFirestore()));

    Offer again = tankOffer(QStringLiteral("18CC251F400"), manager.uid, floor * 3);
    again.customerTitle = QStringLiteral("Other customer");
    const cloud::MapValue answer = storetest::value(create(manager, again.toFirestore()));
    const QString id = answer.at(QStringLiteral("offerId")).toString();
    EXPECT_NE(id, QStringLiteral("18CC251F400"));
    EXPECT_EQ(stored(QStringLiteral("18CC251F400"))->get(QStringLiteral("customerTitle")).toString(), QStringLiteral("Acme"));
    EXPECT_EQ(stored(id)->get(QStringLiteral("customerTitle")).toString(), QStringLiteral("Other customer"));

    storetest::succeed(operatorStore().doc(requestsPath() + QStringLiteral("/r2"))
                           .set({{QStringLiteral("offerId"), QStringLiteral("18CC251F400")},
                                 {QStringLiteral("requestedByUserId"), quoter.uid},
                                 {QStringLiteral("status"), QStringLiteral("pending")}}));
    cloud::MapValue data = createData(tankOffer(QStringLiteral("18CC251F400"), quoter.uid, floor).toFirestore());
    data[QStringLiteral("discountRequestId")] = QStringLiteral("r2");
    const QString renumbered = storetest::value(call(quoter, OfferPricingFunctions::kCreateOffer, data)).at(QStringLiteral("offerId")).toString();
    EXPECT_NE(renumbered, QStringLiteral("18CC251F400"));
    EXPECT_NE(renumbered, id);
    const cloud::DocumentSnapshot request = storetest::value(operatorStore().doc(requestsPath() + QStringLiteral("/r2")).get());
    EXPECT_EQ(request.get(QStringLiteral("offerId")).toString(), renumbered);
}

INSTANTIATE_TEST_SUITE_P(BothModes, OfferPricingBackendTest, ::testing::Values(BackendMode::Embedded, BackendMode::Server), modeName);
// Each computer a client of another server on one PostgreSQL database.
INSTANTIATE_TEST_SUITE_P(TwoServers, OfferPricingBackendTest, ::testing::Values(BackendMode::TwoServersOnPostgres), modeName);

} // namespace

namespace {

using testsupport::CuttingProxy;

// What the campaign's calls came to: answered, or the failure's code and message.
struct CallResult {
    bool done = false;
    std::optional<cloud::MapValue> answer;
    QString code;
    QString message;
};

QCoro::Task<void> collect(QCoro::Task<cloud::MapValue> call, std::shared_ptr<CallResult> into)
{
    try {
        into->answer = co_await std::move(call);
    } catch (const cloud::BackEndException &e) {
        into->code = e.code();
        into->message = e.message();
    }
    into->done = true;
}

// The firm's functions on a real korvaline-server (on SQLite, on PostgreSQL), with every computer
// reaching it through a line the test cuts.
class CutCallsTest : public OfferPricingBackendTest {
protected:
    void SetUp() override
    {
        OfferPricingBackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(server) << "cut lines need the server mode";
        proxy.emplace(quint16(server->port()));
        routeClientsThrough(proxy->port());
    }

    qint64 storedIn(const QString &collection)
    {
        return qint64(storetest::value(operatorStore().collection(collection).get()).docs().size());
    }
    static QString claimsPath() { return QStringLiteral("companies/%1/modular_tank/root/offer_number_claims").arg(kCompany); }

    std::optional<CuttingProxy> proxy;
};

// The line is cut before the server hears the call, or after it ran the call but before its
// answer arrives. Either way the computer sends the call again under its id on the next line and
// is answered; the offer is stored once, and a renumbering edit takes one new number.
TEST_P(CutCallsTest, ACallWhoseLineWasCutIsAnsweredOnceByItsRetry)
{
    const Member manager = member(QStringLiteral("manager@a.test"), {{QStringLiteral("isManager"), true}});
    int n = 0;
    for (const CuttingProxy::Cut cut : {CuttingProxy::Cut::OnServerReply, CuttingProxy::Cut::OnClientSend}) {
        SCOPED_TRACE(cut == CuttingProxy::Cut::OnServerReply ? "answer cut" : "request cut");
        const QString number = QStringLiteral("CUT%1").arg(++n);
        const qint64 offersBefore = storedIn(offersPath());
        proxy->arm(cut);
        const cloud::MapValue created = storetest::value(create(manager, tankOffer(number, manager.uid, 100000).toFirestore()));
        EXPECT_EQ(proxy->cuts(), 1);
        EXPECT_EQ(created.at(QStringLiteral("offerId")).toString(), number);
        EXPECT_EQ(storedIn(offersPath()), offersBefore + 1);

        const qint64 claimsBefore = storedIn(claimsPath());
        cloud::MapValue data;
        data[QStringLiteral("offerId")] = number;
        data[QStringLiteral("pricing")] = cloud::Value(OfferPricingFunctions::encodePricing(pricingOf(tankOffer(number, manager.uid, 90000))));
        data[QStringLiteral("renumber")] = true;
        proxy->arm(cut);
        const cloud::MapValue repriced = storetest::value(call(manager, OfferPricingFunctions::kUpdateOfferPricing, data));
        EXPECT_EQ(proxy->cuts(), 1);
        const QString renumbered = repriced.at(QStringLiteral("offer")).toMap().at(QStringLiteral("offerNumber")).toString();
        EXPECT_NE(renumbered, number);
        EXPECT_EQ(stored(number)->get(QStringLiteral("offerNumber")).toString(), renumbered);
        EXPECT_EQ(storedIn(claimsPath()), claimsBefore + 1);
    }
}

// Computers of firm A on a real korvaline-server, or each on one of two servers on one
// PostgreSQL database.
class OneCallTest : public OfferPricingBackendTest {
protected:
    qint64 storedIn(const QString &collection)
    {
        return qint64(storetest::value(operatorStore().collection(collection).get()).docs().size());
    }
};

// Two computers signed in as one member send one call (the same id) at once, each to its own
// server where there are two: it runs once, and both hear its answer.
TEST_P(OneCallTest, OneCallSentTwiceAtOnceRunsOnce)
{
    const Member first = member(QStringLiteral("manager@a.test"), {{QStringLiteral("isManager"), true}});
    Client &second = connect();
    storetest::value(second.auth().signInWithEmailAndPassword(QStringLiteral("manager@a.test"), QString::fromLatin1(kPassword)));
    for (int round = 0; round < 5; ++round) {
        const QString number = QStringLiteral("SAME%1").arg(round);
        const cloud::MapValue data = createData(tankOffer(number, first.uid, 100000).toFirestore());
        const QString callId = QStringLiteral("one-call-%1").arg(round);
        auto a = std::make_shared<CallResult>();
        auto b = std::make_shared<CallResult>();
        QCoro::Task<void> fromFirst = collect(first.client->functions().callable(OfferPricingFunctions::kCreateOffer).call(data, callId), a);
        QCoro::Task<void> fromSecond = collect(second.functions().callable(OfferPricingFunctions::kCreateOffer).call(data, callId), b);
        ASSERT_TRUE(testsupport::waitUntil([&] { return a->done && b->done; }));
        ASSERT_TRUE(a->answer && b->answer) << a->code.toStdString() << " " << b->code.toStdString();
        EXPECT_EQ(*a->answer, *b->answer);
        EXPECT_EQ(storedIn(offersPath()), round + 1);
    }
}

// How many rounds the campaign of cut calls makes; scripts/measure_commit_campaign.sh asks for
// the full one.
int campaignRounds()
{
    bool ok = false;
    const int rounds = qEnvironmentVariableIntValue("KORVALINE_CAMPAIGN_CALL_ROUNDS", &ok);
    return ok && rounds > 0 ? rounds : 12;
}

// Three computers create offers at once, round after round, while every other round a line is
// cut (before the server hears a call, or before its answer arrives) and, with
// KORVALINE_CAMPAIGN_POSTGRES_RESTARTS on PostgreSQL, the database is restarted now and then. No
// offer is stored twice, every offer a computer was told of is stored, and nobody is told
// "permission-denied".
TEST_P(CutCallsTest, CutCallsStoreEveryOfferOnceAndRefuseNobody)
{
    const int rounds = campaignRounds();
    const int restartEvery = onPostgres() ? qEnvironmentVariableIntValue("KORVALINE_CAMPAIGN_POSTGRES_RESTARTS") : 0;
    std::vector<Member> writers;
    for (int w = 0; w < 3; ++w)
        writers.push_back(member(QStringLiteral("writer%1@a.test").arg(w), {{QStringLiteral("isManager"), true}}));
    std::map<QString, std::shared_ptr<CallResult>> results;
    int cuts = 0;
    int restarts = 0;
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 1)
            proxy->arm(round % 4 == 1 ? CuttingProxy::Cut::OnServerReply : CuttingProxy::Cut::OnClientSend);
        std::vector<QCoro::Task<void>> calls;
        for (size_t w = 0; w < writers.size(); ++w) {
            const QString marker = QStringLiteral("w%1-%2").arg(w).arg(round);
            Offer offer = tankOffer(QStringLiteral("C%1").arg(round * 10 + int(w) + 0x10000, 0, 16).toUpper(), writers[w].uid, 100000);
            offer.customerTitle = marker;
            auto result = std::make_shared<CallResult>();
            results[marker] = result;
            calls.push_back(collect(create(writers[w], offer.toFirestore()), result));
        }
        if (restartEvery > 0 && round % restartEvery == restartEvery - 1) {
            testsupport::PostgresCluster::shared().crash();
            testsupport::PostgresCluster::shared().start();
            ++restarts;
        }
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return std::all_of(results.begin(), results.end(), [](const auto &entry) { return entry.second->done; });
        }));
        cuts += proxy->cuts();
        proxy->arm(CuttingProxy::Cut::Never);
    }

    std::map<QString, int> storedPerMarker;
    const cloud::QuerySnapshot offers = storetest::value(operatorStore().collection(offersPath()).get());
    for (const cloud::DocumentSnapshot &doc : offers.docs())
        ++storedPerMarker[doc.get(QStringLiteral("customerTitle")).toString()];
    int acknowledged = 0, acknowledgedLost = 0, storedTwice = 0, permissionDenied = 0, unconfirmed = 0, otherFailures = 0;
    std::set<QString> failuresSeen;
    for (const auto &[marker, result] : results) {
        const int stored = storedPerMarker.count(marker) ? storedPerMarker.at(marker) : 0;
        storedTwice += stored > 1 ? 1 : 0;
        if (result->answer) {
            ++acknowledged;
            if (stored == 0) {
                ++acknowledgedLost;
                const QString id = result->answer->at(QStringLiteral("offerId")).toString();
                const std::optional<cloud::DocumentSnapshot> there = this->stored(id);
                std::printf("campaign-calls: acknowledged and not stored: %s as %s, which holds %s\n", qPrintable(marker), qPrintable(id),
                            there ? qPrintable(there->get(QStringLiteral("customerTitle")).toString()) : "nothing");
            }
            continue;
        }
        failuresSeen.insert(result->code + QStringLiteral(": ") + result->message);
        if (result->code == QLatin1String(cloud::codes::kPermissionDenied))
            ++permissionDenied;
        else if (cloud::isOutcomeUnknown(result->code, result->message))
            ++unconfirmed;
        else
            ++otherFailures;
    }
    std::printf("campaign-calls: mode=%s calls=%zu cuts=%d postgres-restarts=%d acknowledged=%d stored=%zu stored-twice=%d "
                "acknowledged-lost=%d permission-denied=%d may-not-have-been-saved=%d other-failures=%d\n",
                modeText(GetParam()), results.size(), cuts, restarts, acknowledged, storedPerMarker.size(), storedTwice, acknowledgedLost,
                permissionDenied, unconfirmed, otherFailures);
    for (const QString &failure : failuresSeen)
        std::printf("campaign-calls: failure seen: %s\n", qPrintable(failure));
    std::fflush(stdout);
    EXPECT_GE(cuts, rounds / 2);
    EXPECT_EQ(storedTwice, 0);
    EXPECT_EQ(acknowledgedLost, 0);
    EXPECT_EQ(permissionDenied, 0);
    // With the server and its database there all along, every call is answered.
    if (restarts == 0) {
        EXPECT_EQ(acknowledged, int(results.size()));
    }
}

INSTANTIATE_TEST_SUITE_P(OnAServer, CutCallsTest, ::testing::Values(BackendMode::Server, BackendMode::ServerOnPostgres), modeName);
INSTANTIATE_TEST_SUITE_P(OnServers, OneCallTest,
                         ::testing::Values(BackendMode::Server, BackendMode::ServerOnPostgres, BackendMode::TwoServersOnPostgres), modeName);

} // namespace
