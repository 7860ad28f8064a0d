// The offers tab over one firm of 10,000 offers (KORVALINE_BENCH_OFFERS=100000 or 1000000 for a
// larger firm; offers beyond 10,000 are written into the store's tables directly, with every row
// the application's index plan gives them, which still takes minutes). The tab's data path as the
// offers repository runs it (FirestoreOfferRepository::listQuery and listSetup: one query of the
// collection in the list's order, read a page at a time by core::PagedLiveList, each page a live
// query through the document store's API with the signed-in member's access rules, every
// document decoded into an Offer), for a member who sees every offer and for one who sees only
// its own and granted ones (the rules' view of the whole collection):
//
//   BM_OffersTab_FirstPage   the list made and started until its first page of 50 is in hand
//   BM_OffersTab_NextPage    the first page in hand (not timed), then the second page asked for
//   BM_OffersTab_SearchOne   a search that one offer of the firm matches, from the list made
//                            until that offer is in hand
//   BM_OffersTab_Count       the count badge: the back end's count of the member's whole list
//   BM_OffersTab_Memory      the process's memory once the tab has shown its first two pages,
//                            counted and searched (a figure, not a time; compare runs of each
//                            size in fresh processes, see KORVALINE_BENCH_DIR)
//   BM_ChangeDeliveredToTheLoadedPage  one offer of the first page rewritten, from the commit
//                            until the tab's list holds the change
//
// The anchor is the same firm in a plain SQLite table: one row per offer with its list order key,
// creator and JSON body, indexed by the key and by (creator, key), the grants in a table indexed
// by (user, key), and an FTS5 trigram table of the same folded search texts; WAL with full
// synchronisation. The same page read by its index (the next page from the last key on), each
// body decoded with Offer::fromJson; a member's page the newest 50 of its own rows and of its
// grants; the search a trigram match of the same needle; the count a count of the rows. Before
// timing, each benchmark checks that the anchor lists the same offers in the same order and fails
// if not; then ours and the anchor run in turn, so both meet the same load, and "vs_anchor" is
// ours over the anchor.
//
// KORVALINE_BENCH_DIR=<folder> keeps the built store and anchor there and opens them again in a
// later run of the same size, so the memory benchmark can run in a fresh process:
//   KORVALINE_BENCH_DIR=/tmp/ob KORVALINE_BENCH_OFFERS=1000000 build/bench/offers_list_bench --benchmark_filter=none
//   KORVALINE_BENCH_DIR=/tmp/ob KORVALINE_BENCH_OFFERS=1000000 build/bench/offers_list_bench --benchmark_filter=Memory
#include "bench/support/await_task.h"
#include "bench/support/tab_bench.h"
#include "cloud/back_end_exception.h"
#include "cloud/documents/document_snapshot.h"
#include "cloud/documents/document_store.h"
#include "cloud/documents/index_plan.h"
#include "cloud/documents/sqlite_document_engine.h"
#include "cloud/documents/value_codec.h"
#include "cloud/documents/write_batch.h"
#include "features/offers/domain/offer.h"
#include "features/offers/repositories/firestore_offer_repository.h"
#include "features/offers/domain/offer_list_keys.h"
#include "tests/support/registered_back_end.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

using namespace cloud;
using bench::await;
using features::offers::FirestoreOfferRepository;
using features::offers::Offer;
using features::offers::OfferListKeys;
using features::offers::OfferListQuery;

namespace {

constexpr int kPage = 50;
constexpr int kUsers = 25;
// Committed through the API; a larger firm's further offers go into the tables directly.
constexpr int kThroughApi = 10000;
const QString kCompany = QStringLiteral("c1");
const QString kOffersPath = QStringLiteral("companies/c1/modular_tank/root/offers");
// The one offer the search finds, and what is typed to find it.
const QString kFoundCustomer = QStringLiteral("Zeynep Akgül Tesisat");
const QString kSearch = QStringLiteral("AKGÜL");

int offerCount()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("KORVALINE_BENCH_OFFERS", &ok);
    return ok && n >= 1000 ? n : 10000;
}

