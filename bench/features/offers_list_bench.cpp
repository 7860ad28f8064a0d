// The first page of the offers list over 10,000 offers of one firm (KORVALINE_BENCH_OFFERS=1000000
// for a million; its offers beyond 10,000 are written into the store's tables directly, and building
// both stores still takes minutes): newest 50 by date, read through the document
// store's API with the access rules of the signed-in member and decoded into offers, for a member
// who sees every offer and for one who sees only its own and granted ones (the rules' view of the
// whole collection), as the list's first screen reads it.
//
// The anchor is the same firm in a plain SQLite table, one row per offer with its date, creator
// and JSON body, indexed by date and by (creator, date), the grants in a table indexed by (user,
// date): the same page read and decoded from JSON. Before timing, every benchmark checks that its
// anchor gives the same offers in the same order, and fails if not; then ours and the anchor run
// in turn, so both meet the same load, and "vs_anchor" is ours over it.
//
// A change to one offer while the whole list of 10,000 listens: from the commit until the list
// the screens get holds the changed offer, beside a durable update of the plain table and the
// changed row read back and decoded; then the same commits with nobody listening, so
// "delivery_ms" is what the listening list adds to a commit.
#include "bench/support/await_task.h"
#include "cloud/caller_identity.h"
#include "cloud/back_end_exception.h"
#include "cloud/documents/document_snapshot.h"
#include "cloud/documents/document_store.h"
#include "cloud/documents/index_plan.h"
#include "cloud/documents/sqlite_document_engine.h"
#include "cloud/documents/value_codec.h"
#include "cloud/documents/listener_registration.h"
#include "cloud/documents/query_snapshot.h"
#include "cloud/documents/timestamp.h"
#include "cloud/documents/write_batch.h"
#include "core/firebase/live_list.h"
#include "features/offers/models/offer.h"
#include "features/offers/utils/offer_list_comparison.h"
#include "features/offers/utils/offer_sort.h"
#include "tests/support/registered_back_end.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>
#include <memory>
#include <optional>
#include <stdexcept>
#include <tuple>

using namespace cloud;
using bench::await;
using features::offers::Offer;

