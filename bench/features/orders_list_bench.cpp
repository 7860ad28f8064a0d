// A regular member's first orders list over 10,000 orders of one firm: the member's own orders
// and the ones granted to it (500 in all, some both) read through the document store's API with
// the access rules of the signed-in member, merged, decoded and sorted for display, as the order
// store builds the list. Beside it, the same rows read straight from the store's SQLite file, so
// the counter "vs_raw_sqlite" says what the API, the rules, the decoding and the sort cost on top
// of the database. Before timing, the anchor's rows are checked to be the list's orders.
#include "bench/support/await_task.h"
#include "cloud/caller_identity.h"
#include "cloud/documents/document_store.h"
#include "cloud/documents/query_snapshot.h"
#include "cloud/documents/write_batch.h"
#include "features/orders/models/order_json.h"
#include "features/orders/repositories/firestore_order_repository.h"
#include "tests/support/registered_back_end.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

using namespace cloud;
using bench::await;
using features::auth::AppUser;
using features::orders::FirestoreOrderRepository;
using features::orders::Order;
using features::orders::OrderJson;

namespace {

constexpr int kOrders = 10000;
constexpr int kUsers = 25;
constexpr int kVisible = 500;
const QString kCompany = QStringLiteral("c1");
const QString kOrdersPath = QStringLiteral("companies/c1/modular_tank/root/orders");
const QString kViewer = QStringLiteral("user-3");

QString userId(int i)
{
    return QStringLiteral("user-%1").arg(i % kUsers);
}

// Order i is made by member i % 25, so the viewer made 400 of them; 100 others (every hundredth)
// are granted to it, and so are 50 of its own, which the list shows once.
Order order(int i)
{
    Order o;
    o.id = QStringLiteral("order-%1").arg(i, 5, 10, QLatin1Char('0'));
    o.workOrderNumber = i % 3 == 0 ? std::optional<qint64>(3000 + i) : std::nullopt;
    o.sourceOfferUnitIndex = 1 + i % 3;
    o.sourceOfferQuantity = 3;
    o.sourceOfferId = QStringLiteral("offer-%1").arg(i / 3);
    o.sourceOfferNumber = QString::number(0x18C0000000LL + i / 3, 16).toUpper() + QStringLiteral("-%1").arg(1 + i % 3);
    o.sourceOfferCurrency = QStringLiteral("TL");
    o.sourceOfferIsVatFree = false;
    o.sourceOfferUnitPriceExclVat = 100000 + i;
    o.sourceOfferUnitPriceInclVat = (100000 + i) * 1.2;
    o.customerTitle = QStringLiteral("Customer %1").arg(i);
    o.city = QStringLiteral("Izmir");
    o.contactName = QStringLiteral("Contact %1").arg(i);
    o.contactPhone = QStringLiteral("+90555000%1").arg(i % 10000, 4, 10, QLatin1Char('0'));
    o.aFull = 2 + i % 5;
    o.bFull = 2 + i % 3;
    o.hFull = 2;
    o.volume = 20.5;
    o.material = QStringLiteral("Galvaniz");
    o.createdAt = Timestamp::fromMicrosecondsSinceEpoch(1'700'000'000'000'000LL + qint64(i / 3) * 3'600'000'000LL);
    o.createdByUserId = userId(i);
    // Two colleagues outside the firm's member list, so only the grants below name the viewer.
    o.visibleToUserIds = {QStringLiteral("colleague-%1").arg(i % 7), QStringLiteral("colleague-%1").arg(i % 11)};
    if (i % 100 == 0 || i % 200 == 3)
        o.visibleToUserIds << kViewer;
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

struct Store {
    Store()
        : path(dir.filePath(QStringLiteral("orders.db")))
    {
        DocumentStore admin = DocumentStore::openUnchecked(path);
        for (int u = 0; u < kUsers; ++u) {
            const QString uid = userId(u);
            const QString email = uid + QStringLiteral("@c1.test");
            await(admin.doc(QStringLiteral("global_users/") + uid)
                      .set({{QStringLiteral("companyId"), kCompany}, {QStringLiteral("email"), email},
                            {QStringLiteral("productId"), QStringLiteral("modular_tank")}, {QStringLiteral("isActive"), true}}));
            await(admin.doc(QStringLiteral("companies/c1/users/") + uid)
                      .set({{QStringLiteral("id"), uid}, {QStringLiteral("name"), uid}, {QStringLiteral("email"), email}}));
        }
        const CollectionReference orders = admin.collection(kOrdersPath);
        for (int start = 0; start < kOrders; start += 500) {
            WriteBatch batch = admin.batch();
            for (int i = start; i < start + 500; ++i)
                batch.set(orders.doc(order(i).id), OrderJson::toFirestore(order(i)));
            await(batch.commit());
        }
        if (sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open the store read-only");
        client.emplace(path, std::make_shared<FixedCaller>(kViewer), StoreFile::Options{}, QString(), nullptr, testsupport::registeredAccessRules());
    }
    ~Store() { sqlite3_close(raw); }

    QTemporaryDir dir;
    QString path;
    sqlite3 *raw = nullptr;
    std::optional<DocumentStore> client;
};

Store &store()
{
    static Store s;
    return s;
}

// The list as the order store builds it for a regular member.
QList<Order> memberList(const DocumentStore &db, const AppUser &viewer)
{
    const CollectionReference orders = db.collection(kOrdersPath);
    const QuerySnapshot own = await(orders.whereEqualTo(QStringLiteral("createdByUserId"), kViewer).get());
    const QuerySnapshot granted = await(orders.whereArrayContains(QStringLiteral("visibleToUserIds"), kViewer).get());
    return FirestoreOrderRepository::mergeOwnAndGranted(&own, granted, viewer);
}

// The same rows in plain SQL on the store's own tables: the documents whose creator or grants name
// the member, each condition looked up by its own index key, bodies read but not decoded.
struct RawRows {
    sqlite3_stmt *stmt = nullptr;
    QByteArray viewerKey;

    explicit RawRows(sqlite3 *db)
    {
        qint64 coll = 0;
        sqlite3_stmt *lookup = nullptr;
        sqlite3_prepare_v2(db, "SELECT id FROM collections WHERE path = ?1", -1, &lookup, nullptr);
        const QByteArray path = kOrdersPath.toUtf8();
        sqlite3_bind_text(lookup, 1, path.constData(), int(path.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(lookup) == SQLITE_ROW)
            coll = sqlite3_column_int64(lookup, 0);
        sqlite3_finalize(lookup);
        sqlite3_stmt *key = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT e.value FROM field_index e JOIN documents d ON d.id = e.doc WHERE e.coll = ?1"
                           " AND e.field = 'createdByUserId' AND e.kind = 0 AND d.doc_id = 'order-00003'",
                           -1, &key, nullptr);
        sqlite3_bind_int64(key, 1, coll);
        if (sqlite3_step(key) == SQLITE_ROW)
            viewerKey = QByteArray(static_cast<const char *>(sqlite3_column_blob(key, 0)), sqlite3_column_bytes(key, 0));
        sqlite3_finalize(key);
        const char *sql = "SELECT d.doc_id, d.fields FROM documents d WHERE d.id IN ("
                          " SELECT x.doc FROM field_index x WHERE x.coll = ?1 AND x.field = 'createdByUserId' AND x.kind = 0 AND x.value = ?2"
                          " UNION SELECT y.doc FROM field_index y WHERE y.coll = ?1 AND y.field = 'visibleToUserIds' AND y.kind = 1"
                          " AND y.value = ?2)";
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        sqlite3_bind_int64(stmt, 1, coll);
        sqlite3_bind_blob(stmt, 2, viewerKey.constData(), int(viewerKey.size()), SQLITE_STATIC);
    }
    ~RawRows() { sqlite3_finalize(stmt); }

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

    // The ids of the rows, sorted, to check the anchor against the list.
    QStringList ids()
    {
        QStringList found;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            found.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
        sqlite3_reset(stmt);
        found.sort();
        return found;
    }
};

// The anchor must read the very orders of the list (in its own order, as SQLite returns them), or
// the ratio compares nothing.
bool sameAsAnchor(benchmark::State &state, const QList<Order> &list)
{
    QStringList ours;
    for (const Order &o : list)
        ours.append(o.id);
    ours.sort();
    RawRows rows(store().raw);
    if (ours.size() != kVisible || rows.ids() != ours) {
        state.SkipWithError("the anchor's rows are not the list's orders");
        return false;
    }
    return true;
}

double rawMicros()
{
    RawRows rows(store().raw);
    constexpr int kRounds = 100;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kRounds; ++i)
        rows.run();
    return double(timer.nsecsElapsed()) / 1000.0 / kRounds;
}

void BM_OrdersList_RegularViewer(benchmark::State &state)
{
    const AppUser viewer(kViewer, kViewer, kViewer + QStringLiteral("@c1.test"));
    if (!sameAsAnchor(state, memberList(*store().client, viewer)))
        return;
    QElapsedTimer timer;
    qint64 nanos = 0;
    qint64 lists = 0;
    for (auto _ : state) {
        timer.start();
        const QList<Order> list = memberList(*store().client, viewer);
        nanos += timer.nsecsElapsed();
        ++lists;
        if (list.size() != kVisible)
            state.SkipWithError("wrong list size");
    }
    state.counters["vs_raw_sqlite"] = double(nanos) / 1000.0 / double(lists) / rawMicros();
}
BENCHMARK(BM_OrdersList_RegularViewer)->Unit(benchmark::kMillisecond);

void BM_RawSqliteRows_RegularViewer(benchmark::State &state)
{
    const AppUser viewer(kViewer, kViewer, kViewer + QStringLiteral("@c1.test"));
    if (!sameAsAnchor(state, memberList(*store().client, viewer)))
        return;
    RawRows rows(store().raw);
    for (auto _ : state) {
        if (rows.run() != kVisible)
            state.SkipWithError("wrong row count");
    }
}
BENCHMARK(BM_RawSqliteRows_RegularViewer)->Unit(benchmark::kMillisecond);

// Decoding alone: the 500 documents of the list turned into orders.
void BM_DecodeOrders_500(benchmark::State &state)
{
    std::vector<std::pair<QString, MapValue>> documents;
    for (int i = 0; i < kVisible; ++i)
        documents.emplace_back(order(i).id, OrderJson::toFirestore(order(i)));
    for (auto _ : state) {
        for (const auto &[id, fields] : documents)
            benchmark::DoNotOptimize(OrderJson::fromFirestore(id, fields));
    }
}
BENCHMARK(BM_DecodeOrders_500)->Unit(benchmark::kMillisecond);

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