QString userId(int i)
{
    return QStringLiteral("user-%1").arg(i % kUsers);
}

// Each offer is made by one of 25 members and granted to two others, so a regular member sees
// about 3 in 25 of them, spread over the whole list. An offer in the middle, made by the clerk
// user-3, has the one customer the search finds.
Offer offer(int i, int total)
{
    Offer o;
    o.id = QStringLiteral("offer-%1").arg(i, 7, 10, QLatin1Char('0'));
    o.offerNumber = QString::number(0x18C0000000LL + i, 16).toUpper();
    o.customerTitle = i == total / 2 / kUsers * kUsers + 3 ? kFoundCustomer : QStringLiteral("Customer %1").arg(i);
    o.city = QStringLiteral("Izmir");
    o.contactName = QStringLiteral("Contact %1").arg(i);
    o.contactPhone = QStringLiteral("+90555000%1").arg(i % 10000, 4, 10, QLatin1Char('0'));
    o.currency = QStringLiteral("TL");
    o.priceExclVat = 100000 + i;
    o.priceInclVat = (100000 + i) * 1.2;
    o.date = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000LL + qint64(i) * 60'000, Qt::UTC);
    o.aFull = 2 + i % 5;
    o.bFull = 2 + i % 3;
    o.hFull = 2;
    o.hHalf = i % 2;
    o.volume = 20.5;
    o.material = QStringLiteral("Galvaniz");
    o.createdByUserId = userId(i);
    o.visibleToUserIds = {userId(i + 1), userId(i + 7)};
    o.specialNotes = QStringLiteral("Delivery to site");
    return o;
}

using bench::check;

// One firm, made once per size (or opened again from KORVALINE_BENCH_DIR), through the store and
// as the plain anchor: member user-0 sees everything (a manager), user-3 is a clerk without rights.
struct Store {
    Store()
        : offers(offerCount())
        , files(QStringLiteral("offers"), offers, QStringLiteral("offers.db"), testsupport::registeredAccessRules(), [this](const QString &path, const QString &anchorPath) {
            build(path);
            buildAnchor(anchorPath);
        })
    {
    }

    void build(const QString &path)
    {
        DocumentStore admin = DocumentStore::openUnchecked(path);
        bench::seedMembers(admin, kCompany, kUsers, userId);
        const CollectionReference collection = admin.collection(kOffersPath);
        const int throughApi = std::min(offers, kThroughApi);
        for (int start = 0; start < throughApi; start += 500) {
            WriteBatch batch = admin.batch();
            for (int i = start; i < std::min(throughApi, start + 500); ++i)
                batch.set(collection.doc(offer(i, offers).id), offer(i, offers).toFirestore());
            await(batch.commit());
        }
        if (offers > throughApi) {
            bench::bulkLoad(path, kOffersPath, throughApi, offers, [this](int i) {
                const Offer o = offer(i, offers);
                return std::make_pair(o.id, o.toFirestore());
            });
        }
        bench::checkpoint(path);
    }

    void buildAnchor(const QString &file);

    int offers;
    bench::FirmFiles files;
};

} // namespace