namespace {

constexpr int kPage = 50;
constexpr int kUsers = 25;
// The listening list is measured at this size; a larger firm would hold every offer in memory.
constexpr int kListenedOffers = 10000;
const QString kCompany = QStringLiteral("c1");
const QString kOffersPath = QStringLiteral("companies/c1/modular_tank/root/offers");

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
// about 3 in 25 of them, spread over the whole date range.
Offer offer(int i)
{
    Offer o;
    o.id = QStringLiteral("offer-%1").arg(i, 7, 10, QLatin1Char('0'));
    o.offerNumber = QString::number(0x18C0000000LL + i, 16).toUpper();
    o.customerTitle = QStringLiteral("Customer %1").arg(i);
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

QStringList idsOf(const QList<Offer> &offers)
{
    QStringList ids;
    for (const Offer &o : offers)
        ids.append(o.id);
    return ids;
}

class FixedCaller : public IdentitySource {
public:
    explicit FixedCaller(QString uid) : uid_(std::move(uid)) {}
    std::optional<CallerIdentity> currentCaller() const override { return CallerIdentity{uid_, uid_ + QStringLiteral("@c1.test"), true, 0}; }

private:
    QString uid_;
};

void check(int rc, sqlite3 *db, int expected = SQLITE_OK)
{
    if (rc != expected)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// One firm, made once for the whole run, through the store and as the plain anchor: member
// user-0 sees everything (a manager), user-3 is a clerk without rights.
struct Store {
    Store()
        : offers(offerCount())
        , path(dir.filePath(QStringLiteral("offers.db")))
    {
        DocumentStore admin = DocumentStore::openUnchecked(path);
        for (int u = 0; u < kUsers; ++u) {
            const QString uid = userId(u);
            const QString email = uid + QStringLiteral("@c1.test");
            MapValue global;
            global[QStringLiteral("companyId")] = kCompany;
            global[QStringLiteral("email")] = email;
            global[QStringLiteral("productId")] = QStringLiteral("modular_tank");
            global[QStringLiteral("isActive")] = true;
            await(admin.doc(QStringLiteral("global_users/") + uid).set(global));
            MapValue user;
            user[QStringLiteral("id")] = uid;
            user[QStringLiteral("name")] = uid;
            user[QStringLiteral("email")] = email;
            user[QStringLiteral("isManager")] = u == 0;
            await(admin.doc(QStringLiteral("companies/c1/users/") + uid).set(user));
        }
        const CollectionReference collection = admin.collection(kOffersPath);
        const int throughApi = std::min(offers, kListenedOffers);
        for (int start = 0; start < throughApi; start += 500) {
            WriteBatch batch = admin.batch();
            for (int i = start; i < std::min(throughApi, start + 500); ++i)
                batch.set(collection.doc(offer(i).id), offer(i).toFirestore());
            await(batch.commit());
        }
        if (offers > throughApi)
            bulkLoad(throughApi);
        buildAnchor();
    }
    ~Store() { sqlite3_close(anchor); }

    // Beyond 10,000 the offers go into the store's own tables directly, with the rows the
    // application's index plan gives them: committing a million through the API takes most of an
    // hour on this machine.
    void bulkLoad(int from)
    {
        const IndexPlan plan = IndexPlan::application();
        const IndexPlan::Collection *entry = plan.find(QStringLiteral("offers"));
        sqlite3 *raw = nullptr;
        check(sqlite3_open(path.toUtf8().constData(), &raw), raw);
        sqlite3_busy_timeout(raw, 60000);
        check(sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), raw);
        sqlite3_stmt *stmt = nullptr;
        check(sqlite3_prepare_v2(raw, "SELECT id FROM collections WHERE path = ?1", -1, &stmt, nullptr), raw);
        const QByteArray collectionPath = kOffersPath.toUtf8();
        sqlite3_bind_text(stmt, 1, collectionPath.constData(), int(collectionPath.size()), SQLITE_TRANSIENT);
        check(sqlite3_step(stmt), raw, SQLITE_ROW);
        const qint64 coll = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
        sqlite3_stmt *doc = nullptr;
        check(sqlite3_prepare_v2(raw, "INSERT INTO documents(coll, doc_id, fields, create_time, update_time, version, created_by)"
                                      " VALUES (?1, ?2, ?3, ?4, ?4, 1, '')", -1, &doc, nullptr), raw);
        sqlite3_stmt *keys = nullptr;
        check(sqlite3_prepare_v2(raw, "INSERT INTO doc_keys(doc, keys) VALUES (?1, ?2)", -1, &keys, nullptr), raw);
        sqlite3_stmt *row = nullptr;
        check(sqlite3_prepare_v2(raw, "INSERT OR IGNORE INTO field_index(coll, field, kind, value, doc) VALUES (?1, ?2, ?3, ?4, ?5)", -1, &row, nullptr), raw);
        struct Pending {
            QByteArray field;
            int kind;
            QByteArray key;
            qint64 doc;
            bool operator<(const Pending &o) const { return std::tie(field, kind, key, doc) < std::tie(o.field, o.kind, o.key, o.doc); }
        };
        const qint64 created = 1'700'000'000'000'000LL;
        constexpr int kChunk = 100000;
        for (int start = from; start < offers; start += kChunk) {
            std::vector<Pending> pending;
            for (int i = start; i < std::min(offers, start + kChunk); ++i) {
                const Offer o = offer(i);
                const MapValue fields = o.toFirestore();
                const QByteArray id = o.id.toUtf8();
                const QByteArray blob = ValueCodec::encodeFields(fields);
                sqlite3_bind_int64(doc, 1, coll);
                sqlite3_bind_text(doc, 2, id.constData(), int(id.size()), SQLITE_TRANSIENT);
                sqlite3_bind_blob(doc, 3, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int64(doc, 4, created);
                check(sqlite3_step(doc), raw, SQLITE_DONE);
                sqlite3_reset(doc);
                const qint64 rowId = sqlite3_last_insert_rowid(raw);
                const QByteArray packed = SqliteDocumentEngine::packIndexRows(fields, entry);
                sqlite3_bind_int64(keys, 1, rowId);
                sqlite3_bind_blob(keys, 2, packed.constData(), int(packed.size()), SQLITE_TRANSIENT);
                check(sqlite3_step(keys), raw, SQLITE_DONE);
                sqlite3_reset(keys);
                for (const SqliteDocumentEngine::IndexRow &r : SqliteDocumentEngine::indexRows(fields, entry))
                    pending.push_back({r.field.toUtf8(), r.kind, r.key, rowId});
            }
            std::sort(pending.begin(), pending.end());
            for (const Pending &p : pending) {
                sqlite3_bind_int64(row, 1, coll);
                sqlite3_bind_text(row, 2, p.field.constData(), int(p.field.size()), SQLITE_STATIC);
                sqlite3_bind_int64(row, 3, p.kind);
                sqlite3_bind_blob(row, 4, p.key.constData(), int(p.key.size()), SQLITE_STATIC);
                sqlite3_bind_int64(row, 5, p.doc);
                check(sqlite3_step(row), raw, SQLITE_DONE);
                sqlite3_reset(row);
            }
        }
        sqlite3_finalize(doc);
        sqlite3_finalize(keys);
        sqlite3_finalize(row);
        check(sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr), raw);
        sqlite3_close(raw);
    }

    // The plain table, as durable as the store: WAL with full synchronisation.
    void buildAnchor()
    {
        const QByteArray file = dir.filePath(QStringLiteral("anchor.db")).toUtf8();
        check(sqlite3_open(file.constData(), &anchor), anchor);
        check(sqlite3_exec(anchor,
                           "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                           "CREATE TABLE offers(id TEXT PRIMARY KEY, date INTEGER NOT NULL, creator TEXT NOT NULL, body TEXT NOT NULL);"
                           "CREATE TABLE grants(offer_id TEXT NOT NULL, user TEXT NOT NULL, date INTEGER NOT NULL);"
                           "BEGIN;",
                           nullptr, nullptr, nullptr),
              anchor);
        sqlite3_stmt *insert = nullptr;
        sqlite3_stmt *grant = nullptr;
        check(sqlite3_prepare_v2(anchor, "INSERT INTO offers VALUES (?1, ?2, ?3, ?4)", -1, &insert, nullptr), anchor);
        check(sqlite3_prepare_v2(anchor, "INSERT INTO grants VALUES (?1, ?2, ?3)", -1, &grant, nullptr), anchor);
        for (int i = 0; i < offers; ++i) {
            const Offer o = offer(i);
            const QByteArray id = o.id.toUtf8();
            const QByteArray creator = o.createdByUserId->toUtf8();
            const QByteArray body = QJsonDocument(o.toJson()).toJson(QJsonDocument::Compact);
            sqlite3_bind_text(insert, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert, 2, o.date.toMSecsSinceEpoch());
            sqlite3_bind_text(insert, 3, creator.constData(), int(creator.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 4, body.constData(), int(body.size()), SQLITE_TRANSIENT);
            check(sqlite3_step(insert), anchor, SQLITE_DONE);
            sqlite3_reset(insert);
            for (const QString &user : o.visibleToUserIds) {
                const QByteArray u = user.toUtf8();
                sqlite3_bind_text(grant, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(grant, 2, u.constData(), int(u.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int64(grant, 3, o.date.toMSecsSinceEpoch());
                check(sqlite3_step(grant), anchor, SQLITE_DONE);
                sqlite3_reset(grant);
            }
        }
        sqlite3_finalize(insert);
        sqlite3_finalize(grant);
        check(sqlite3_exec(anchor,
                           "COMMIT; CREATE INDEX offers_by_date ON offers(date); CREATE INDEX offers_by_creator ON offers(creator, date);"
                           "CREATE INDEX grants_by_user ON grants(user, date); ANALYZE;",
                           nullptr, nullptr, nullptr),
              anchor);
    }

    DocumentStore as(const QString &uid)
    {
        auto it = clients.find(uid);
        if (it == clients.end())
            it = clients.emplace(uid, DocumentStore(path, std::make_shared<FixedCaller>(uid), {}, {}, nullptr, testsupport::registeredAccessRules())).first;
        return it->second;
    }

    int offers;
    QTemporaryDir dir;
    QString path;
    sqlite3 *anchor = nullptr;
    std::map<QString, DocumentStore> clients;
};

Store &store()
{
    static Store s;
    return s;
}

QList<Offer> decodePage(const QuerySnapshot &snapshot)
{
    QList<Offer> page;
    page.reserve(snapshot.size());
    for (const DocumentSnapshot &doc : snapshot.docs())
        page.append(Offer::fromDocument(doc));
    return page;
}

Query newestFirst(const Query &query)
{
    return query.orderBy(QStringLiteral("date"), Query::Direction::Descending).limit(kPage);
}

// The page through the API, one query: the rules decide what the member gets.
QList<Offer> apiPage(const DocumentStore &db)
{
    return decodePage(await(newestFirst(db.collection(kOffersPath)).get()));
}

// The same page from the plain table: newest first by the date index (for a member, its own rows
// by the (creator, date) index and its grants by theirs), each body decoded from JSON.
struct AnchorPage {
    sqlite3_stmt *stmt = nullptr;

    AnchorPage(sqlite3 *db, const std::optional<QString> &member)
    {
        // A member's page: the newest 50 of its own rows and of its grants, each read from its index,
        // then the newest 50 of those.
        const char *sql = member ? "SELECT o.id, o.body FROM ("
                                   " SELECT r FROM (SELECT rowid AS r FROM offers WHERE creator = ?1 ORDER BY date DESC LIMIT 50)"
                                   " UNION SELECT r FROM (SELECT o2.rowid AS r FROM grants g CROSS JOIN offers o2 ON o2.id = g.offer_id"
                                   " WHERE g.user = ?1 ORDER BY g.date DESC LIMIT 50)) p CROSS JOIN offers o ON o.rowid = p.r"
                                   " ORDER BY o.date DESC LIMIT 50"
                                 : "SELECT id, body FROM offers ORDER BY date DESC LIMIT 50";
        check(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), db);
        if (member)
            sqlite3_bind_text(stmt, 1, member->toUtf8().constData(), -1, SQLITE_TRANSIENT);
    }
    ~AnchorPage() { sqlite3_finalize(stmt); }

    QList<Offer> run()
    {
        QList<Offer> page;
        page.reserve(kPage);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const QByteArray body = QByteArray::fromRawData(static_cast<const char *>(sqlite3_column_blob(stmt, 1)), sqlite3_column_bytes(stmt, 1));
            page.append(Offer::fromJson(QJsonDocument::fromJson(body).object()));
        }
        sqlite3_reset(stmt);
        return page;
    }
};

// Ours and the anchor must list the same offers in the same order, or the ratio means nothing.
bool sameAsAnchor(benchmark::State &state, const QList<Offer> &ours, const std::optional<QString> &member)
{
    AnchorPage anchor(store().anchor, member);
    const QStringList theirs = idsOf(anchor.run());
    if (ours.size() != kPage || idsOf(ours) != theirs) {
        state.SkipWithError("the anchor's page is not ours");
        return false;
    }
    return true;
}

// Ours and the anchor in turn, so both meet the same load; the time reported is ours.
void runPage(benchmark::State &state, const std::function<QList<Offer>()> &page, const std::optional<QString> &member)
{
    if (!sameAsAnchor(state, page(), member))
        return;
    AnchorPage anchor(store().anchor, member);
    QElapsedTimer timer;
    qint64 ours = 0;
    qint64 theirs = 0;
    for (auto _ : state) {
        timer.start();
        const QList<Offer> offers = page();
        const qint64 own = timer.nsecsElapsed();
        timer.start();
        const QList<Offer> anchored = anchor.run();
        theirs += timer.nsecsElapsed();
        ours += own;
        state.SetIterationTime(double(own) / 1e9);
        benchmark::DoNotOptimize(offers);
        benchmark::DoNotOptimize(anchored);
    }
    state.counters["offers"] = store().offers;
    state.counters["anchor_us"] = double(theirs) / 1000.0 / double(state.iterations());
    state.counters["vs_anchor"] = double(ours) / double(theirs);
}

void BM_OffersPage_AllRecordsViewer(benchmark::State &state)
{
    const DocumentStore db = store().as(userId(0));
    runPage(state, [&] { return apiPage(db); }, std::nullopt);
}
BENCHMARK(BM_OffersPage_AllRecordsViewer)->Unit(benchmark::kMicrosecond)->UseManualTime();

void BM_OffersPage_RegularViewer(benchmark::State &state)
{
    const DocumentStore db = store().as(userId(3));
    runPage(state, [&] { return apiPage(db); }, userId(3));
}
BENCHMARK(BM_OffersPage_RegularViewer)->Unit(benchmark::kMicrosecond)->UseManualTime();

void BM_AnchorPage_AllRecords(benchmark::State &state)
{
    AnchorPage page(store().anchor, std::nullopt);
    for (auto _ : state)
        benchmark::DoNotOptimize(page.run());
}
BENCHMARK(BM_AnchorPage_AllRecords)->Unit(benchmark::kMicrosecond);

void BM_AnchorPage_RegularViewer(benchmark::State &state)
{
    AnchorPage page(store().anchor, userId(3));
    for (auto _ : state)
        benchmark::DoNotOptimize(page.run());
}
BENCHMARK(BM_AnchorPage_RegularViewer)->Unit(benchmark::kMicrosecond);

// The anchor of a change: the row updated durably, read back and decoded.
struct AnchorChange {
    sqlite3_stmt *update = nullptr;
    sqlite3_stmt *read = nullptr;

    explicit AnchorChange(sqlite3 *db)
    {
        check(sqlite3_prepare_v2(db, "UPDATE offers SET body = ?2 WHERE id = ?1", -1, &update, nullptr), db);
        check(sqlite3_prepare_v2(db, "SELECT body FROM offers WHERE id = ?1", -1, &read, nullptr), db);
    }
    ~AnchorChange()
    {
        sqlite3_finalize(update);
        sqlite3_finalize(read);
    }

    Offer run(const Offer &changed)
    {
        const QByteArray id = changed.id.toUtf8();
        const QByteArray body = QJsonDocument(changed.toJson()).toJson(QJsonDocument::Compact);
        sqlite3_bind_text(update, 1, id.constData(), int(id.size()), SQLITE_STATIC);
        sqlite3_bind_text(update, 2, body.constData(), int(body.size()), SQLITE_STATIC);
        sqlite3_step(update);
        sqlite3_reset(update);
        sqlite3_bind_text(read, 1, id.constData(), int(id.size()), SQLITE_STATIC);
        Offer back;
        if (sqlite3_step(read) == SQLITE_ROW)
            back = Offer::fromJson(QJsonDocument::fromJson(QByteArray(static_cast<const char *>(sqlite3_column_blob(read, 0)),
                                                                      sqlite3_column_bytes(read, 0)))
                                       .object());
        sqlite3_reset(read);
        return back;
    }
};

void BM_ChangeDeliveredToListeningList(benchmark::State &state)
{
    if (store().offers > kListenedOffers) {
        state.SkipWithError("the listening list is measured at 10,000 offers");
        return;
    }
    const DocumentStore db = store().as(userId(0));
    // The list as the offers tab keeps it: decoded offers by number, from the change lists.
    core::LiveList<Offer> list(
        1, [](const DocumentSnapshot &doc) { return std::optional<Offer>(Offer::fromDocument(doc)); }, [](const Offer &o) { return o.id; },
        [](const Offer &) { return true; },
        [](const Offer &a, const Offer &b) { return features::offers::compareOffersByNumberDesc(a, b) < 0; },
        features::offers::sortOffersByNumberDesc);
    int deliveries = 0;
    ListenerRegistration registration = db.collection(kOffersPath)
                                            .orderBy(QStringLiteral("date"), Query::Direction::Descending)
                                            .addSnapshotListener([&](const QuerySnapshot &snapshot) {
                                                list.take(0, snapshot);
                                                ++deliveries;
                                            });
    while (deliveries == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (list.list().size() != store().offers) {
        state.SkipWithError("the listening list is not whole");
        return;
    }

    Offer changed = offer(store().offers / 2);
    const DocumentReference doc = db.collection(kOffersPath).doc(changed.id);
    const auto holds = [&](const QString &title) {
        return std::any_of(list.list().begin(), list.list().end(), [&](const Offer &o) { return o.id == changed.id && o.customerTitle == title; });
    };
    AnchorChange anchor(store().anchor);
    QElapsedTimer timer;
    qint64 ours = 0;
    qint64 theirs = 0;
    qint64 changes = 0;
    for (auto _ : state) {
        changed.customerTitle = QStringLiteral("Customer renamed %1").arg(changes);
        timer.start();
        await(doc.set(changed.toFirestore()));
        while (!holds(changed.customerTitle))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        ours += timer.nsecsElapsed();
        timer.start();
        const Offer back = anchor.run(changed);
        theirs += timer.nsecsElapsed();
        if (back.customerTitle != changed.customerTitle)
            state.SkipWithError("the anchor did not read the change back");
        ++changes;
    }
    registration.remove();
    qint64 unheard = 0;
    for (qint64 i = 0; i < changes; ++i) {
        changed.customerTitle = QStringLiteral("Customer unheard %1").arg(i);
        timer.start();
        await(doc.set(changed.toFirestore()));
        QCoreApplication::processEvents();
        unheard += timer.nsecsElapsed();
    }
    state.counters["commit_to_list_ms"] = double(ours) / 1e6 / double(changes);
    state.counters["commit_alone_ms"] = double(unheard) / 1e6 / double(changes);
    state.counters["delivery_ms"] = double(ours - unheard) / 1e6 / double(changes);
    state.counters["vs_anchor"] = double(ours) / double(theirs);
}
BENCHMARK(BM_ChangeDeliveredToListeningList)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the offers tab spends on a delivery of a listening list of 10,000 where one offer changed,
// before it tells the screen: `by_change_list:0` compares the delivered list with the shown one
// offer by offer through their stored forms (as it did before); `by_change_list:1` compares the ids
// in order and the one offer the change list names. Both must give the same answer first, for a
// change and for a rewrite that changed nothing.
void BM_ShownListComparedOnDelivery(benchmark::State &state)
{
    const bool byChangeList = state.range(0) != 0;
    QList<Offer> shown;
    for (int i = 0; i < kListenedOffers; ++i)
        shown.append(offer(i));
    const int at = kListenedOffers / 2;
    QList<Offer> delivered = shown;
    Offer rewritten = Offer::fromJson(shown[at].toJson()); // decoded afresh, as a delivery does
    delivered[at] = rewritten;
    const QSet<QString> changed{rewritten.id};
    QList<Offer> renamed = shown;
    renamed[at].customerTitle = QStringLiteral("Customer renamed");
    for (const auto &[list, same] : {std::pair<const QList<Offer> *, bool>{&delivered, true}, {&renamed, false}}) {
        if (features::offers::sameOfferLists(shown, *list) != same || features::offers::sameOfferListsApartFrom(shown, *list, changed) != same) {
            state.SkipWithError("the comparisons do not agree");
            return;
        }
    }
    for (auto _ : state) {
        const bool same = byChangeList ? features::offers::sameOfferListsApartFrom(shown, delivered, changed)
                                       : features::offers::sameOfferLists(shown, delivered);
        benchmark::DoNotOptimize(same);
    }
}
BENCHMARK(BM_ShownListComparedOnDelivery)->ArgName("by_change_list")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Decoding alone: one page of stored documents, and of local cache maps, turned into offers.
void BM_DecodeOffersPage_Documents(benchmark::State &state)
{
    std::vector<std::pair<QString, MapValue>> documents;
    for (int i = 0; i < kPage; ++i)
        documents.emplace_back(offer(i).id, offer(i).toFirestore());
    for (auto _ : state) {
        for (const auto &[id, fields] : documents)
            benchmark::DoNotOptimize(Offer::fromFirestore(id, fields));
    }
}
BENCHMARK(BM_DecodeOffersPage_Documents)->Unit(benchmark::kMicrosecond);

void BM_DecodeOffersPage_Json(benchmark::State &state)
{
    std::vector<QJsonObject> maps;
    for (int i = 0; i < kPage; ++i)
        maps.push_back(offer(i).toJson());
    for (auto _ : state) {
        for (const QJsonObject &json : maps)
            benchmark::DoNotOptimize(Offer::fromJson(json));
    }
}
BENCHMARK(BM_DecodeOffersPage_Json)->Unit(benchmark::kMicrosecond);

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
