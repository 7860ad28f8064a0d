// The first page of the offers list over 10,000 offers of one firm: newest 50 by date, read
// through the document store's API with the access rules of the signed-in member and decoded into
// offers, for a member who sees every offer and for one who sees only its own and granted ones.
// Beside each, the same page read straight from the store's SQLite file, so the counter
// "vs_raw_sqlite" says what the API, the rules and the decoding cost on top of the database.
// The decoding of one page is also measured on its own, from documents and from cache maps.
#include "bench/support/await_task.h"
#include "cloud/caller_identity.h"
#include "cloud/back_end_exception.h"
#include "cloud/documents/document_snapshot.h"
#include "cloud/documents/document_store.h"
#include "cloud/documents/query_snapshot.h"
#include "cloud/documents/timestamp.h"
#include "features/offers/models/offer.h"
#include "tests/support/registered_back_end.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <map>
#include <utility>
#include <vector>
#include <memory>
#include <optional>
#include <stdexcept>

using namespace cloud;
using bench::await;
using features::offers::Offer;

namespace {

constexpr int kOffers = 10000;
constexpr int kPage = 50;
constexpr int kUsers = 25;
const QString kCompany = QStringLiteral("c1");
const QString kOffersPath = QStringLiteral("companies/c1/modular_tank/root/offers");

QString userId(int i)
{
    return QStringLiteral("user-%1").arg(i % kUsers);
}

// Each offer is made by one of 25 members and granted to two others, so a regular member sees
// about 3 in 25 of them, spread over the whole date range.
Offer offer(int i)
{
    Offer o;
    o.id = QStringLiteral("offer-%1").arg(i, 5, 10, QLatin1Char('0'));
    o.offerNumber = QString::number(0x18C0000000LL + i, 16).toUpper();
    o.customerTitle = QStringLiteral("Customer %1").arg(i);
    o.city = QStringLiteral("Izmir");
    o.contactName = QStringLiteral("Contact %1").arg(i);
    o.contactPhone = QStringLiteral("+90555000%1").arg(i % 10000, 4, 10, QLatin1Char('0'));
    o.currency = QStringLiteral("TL");
    o.priceExclVat = 100000 + i;
    o.priceInclVat = (100000 + i) * 1.2;
    o.date = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000LL + qint64(i) * 3'600'000, Qt::UTC);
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

class FixedCaller : public IdentitySource {
public:
    explicit FixedCaller(QString uid) : uid_(std::move(uid)) {}
    std::optional<CallerIdentity> currentCaller() const override { return CallerIdentity{uid_, uid_ + QStringLiteral("@c1.test"), true, 0}; }

private:
    QString uid_;
};

// One firm of 10,000 offers, made once for the whole run: member user-0 sees everything (a
// manager), user-3 is a clerk without rights.
struct Store {
    Store()
        : path(dir.filePath(QStringLiteral("offers.db")))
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
        const CollectionReference offers = admin.collection(kOffersPath);
        for (int start = 0; start < kOffers; start += 500) {
            WriteBatch batch = admin.batch();
            for (int i = start; i < start + 500; ++i)
                batch.set(offers.doc(offer(i).id), offer(i).toFirestore());
            await(batch.commit());
        }
        if (sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open the store read-only");
    }
    ~Store() { sqlite3_close(raw); }

    DocumentStore as(const QString &uid)
    {
        auto it = clients.find(uid);
        if (it == clients.end())
            it = clients.emplace(uid, DocumentStore(path, std::make_shared<FixedCaller>(uid), {}, {}, nullptr, testsupport::registeredAccessRules())).first;
        return it->second;
    }

    QTemporaryDir dir;
    QString path;
    sqlite3 *raw = nullptr;
    std::map<QString, DocumentStore> clients;
};

Store &store()
{
    static Store s;
    return s;
}

// The page through the API: the rules decide what the member gets.
QList<Offer> apiPage(const DocumentStore &db)
{
    const Query query = db.collection(kOffersPath).orderBy(QStringLiteral("date"), Query::Direction::Descending).limit(kPage);
    const QuerySnapshot snapshot = await(query.get());
    QList<Offer> page;
    page.reserve(snapshot.size());
    for (const DocumentSnapshot &doc : snapshot.docs())
        page.append(Offer::fromDocument(doc));
    return page;
}

// The same page in plain SQL on the store's own tables: the date index walked newest first, and
// for a clerk only the documents whose creator or grants name it, each condition looked up by its
// own index key. The document bodies are read, not decoded.
struct RawPage {
    sqlite3_stmt *stmt = nullptr;
    QByteArray viewerKey;