namespace {

// The plain table, as durable as the store: WAL with full synchronisation.
void Store::buildAnchor(const QString &file)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open(QFile::encodeName(file).constData(), &db), db);
    check(sqlite3_exec(db,
                       "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                       "CREATE TABLE offers(id TEXT PRIMARY KEY, list_key TEXT NOT NULL, creator TEXT NOT NULL, body TEXT NOT NULL);"
                       "CREATE TABLE grants(offer_id TEXT NOT NULL, user TEXT NOT NULL, list_key TEXT NOT NULL);"
                       "CREATE VIRTUAL TABLE offer_text USING fts5(body, tokenize='trigram case_sensitive 1');"
                       "BEGIN;",
                       nullptr, nullptr, nullptr),
          db);
    {
        bench::Statement insert(db, "INSERT INTO offers VALUES (?1, ?2, ?3, ?4)");
        bench::Statement grant(db, "INSERT INTO grants VALUES (?1, ?2, ?3)");
        bench::Statement text(db, "INSERT INTO offer_text(rowid, body) VALUES (?1, ?2)");
        for (int i = 0; i < offers; ++i) {
            const Offer o = offer(i, offers);
            const MapValue fields = o.toFirestore();
            const QByteArray key = OfferListKeys::listOrder(fields)->toString().toUtf8();
            const QByteArray id = o.id.toUtf8();
            insert.bind(1, id).bind(2, key).bind(3, o.createdByUserId->toUtf8()).bind(4, QJsonDocument(o.toJson()).toJson(QJsonDocument::Compact)).run();
            text.bind(1, sqlite3_last_insert_rowid(db)).bind(2, IndexPlan::textBody(*OfferListKeys::searchTexts(fields))->toUtf8()).run();
            for (const QString &user : o.visibleToUserIds)
                grant.bind(1, id).bind(2, user.toUtf8()).bind(3, key).run();
        }
    }
    check(sqlite3_exec(db,
                       "COMMIT; CREATE INDEX offers_by_key ON offers(list_key); CREATE INDEX offers_by_creator ON offers(creator, list_key);"
                       "CREATE INDEX grants_by_user ON grants(user, list_key); ANALYZE;",
                       nullptr, nullptr, nullptr),
          db);
    sqlite3_close(db);
}

Store &store()
{
    static Store s;
    return s;
}

using bench::Viewer;

// The manager sees every offer, the clerk its own and granted ones.
Viewer viewerOf(const benchmark::State &state)
{
    return state.range(0) == 0 ? Viewer{userId(0), false} : Viewer{userId(3), true};
}

QList<features::auth::AppUser> firmUsers()
{
    QList<features::auth::AppUser> users;
    for (int u = 0; u < kUsers; ++u)
        users.append(Viewer{userId(u), u != 0}.user());
    return users;
}

OfferListQuery wholeList()
{
    OfferListQuery query;
    query.now = QDateTime::currentDateTime();
    return query;
}

OfferListQuery searchList()
{
    OfferListQuery query = wholeList();
    query.search = kSearch;
    query.includePreparedBy = true;
    query.users = firmUsers();
    return query;
}

// The tab's list of `query` for `viewer`, as the offers repository makes it.
std::unique_ptr<bench::TabPages<Offer>> tab(const Viewer &viewer, const OfferListQuery &query)
{
    const DocumentStore db = store().files.as(viewer.uid);
    return std::make_unique<bench::TabPages<Offer>>(FirestoreOfferRepository::listSetup(viewer.user(), {}, {}),
                                                    FirestoreOfferRepository::listQuery(db.collection(kOffersPath), query));
}

QList<Offer> decodeRows(bench::Statement &st)
{
    QList<Offer> page;
    page.reserve(kPage);
    while (st.step())
        page.append(Offer::fromJson(QJsonDocument::fromJson(st.text(0)).object()));
    st.reset();
    return page;
}

// The anchor's pages: by the key's index (the next page from a key on), a member's the newest of
// its own rows and of its grants.
struct AnchorPages {
    bench::Statement first;
    bench::Statement next;
    std::optional<QString> member;

