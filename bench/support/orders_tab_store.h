// The orders tab benchmarks' firm: 10,000 orders of one firm (KORVALINE_BENCH_ORDERS=100000 or
// 1000000 for a larger one; orders beyond 10,000 are written into the store's tables directly),
// made once per size or opened again from KORVALINE_BENCH_DIR, through the document store and as
// the plain anchor. The tab's data path as the orders repository runs it
// (FirestoreOrderRepository::listQuery and listSetup, through the store's API with the signed-in
// member's access rules), for a member who sees every order (user-0, a manager) and for one who
// sees only its own and granted ones (user-3).
//
// The anchor is the same firm in a plain SQLite table: one row per order with its list order
// key, creator, the status filters it passes and its JSON body, indexed by the key, by (creator,
// key) and by (status filter, key), the grants in a table indexed by (user, key), and an FTS5
// trigram table of the same folded search texts; WAL with full synchronisation.
#pragma once

#include "bench/support/tab_bench.h"
#include "cloud/documents/write_batch.h"
#include "features/orders/domain/order_json.h"
#include "features/orders/store/firestore_order_repository.h"
#include "features/orders/domain/rules/order_list_keys.h"
#include "tests/support/registered_back_end.h"

#include <QJsonDocument>
#include <QJsonObject>


namespace ordersbench {

using features::orders::FirestoreOrderRepository;
using features::orders::Order;
using features::orders::OrderJson;
using features::orders::OrderListKeys;
using features::orders::OrderListQuery;
using features::orders::OrderStatus;

constexpr int kPage = 50;
constexpr int kUsers = 25;
constexpr int kThroughApi = 10000;
inline const QString kCompany = QStringLiteral("c1");
inline const QString kOrdersPath = QStringLiteral("companies/c1/modular_tank/root/orders");
// The one order the search finds, and what is typed to find it.
inline const QString kFoundCustomer = QStringLiteral("Zeynep Akgül Tesisat");
inline const QString kSearch = QStringLiteral("AKGÜL");

inline int orderCount()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("KORVALINE_BENCH_ORDERS", &ok);
    return ok && n >= 1000 ? n : 10000;
}

inline QString userId(int i)
{
    return QStringLiteral("user-%1").arg(i % kUsers);
}