    RawPage(sqlite3 *db, const std::optional<QString> &viewer)
    {
        qint64 coll = 0;
        sqlite3_stmt *lookup = nullptr;
        sqlite3_prepare_v2(db, "SELECT id FROM collections WHERE path = ?1", -1, &lookup, nullptr);
        const QByteArray path = kOffersPath.toUtf8();
        sqlite3_bind_text(lookup, 1, path.constData(), int(path.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(lookup) == SQLITE_ROW)
            coll = sqlite3_column_int64(lookup, 0);
        sqlite3_finalize(lookup);
        if (viewer) {
            // The index's encoding of the viewer's id, as the store wrote it for its own offers.
            sqlite3_stmt *key = nullptr;
            sqlite3_prepare_v2(db,
                               "SELECT e.value FROM field_index e JOIN documents d ON d.id = e.doc WHERE e.coll = ?1"
                               " AND e.field = 'createdByUserId' AND e.kind = 0 AND d.doc_id = ?2",
                               -1, &key, nullptr);
            sqlite3_bind_int64(key, 1, coll);
            sqlite3_bind_text(key, 2, "offer-00003", -1, SQLITE_STATIC);
            if (sqlite3_step(key) == SQLITE_ROW)
                viewerKey = QByteArray(static_cast<const char *>(sqlite3_column_blob(key, 0)), sqlite3_column_bytes(key, 0));
            sqlite3_finalize(key);
        }
        const char *sql = viewer
            ? "SELECT d.doc_id, d.fields FROM field_index o CROSS JOIN documents d WHERE o.coll = ?1 AND o.field = 'date' AND o.kind = 0"
              " AND d.id = o.doc AND (EXISTS (SELECT 1 FROM field_index x WHERE x.coll = ?1 AND x.doc = d.id AND x.field = 'createdByUserId'"
              " AND x.kind = 0 AND x.value = ?2) OR EXISTS (SELECT 1 FROM field_index y WHERE y.coll = ?1 AND y.doc = d.id"
              " AND y.field = 'visibleToUserIds' AND y.kind = 1 AND y.value = ?2))"
              " ORDER BY o.value DESC LIMIT 50"
            : "SELECT d.doc_id, d.fields FROM field_index o CROSS JOIN documents d WHERE o.coll = ?1 AND o.field = 'date' AND o.kind = 0"
              " AND d.id = o.doc ORDER BY o.value DESC LIMIT 50";
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        sqlite3_bind_int64(stmt, 1, coll);
        if (viewer)
            sqlite3_bind_blob(stmt, 2, viewerKey.constData(), int(viewerKey.size()), SQLITE_STATIC);
    }
    ~RawPage() { sqlite3_finalize(stmt); }

    int run()
    {
        int rows = 0;
        qint64 bytes = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            ++rows;
            bytes += sqlite3_column_bytes(stmt, 1);
        }
        sqlite3_reset(stmt);
        benchmark::DoNotOptimize(bytes);
        return rows;
    }
};

// Microseconds per raw page, measured once per viewer kind for the ratio counter.
double rawMicros(const std::optional<QString> &viewer)
{
    RawPage page(store().raw, viewer);
    constexpr int kRounds = 200;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kRounds; ++i)
        page.run();
    return double(timer.nsecsElapsed()) / 1000.0 / kRounds;
}

void runApiPage(benchmark::State &state, const QString &member, const std::optional<QString> &rawViewer)
{
    const DocumentStore db = store().as(member);
    QElapsedTimer timer;
    qint64 nanos = 0;
    qint64 pages = 0;
    for (auto _ : state) {
        timer.start();
        const QList<Offer> page = apiPage(db);
        nanos += timer.nsecsElapsed();
        ++pages;
        if (page.size() != kPage)
            state.SkipWithError("wrong page size");
    }
    const double apiMicros = double(nanos) / 1000.0 / double(pages);
    state.counters["vs_raw_sqlite"] = apiMicros / rawMicros(rawViewer);
}

void BM_OffersPage_AllRecordsViewer(benchmark::State &state)
{
    runApiPage(state, userId(0), std::nullopt);
}
BENCHMARK(BM_OffersPage_AllRecordsViewer)->Unit(benchmark::kMicrosecond);

void BM_OffersPage_RegularViewer(benchmark::State &state)
{
    runApiPage(state, userId(3), userId(3));
}
BENCHMARK(BM_OffersPage_RegularViewer)->Unit(benchmark::kMicrosecond);

void BM_RawSqlitePage_AllRecords(benchmark::State &state)
{
    RawPage page(store().raw, std::nullopt);
    for (auto _ : state) {
        if (page.run() != kPage)
            state.SkipWithError("wrong page size");
    }
}
BENCHMARK(BM_RawSqlitePage_AllRecords)->Unit(benchmark::kMicrosecond);

void BM_RawSqlitePage_RegularViewer(benchmark::State &state)
{
    RawPage page(store().raw, userId(3));
    for (auto _ : state) {
        if (page.run() != kPage)
            state.SkipWithError("wrong page size");
    }
}
BENCHMARK(BM_RawSqlitePage_RegularViewer)->Unit(benchmark::kMicrosecond);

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