    explicit AnchorPages(const std::optional<QString> &member_)
        : first(store().files.anchor,
                member_ ? "SELECT o.body FROM ("
                          " SELECT r FROM (SELECT rowid AS r FROM offers WHERE creator = ?1 ORDER BY list_key DESC LIMIT 50)"
                          " UNION SELECT r FROM (SELECT o2.rowid AS r FROM grants g CROSS JOIN offers o2 ON o2.id = g.offer_id"
                          " WHERE g.user = ?1 ORDER BY g.list_key DESC LIMIT 50)) p CROSS JOIN offers o ON o.rowid = p.r"
                          " ORDER BY o.list_key DESC LIMIT 50"
                        : "SELECT body FROM offers ORDER BY list_key DESC LIMIT 50")
        , next(store().files.anchor,
               member_ ? "SELECT o.body FROM ("
                         " SELECT r FROM (SELECT rowid AS r FROM offers WHERE creator = ?1 AND list_key < ?2 ORDER BY list_key DESC LIMIT 50)"
                         " UNION SELECT r FROM (SELECT o2.rowid AS r FROM grants g CROSS JOIN offers o2 ON o2.id = g.offer_id"
                         " WHERE g.user = ?1 AND g.list_key < ?2 ORDER BY g.list_key DESC LIMIT 50)) p CROSS JOIN offers o ON o.rowid = p.r"
                         " ORDER BY o.list_key DESC LIMIT 50"
                       : "SELECT body FROM offers WHERE list_key < ?2 ORDER BY list_key DESC LIMIT 50")
        , member(member_)
    {
    }

    QList<Offer> firstPage()
    {
        if (member)
            first.bind(1, member->toUtf8());
        return decodeRows(first);
    }
    QList<Offer> nextPage(const Offer &last)
    {
        if (member)
            next.bind(1, member->toUtf8());
        next.bind(2, OfferListKeys::listOrder(last.toFirestore())->toString().toUtf8());
        return decodeRows(next);
    }
};

void BM_OffersTab_FirstPage(benchmark::State &state)
{
    const Viewer viewer = viewerOf(state);
    AnchorPages anchor(viewer.memberId());
    bench::listsInTurn<Offer>(state, [&] { return tab(viewer, wholeList())->first(); }, [&] { return anchor.firstPage(); }, kPage, "offers",
                              store().offers);
}
BENCHMARK(BM_OffersTab_FirstPage)->ArgName("member")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseManualTime();

void BM_OffersTab_NextPage(benchmark::State &state)
{
    const Viewer viewer = viewerOf(state);
    AnchorPages anchor(viewer.memberId());
    const QList<Offer> anchorFirst = anchor.firstPage();
    {
        auto list = tab(viewer, wholeList());
        list->first();
        const QList<Offer> ours = list->next().mid(kPage);
        if (!bench::sameAs(state, ours, anchor.nextPage(anchorFirst.last()), kPage))
            return;
    }
    bench::Pairs pairs;
    for (auto _ : state) {
        auto list = tab(viewer, wholeList());
        list->first();
        QList<Offer> ours;
        QList<Offer> theirs;
        state.SetIterationTime(pairs.run([&] { ours = list->next(); }, [&] { theirs = anchor.nextPage(anchorFirst.last()); }));
        benchmark::DoNotOptimize(ours);
        benchmark::DoNotOptimize(theirs);
    }
    bench::reportPairs(state, pairs, "offers", store().offers);
}
BENCHMARK(BM_OffersTab_NextPage)->ArgName("member")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseManualTime();

// The search finds the one offer whoever looks: the manager and the clerk (who made it) both see
// it.
void BM_OffersTab_SearchOne(benchmark::State &state)
{
    const Viewer viewer = viewerOf(state);
    bench::searchOneInTurn<Offer>(state, store().files.anchor, QStringLiteral("offer"), viewer, decodeRows,
                                  [&] { return tab(viewer, searchList())->first(); }, "offers", store().offers);
}
BENCHMARK(BM_OffersTab_SearchOne)->ArgName("member")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_OffersTab_Count(benchmark::State &state)
{
    const Viewer viewer = viewerOf(state);
    bench::Statement anchor(store().files.anchor, viewer.member ? "SELECT count(*) FROM (SELECT rowid FROM offers WHERE creator = ?1"
                                                            " UNION SELECT o.rowid FROM grants g CROSS JOIN offers o ON o.id = g.offer_id WHERE g.user = ?1)"
                                                          : "SELECT count(*) FROM offers");
    const DocumentStore db = store().files.as(viewer.uid);
    bench::countsInTurn(state, FirestoreOfferRepository::listQuery(db.collection(kOffersPath), wholeList()), anchor, viewer.memberId(), "offers",
                        store().offers);
}
BENCHMARK(BM_OffersTab_Count)->ArgName("member")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime();