// Order i is made by member i % 25 and granted to two others, so a regular member sees about 3
// in 25; one in ten is cancelled, half approved with a work-order number. An order in the middle,
// made by the clerk user-3, has the one customer the search finds.
inline Order order(int i, int total)
{
    Order o;
    o.id = QStringLiteral("order-%1").arg(i, 7, 10, QLatin1Char('0'));
    if (i % 10 == 0) {
        o.status = OrderStatus::cancelled;
    } else if (i % 10 <= 5) {
        o.status = OrderStatus::approved;
        o.workOrderNumber = 3000 + i;
    }
    o.sourceOfferUnitIndex = 1;
    o.sourceOfferQuantity = 1;
    o.sourceOfferId = QStringLiteral("offer-%1").arg(i);
    o.sourceOfferNumber = QString::number(0x18C0000000LL + i, 16).toUpper();
    o.sourceOfferCurrency = QStringLiteral("TL");
    o.sourceOfferIsVatFree = false;
    o.sourceOfferUnitPriceExclVat = 100000 + i;
    o.sourceOfferUnitPriceInclVat = (100000 + i) * 1.2;
    o.customerTitle = i == total / 2 / kUsers * kUsers + 3 ? kFoundCustomer : QStringLiteral("Customer %1").arg(i);
    o.city = QStringLiteral("Izmir");
    o.contactName = QStringLiteral("Contact %1").arg(i);
    o.contactPhone = QStringLiteral("+90555000%1").arg(i % 10000, 4, 10, QLatin1Char('0'));
    o.aFull = 2 + i % 5;
    o.bFull = 2 + i % 3;
    o.hFull = 2;
    o.volume = 20.5;
    o.material = QStringLiteral("Galvaniz");
    o.createdAt = cloud::Timestamp::fromMicrosecondsSinceEpoch(1'700'000'000'000'000LL + qint64(i) * 60'000'000LL);
    o.createdByUserId = userId(i);
    o.visibleToUserIds = {userId(i + 1), userId(i + 7)};
    o.specialNotes = QStringLiteral("Delivery to site");
    return o;
}

struct Store {
    Store()
        : orders(orderCount())
        , files(QStringLiteral("orders"), orders, QStringLiteral("orders.db"), testsupport::registeredAccessRules(), [this](const QString &path, const QString &anchorPath) {
            build(path);
            buildAnchor(anchorPath);
        })
    {
    }

    void build(const QString &path)
    {
        cloud::DocumentStore admin = cloud::DocumentStore::openUnchecked(path);
        bench::seedMembers(admin, kCompany, kUsers, userId);
        const cloud::CollectionReference collection = admin.collection(kOrdersPath);
        const int throughApi = std::min(orders, kThroughApi);
        for (int start = 0; start < throughApi; start += 500) {
            cloud::WriteBatch batch = admin.batch();
            for (int i = start; i < std::min(throughApi, start + 500); ++i)
                batch.set(collection.doc(order(i, orders).id), OrderJson::toFirestore(order(i, orders)));
            bench::await(batch.commit());
        }
        if (orders > throughApi) {
            bench::bulkLoad(path, kOrdersPath, throughApi, orders, [this](int i) {
                const Order o = order(i, orders);
                return std::make_pair(o.id, OrderJson::toFirestore(o));
            });
        }
        bench::checkpoint(path);
    }

    void buildAnchor(const QString &file)
    {
        sqlite3 *db = nullptr;
        bench::check(sqlite3_open(QFile::encodeName(file).constData(), &db), db);
        bench::check(sqlite3_exec(db,
                                  "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                                  "CREATE TABLE orders(id TEXT PRIMARY KEY, list_key TEXT NOT NULL, creator TEXT NOT NULL, body TEXT NOT NULL);"
                                  "CREATE TABLE statuses(order_id TEXT NOT NULL, status TEXT NOT NULL, list_key TEXT NOT NULL);"
                                  "CREATE TABLE grants(order_id TEXT NOT NULL, user TEXT NOT NULL, list_key TEXT NOT NULL);"
                                  "CREATE VIRTUAL TABLE order_text USING fts5(body, tokenize='trigram case_sensitive 1');"
                                  "BEGIN;",
                                  nullptr, nullptr, nullptr),
                     db);
        {
            bench::Statement insert(db, "INSERT INTO orders VALUES (?1, ?2, ?3, ?4)");
            bench::Statement status(db, "INSERT INTO statuses VALUES (?1, ?2, ?3)");
            bench::Statement grant(db, "INSERT INTO grants VALUES (?1, ?2, ?3)");
            bench::Statement text(db, "INSERT INTO order_text(rowid, body) VALUES (?1, ?2)");
            for (int i = 0; i < orders; ++i) {
                const Order o = order(i, orders);
                const cloud::MapValue fields = OrderJson::toFirestore(o);
                const QByteArray key = OrderListKeys::listOrder(fields)->toString().toUtf8();
                const QByteArray id = o.id.toUtf8();
                insert.bind(1, id).bind(2, key).bind(3, o.createdByUserId->toUtf8()).bind(4, QJsonDocument(OrderJson::toJson(o)).toJson(QJsonDocument::Compact)).run();
                text.bind(1, sqlite3_last_insert_rowid(db)).bind(2, cloud::IndexPlan::textBody(*OrderListKeys::searchTexts(fields))->toUtf8()).run();
                const std::optional<cloud::Value> filters = OrderListKeys::statusFilters(fields);
                for (const cloud::Value &filter : filters->toArray())
                    status.bind(1, id).bind(2, filter.toString().toUtf8()).bind(3, key).run();
                for (const QString &user : o.visibleToUserIds)
                    grant.bind(1, id).bind(2, user.toUtf8()).bind(3, key).run();
            }
        }
        bench::check(sqlite3_exec(db,
                                  "COMMIT; CREATE INDEX orders_by_key ON orders(list_key); CREATE INDEX orders_by_creator ON orders(creator, list_key);"
                                  "CREATE INDEX statuses_by_status ON statuses(status, list_key); CREATE INDEX grants_by_user ON grants(user, list_key);"
                                  "ANALYZE;",
                                  nullptr, nullptr, nullptr),
                     db);
        sqlite3_close(db);
    }

    int orders;
    bench::FirmFiles files;
};

inline Store &store()
{
    static Store s;
    return s;
}

using bench::Viewer;

// The manager sees every order, the clerk its own and granted ones.
inline const Viewer kManager{userId(0), false};
inline const Viewer kClerk{userId(3), true};

// The tab's list of `query` for `viewer`, as the orders repository makes it.
inline std::unique_ptr<bench::TabPages<Order>> tab(const Viewer &viewer, const OrderListQuery &query)
{
    const cloud::DocumentStore db = store().files.as(viewer.uid);
    return std::make_unique<bench::TabPages<Order>>(FirestoreOrderRepository::listSetup(viewer.user(), {}, {}),
                                                    *FirestoreOrderRepository::listQuery(db.collection(kOrdersPath), query));
}

inline QList<Order> decodeRows(bench::Statement &st)
{
    QList<Order> page;
    page.reserve(kPage);
    while (st.step())
        page.append(OrderJson::fromJson(QJsonDocument::fromJson(st.text(0)).object()));
    st.reset();
    return page;
}

} // namespace ordersbench