// Run it in a fresh process on a store built before (KORVALINE_BENCH_DIR), so nothing of the
// build is counted: the memory before the tab (the store opened), and once the tab has shown two
// pages, counted and searched, for the manager and the clerk.
void BM_OffersTab_Memory(benchmark::State &state)
{
    for (auto _ : state) {
        const bench::ProcessMemory before = bench::ProcessMemory::now();
        std::vector<std::unique_ptr<bench::TabPages<Offer>>> shown;
        for (const Viewer &viewer : {Viewer{userId(0), false}, Viewer{userId(3), true}}) {
            shown.push_back(tab(viewer, wholeList()));
            shown.back()->first();
            shown.back()->next();
            const DocumentStore db = store().files.as(viewer.uid);
            benchmark::DoNotOptimize(await(FirestoreOfferRepository::listQuery(db.collection(kOffersPath), wholeList()).count()));
            shown.push_back(tab(viewer, searchList()));
            shown.back()->first();
        }
        const bench::ProcessMemory after = bench::ProcessMemory::now();
        bench::reportMemory(state, before, after, "offers", store().offers);
    }
}
BENCHMARK(BM_OffersTab_Memory)->Iterations(1)->Unit(benchmark::kMillisecond);

// The anchor of a change: the row updated durably, read back and decoded.
struct AnchorChange {
    bench::Statement update{store().files.anchor, "UPDATE offers SET body = ?2 WHERE id = ?1"};
    bench::Statement read{store().files.anchor, "SELECT body FROM offers WHERE id = ?1"};

    Offer run(const Offer &changed)
    {
        const QByteArray id = changed.id.toUtf8();
        update.bind(1, id).bind(2, QJsonDocument(changed.toJson()).toJson(QJsonDocument::Compact)).run();
        read.bind(1, id);
        Offer back;
        if (read.step())
            back = Offer::fromJson(QJsonDocument::fromJson(read.text(0)).object());
        read.reset();
        return back;
    }
};

void BM_ChangeDeliveredToTheLoadedPage(benchmark::State &state)
{
    const Viewer manager{userId(0), false};
    auto list = tab(manager, wholeList());
    list->first();
    Offer changed = list->list().at(10);
    const DocumentStore db = store().files.as(manager.uid);
    const DocumentReference doc = db.collection(kOffersPath).doc(changed.id);
    const auto holds = [&](const QString &title) {
        return std::any_of(list->list().begin(), list->list().end(), [&](const Offer &o) { return o.id == changed.id && o.customerTitle == title; });
    };
    AnchorChange anchor;
    bench::Pairs pairs;
    qint64 changes = 0;
    for (auto _ : state) {
        changed.customerTitle = QStringLiteral("Customer renamed %1").arg(changes++);
        Offer back;
        state.SetIterationTime(pairs.run(
            [&] {
                await(doc.set(changed.toFirestore()));
                bench::pumpUntil([&] { return holds(changed.customerTitle); });
            },
            [&] { back = anchor.run(changed); }));
        if (back.customerTitle != changed.customerTitle)
            state.SkipWithError("the anchor did not read the change back");
    }
    bench::reportPairs(state, pairs, "offers", store().offers);
}
BENCHMARK(BM_ChangeDeliveredToTheLoadedPage)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    store();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
