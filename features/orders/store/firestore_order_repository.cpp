/*
 * Serves orders from the cloud collection, with the device's repository as a second copy. Writes
 * reach the cloud first and the local copy after, so a failed cloud write leaves that copy as it
 * was. Reading the list, one order or an offer's orders falls back to the local copy when the
 * cloud read fails, but not when the back end refuses the caller. The full list and the assembly
 * plan are live: each starts a coroutine around a shared WatchState, whose flag silences late
 * answers after a cancel. In lists, documents that do not read as orders are logged and left out.
 */
#include "features/orders/store/firestore_order_repository.h"

#include "cloud/back_end_exception.h"
#include "cloud/documents/document_reference.h"
#include "cloud/documents/document_snapshot.h"
#include "cloud/documents/field_value.h"
#include "cloud/documents/listener_registration.h"
#include "core/firebase/firebase_service.h"
#include "core/firebase/firestore_scope.h"
#include "core/firebase/live_list.h"
#include "core/firebase/paged_live_list.h"
#include "core/services/firebase_connectivity_guard.h"
#include "core/services/firebase_write_guard.h"
#include "core/utils/caught.h"
#include "features/orders/store/back_end_refusal.h"
#include "features/orders/store/listener_order_watch.h"
#include "core/utils/error_description.h"
#include "features/offers/domain/offer_visibility.h"
#include "features/orders/backend/order_creation_functions.h"
#include "features/orders/domain/order_json.h"
#include "features/orders/store/local_financial_record_repository.h"
#include "features/orders/domain/rules/order_store_fields.h"
#include "features/orders/domain/rules/order_list_keys.h"
#include "features/orders/list/order_list_sort.h"
#include "features/orders/domain/rules/order_visibility.h"

#include <QDebug>
#include <QSet>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace features::orders {

namespace {

// Field names as they stand in the stored documents. The queries and the grant update use them, so
// changing one here alone would make the queries miss the orders already stored.
const QString kCreatedAt = QStringLiteral("createdAt");
const QString kCreatedByUserId = QStringLiteral("createdByUserId");
const QString kVisibleToUserIds = QStringLiteral("visibleToUserIds");
const QString kSourceOfferId = QStringLiteral("sourceOfferId");
const QString kActiveSourceOfferId = QStringLiteral("activeSourceOfferId");
const QString kPlannedAssemblyDate = QStringLiteral("plannedAssemblyDate");

void logOrderStoreFailure(const char *prefix, std::exception_ptr error)
{
    qDebug().noquote() << QString::fromLatin1(prefix) + describeError(error);
}

// The order of a document, or none for one that does not read as an order: logged and left out,
// so one damaged document never hides the firm's other orders.
std::optional<Order> readOrder(const cloud::DocumentSnapshot &doc)
{
    try {
        return OrderJson::fromDocument(doc);
    } catch (const std::exception &) {
        qDebug().noquote() << QStringLiteral("Unreadable order skipped: ") + doc.id() + QStringLiteral(": ") + describeError(std::current_exception());
        return std::nullopt;
    }
}

// Follows the same rule as readOrder, but its log text names the assembly plan, so the log shows
// which list met the damaged document.
std::optional<Order> readPlannedOrder(const cloud::DocumentSnapshot &doc)
{
    try {
        return OrderJson::fromDocument(doc);
    } catch (const std::exception &) {
        qDebug().noquote() << QStringLiteral("Assembly plan order map failed (") + doc.id() + QStringLiteral("): ")
                                  + describeError(std::current_exception());
        return std::nullopt;
    }
}

// The creator query's orders first, then the granted ones not among them.
QList<Order> mergeOrderQueries(const cloud::QuerySnapshot *creator, const cloud::QuerySnapshot &grant)
{
    QList<Order> orders;
    QSet<QString> ids;
    // The creator result is null when there is only one query; that query's documents then come in
    // as `grant` and none is dropped as a duplicate.
    if (creator) {
        orders.reserve(qsizetype(creator->size() + grant.size()));
        for (const cloud::DocumentSnapshot &doc : creator->docs()) {
            // The id is noted before decoding, so a document that cannot be read here is not tried
            // and logged again when the grant query returns it too.
            ids.insert(doc.id());
            if (std::optional<Order> order = readOrder(doc))
                orders.append(std::move(*order));
        }
    }
    for (const cloud::DocumentSnapshot &doc : grant.docs()) {
        if (ids.contains(doc.id()))
            continue;
        if (std::optional<Order> order = readOrder(doc))
            orders.append(std::move(*order));
    }
    return orders;
}

QList<Order> visibleOrdersSorted(QList<Order> orders, const auth::AppUser &viewer)
{
    // The viewer rule is applied on the device to whatever the queries returned, and sorting comes
    // after it, on the orders that remain.
    return OrderListSort::sortOrdersForDisplay(OrderVisibility::filterForViewer(std::move(orders), viewer));
}

bool sameOrderList(const QList<Order> &a, const QList<Order> &b)
{
    return a == b;
}

// How many orders the list's first screen reads before the rest: a page of the creation index.
constexpr qint64 kFirstPage = 50;

// One live orders list. Its listeners keep it alive until it is cancelled or ends.
struct WatchState {
    // Shared with the OrderWatch handed to the caller, so both see the same state. Once false it
    // is not set back to true.
    std::shared_ptr<bool> active;
    std::optional<auth::AppUser> viewer;
    OrderRepository::OrdersCallback onOrders;
    OrderRepository::ErrorCallback onError;
    std::vector<cloud::ListenerRegistration> registrations;
    // Queries that have not failed. The watch goes on while at least one is left.
    int liveQueries = 0;
    // The list of the live queries, the creator query's first where there are two.
    std::optional<core::LiveList<Order>> list;
    // The first screen's page while the live queries have not answered yet: their first list is
    // not shown again when it is that page (a firm with a page of records or fewer).
    std::optional<QList<Order>> firstPage;

    explicit WatchState(std::shared_ptr<bool> active_)
        : active(std::move(active_))
    {
    }

    bool alive() const { return *active; }

    // The flag drops before the listeners are removed, so an answer arriving in between is
    // ignored. A second call finds no registrations left and changes nothing.
    void end()
    {
        *active = false;
        for (cloud::ListenerRegistration &registration : registrations)
            registration.remove();
        registrations.clear();
    }

    void publish(const QList<Order> &orders)
    {
        if (alive() && onOrders)
            onOrders(orders);
    }

    // After a cancel, errors are dropped. When the error is final, end() runs before the callback,
    // so a caller that looks at its watch from inside onError already finds it ended.
    void fail(std::exception_ptr error, bool ended)
    {
        if (!alive())
            return;
        if (ended)
            end();
        if (onError)
            onError(error, ended);
    }

    // Losing one of two queries is reported but does not end the watch: the count goes from 2 to 1
    // and `ended` is false. The second failure brings it to 0 and ends it.
    void queryFailed(const cloud::BackEndException &error)
    {
        --liveQueries;
        fail(std::make_exception_ptr(error), liveQueries <= 0);
    }

    // Needs a viewer, which watchOrders checks beforehand. The filter gets its own copy of the
    // viewer, so the list holds no pointer back into this state.
    void makeList(int queries)
    {
        const auth::AppUser shownTo = *viewer;
        list.emplace(
            queries, readOrder, [](const Order &order) { return order.id; },
            [shownTo](const Order &order) { return OrderVisibility::canViewOrder(order, shownTo); }, OrderListSort::listedBefore,
            OrderListSort::sortOrdersForDisplay);
    }

    // Nothing until every query answered; then every answer of any makes a new list.
    void deliver(int query, const cloud::QuerySnapshot &snapshot)
    {
        list->take(query, snapshot);
        if (!list->ready())
            return;
        // The exchange empties firstPage whatever the comparison gives, so only the first complete
        // list can be held back. A later list that happens to equal the page is published as
        // usual.
        const std::optional<QList<Order>> page = std::exchange(firstPage, std::nullopt);
        if (page && sameOrderList(*page, list->list()))
            return;
        publish(list->list());
    }

    void listen(const cloud::Query &query, std::function<void(const cloud::QuerySnapshot &)> onSnapshot,
                const std::shared_ptr<WatchState> &self)
    {
        // Counted before the listener is added, so a failure reported straight away lowers a
        // number that already includes this query.
        ++liveQueries;
        registrations.push_back(query.addSnapshotListener(
            [self, onSnapshot = std::move(onSnapshot)](const cloud::QuerySnapshot &snapshot) {
                // A snapshot already on its way when the watch ends is dropped here. The error
                // path needs no such test, as fail() makes it.
                if (self->alive())
                    onSnapshot(snapshot);
            },
            [self](const cloud::BackEndException &error) { self->queryFailed(error); }));
    }

    // One of the list's queries.
    void listen(const cloud::Query &query, int index, const std::shared_ptr<WatchState> &self)
    {
        // A raw pointer is enough here: this callback is stored inside the outer one, which holds
        // `self` for as long as both exist.
        listen(query, [raw = self.get(), index](const cloud::QuerySnapshot &snapshot) { raw->deliver(index, snapshot); }, self);
    }
};

// The newest orders of the queries, as the list shows them, for the first screen while the whole
// list loads behind it. A page that cannot be read shows nothing: the live queries report why.
QCoro::Task<std::optional<QList<Order>>> readFirstPage(std::vector<cloud::Query> queries, auth::AppUser viewer)
{
    std::vector<cloud::QuerySnapshot> pages;
    for (const cloud::Query &query : queries) {
        // `caught` turns a thrown error into a value, so a failed page is logged and given up
        // without ending the watch that waits for it.
        QCoro::Task<Caught<cloud::QuerySnapshot>> reading =
            caught(query.orderBy(kCreatedAt, cloud::Query::Direction::Descending).limit(kFirstPage).get());
        Caught<cloud::QuerySnapshot> page = co_await std::move(reading);
        if (page.error) {
            logOrderStoreFailure("Orders first page not read: ", page.error);
            co_return std::nullopt;
        }
        pages.push_back(std::move(*page.value));
    }
    // Expects one or two queries. A single page goes in as the grant part; of two, the first is
    // the creator's and the second the grant's. Two full pages with no order in common merge to
    // 100 orders and are then cut back to 50.
    QList<Order> orders =
        visibleOrdersSorted(pages.size() == 1 ? mergeOrderQueries(nullptr, pages[0]) : mergeOrderQueries(&pages[0], pages[1]), viewer);
    // Of two pages merged, only the newest orders of both are surely among the list's newest.
    if (orders.size() > kFirstPage)
        orders.resize(kFirstPage);
    co_return orders;
}

cloud::Query creatorQuery(const cloud::CollectionReference &orders, const QString &ownerId)
{
    return orders.whereEqualTo(kCreatedByUserId, ownerId);
}

cloud::Query grantQuery(const cloud::CollectionReference &orders, const auth::AppUser &viewer)
{
    // Grants name the user's id, not the sign-in uid.
    return orders.whereArrayContains(kVisibleToUserIds, viewer.id());
}

QList<Order> ordersByUnit(QList<Order> orders)
{
    // The sort is stable, so orders with the same unit index keep the sequence in which they came
    // in.
    std::stable_sort(orders.begin(), orders.end(),
                     [](const Order &a, const Order &b) { return a.sourceOfferUnitIndex < b.sourceOfferUnitIndex; });
    return orders;
}

} // namespace

FirestoreOrderRepository::FirestoreOrderRepository(LocalOrderRepository local)
    : local_(std::move(local))
{
}

// An order that the viewer both created and was granted appears once, taken from `own`. A null
// `own` means the creator query was not run.
QList<Order> FirestoreOrderRepository::mergeOwnAndGranted(const cloud::QuerySnapshot *own, const cloud::QuerySnapshot &granted,
                                                          const auth::AppUser &viewer)
{
    return visibleOrdersSorted(mergeOrderQueries(own, granted), viewer);
}

cloud::CollectionReference FirestoreOrderRepository::collection()
{
    return FirestoreScope::active().ordersCollection();
}

OrderWatch FirestoreOrderRepository::watchOrders(std::optional<auth::AppUser> viewer, OrdersCallback onOrders, ErrorCallback onError)
{
    auto active = std::make_shared<bool>(true);
    auto state = std::make_shared<WatchState>(active);
    state->viewer = std::move(viewer);
    state->onOrders = std::move(onOrders);
    state->onError = std::move(onError);

    // The state is passed as a parameter and not captured: the lambda object is gone when this
    // statement ends, while a coroutine's parameters live in its frame across the awaits. Nobody
    // awaits the task, so errors have to be caught inside and sent through fail().
    [](std::shared_ptr<WatchState> state) -> QCoro::Task<void> {
        std::exception_ptr failure;
        try {
            co_await FirebaseConnectivityGuard::requireAccess();
            // The caller may have cancelled during the wait; no query should start after that.
            if (!state->alive())
                co_return;
            if (!state->viewer) {
                // Without a viewer the list is empty. It has to be published before end(), because
                // publish() is silent once the flag is down.
                state->publish({});
                state->end();
                co_return;
            }
            const cloud::CollectionReference orders = collection();
            const auth::AppUser &viewer = *state->viewer;
            // The live queries. The first page is read from the whole collection for every viewer:
            // the access rules give a member who sees only its own and granted records exactly
            // those, and the store reads that member's page from the ranges of its hint's pairs.
            std::vector<cloud::Query> queries;
            const std::vector<cloud::Query> pages{orders};
            if (OrderVisibility::canViewAllOrders(viewer)) {
                queries.push_back(orders.orderBy(kCreatedAt, cloud::Query::Direction::Descending));
            } else {
                // Other viewers need two queries, one for orders they created and one for orders
                // granted to them. Without an owner id the creator query is skipped and the grant
                // query runs alone, so the list is built for one or two queries. The creator's
                // goes first, which gives it index 0.
                const std::optional<QString> ownerId = offers::OfferOwnerIdentity::currentOwnerId(viewer);
                if (ownerId && !ownerId->isEmpty())
                    queries.push_back(creatorQuery(orders, *ownerId));
                queries.push_back(grantQuery(orders, viewer));
            }
            // The first screen comes from a page of the creation index; the live queries read
            // the whole list behind it.
            QCoro::Task<std::optional<QList<Order>>> paging = readFirstPage(pages, viewer);
            const std::optional<QList<Order>> firstPage = co_await std::move(paging);
            // Reading the page is another wait in which the caller can cancel, so the flag is
            // asked again before anything is shown.
            if (!state->alive())
                co_return;
            // An empty page is neither shown nor remembered. Whether the list is really empty is
            // left to the live queries, whose first answer is then published even if it holds
            // nothing.
            if (firstPage && !firstPage->isEmpty()) {
                state->firstPage = firstPage;
                state->publish(*firstPage);
            }
            // The list must exist before the first listener is added, because deliver() uses it
            // without a check.
            state->makeList(int(queries.size()));
            // The flag is asked in each round, so no further query starts if the watch has ended
            // while an earlier one was being added.
            for (size_t i = 0; i < queries.size() && state->alive(); ++i)
                state->listen(queries[i], int(i), state);
            co_return;
        } catch (...) {
            failure = std::current_exception();
        }
        // An error during the start is final: the caller is told that the watch has ended and has
        // to start a new one.
        state->fail(failure, true);
    }(state);

    // The handle holds the state, so cancelling works at any time, even while the coroutine is
    // still waiting for access.
    return OrderWatch([state] { state->end(); }, active);
}

// The list's one query of the whole collection, the access rules narrowing it to what the viewer
// sees; none when no order can pass (a selection of no status).
std::optional<cloud::Query> FirestoreOrderRepository::listQuery(const cloud::Query &orders, const OrderListQuery &query)
{
    cloud::Query q = orders;
    // No value means that the selection sets no status filter, while an empty array means that
    // nothing can match. The two must stay apart: the first lists every status, the second lists
    // nothing.
    if (const std::optional<cloud::Value> statuses = OrderListKeys::statusNeedles(query.selection)) {
        if (statuses->toArray().empty())
            return std::nullopt;
        q = q.whereArrayContainsAny(OrderListKeys::kStatusFilters, statuses->toArray());
    }
    if (const std::optional<cloud::Value> needle = OrderListKeys::searchNeedle(query.search))
        q = q.where(OrderListKeys::kSearch, cloud::Query::Operator::ContainsText, *needle);
    // The cursor in listSetup begins with this same key. Changing the sort here without changing
    // the cursor would make later pages start at the wrong place.
    return q.orderBy(OrderListKeys::kListOrder, cloud::Query::Direction::Descending);
}

core::PagedLiveList<Order>::Setup FirestoreOrderRepository::listSetup(const std::optional<auth::AppUser> &viewer, PagesCallback onOrders,
                                                                      ErrorCallback onError)
{
    const std::optional<auth::AppUser> shownTo = viewer;
    core::PagedLiveList<Order>::Setup setup;
    setup.pageSize = kListPageSize;
    setup.read = [shownTo](const cloud::DocumentSnapshot &doc) -> std::optional<Order> {
        std::optional<Order> order = readOrder(doc);
        // Unreadable and hidden orders both come out as none. Without a viewer the visibility test
        // is skipped; watchOrderPages turns listing off in that case.
        if (order && shownTo && !OrderVisibility::canViewOrder(*order, *shownTo))
            return std::nullopt;
        return order;
    };
    setup.id = [](const Order &order) { return order.id; };
    setup.before = OrderListSort::listedBefore;
    // Marks where a page stops: the key the query sorts by, then the document id, which tells
    // apart orders with equal keys. A document without the key puts an empty value in its place,
    // so the cursor keeps its two parts.
    setup.cursor = [](const cloud::DocumentSnapshot &doc) {
        return cloud::ArrayValue{OrderListKeys::listOrder(doc.data()).value_or(cloud::Value()), cloud::Value(doc.id())};
    };
    setup.deliver = [onOrders](const core::PagedLiveList<Order>::Delivery &delivery) {
        if (onOrders)
            onOrders(delivery.list, delivery.atEnd);
    };
    // A failure here is reported as the end of the watch, unlike in watchOrders, where one of two
    // queries can fail and the other go on.
    setup.fail = [onError](const cloud::BackEndException &error) {
        if (onError)
            onError(std::make_exception_ptr(error), true);
    };
    return setup;
}

core::PagedWatch FirestoreOrderRepository::watchOrderPages(std::optional<auth::AppUser> viewer, OrderListQuery query, PagesCallback onOrders,
                                                           ErrorCallback onError)
{
    // A selection of no status lists nothing, as a list without a viewer does.
    const bool lists = viewer.has_value() && !query.selection.isEmpty();
    // The query is built inside a function, so the active collection is looked up when that
    // function runs. It takes the result of listQuery without a check, so `lists` has to be false
    // for each selection that gives no query.
    return core::startPagedWatch<Order>(
        listSetup(viewer, onOrders, onError), [query] { return *listQuery(collection(), query); }, lists,
        [onError](std::exception_ptr blocked) {
            if (onError)
                onError(blocked, true);
        });
}

// Counts over the same query as the pages, so both follow the same status and search filters. No
// document is decoded here, so one that the list leaves out as unreadable is still counted.
QCoro::Task<qint64> FirestoreOrderRepository::countOrders(std::optional<auth::AppUser> viewer, OrderListQuery query)
{
    co_await FirebaseConnectivityGuard::requireAccess();
    if (!viewer)
        co_return 0;
    const std::optional<cloud::Query> counted = listQuery(collection(), query);
    if (!counted)
        co_return 0;
    co_return co_await counted->count();
}

namespace {

// Runs one query for a viewer of all orders, otherwise the creator's and the grant's one after the
// other. The arguments are taken by value because they are used after an await, when a caller's
// references might no longer be valid.
QCoro::Task<QList<Order>> readVisibleOrders(cloud::CollectionReference orders, auth::AppUser viewer)
{
    if (OrderVisibility::canViewAllOrders(viewer)) {
        const cloud::QuerySnapshot snapshot = co_await orders.orderBy(kCreatedAt, cloud::Query::Direction::Descending).get();
        co_return visibleOrdersSorted(mergeOrderQueries(nullptr, snapshot), viewer);
    }
    const std::optional<QString> ownerId = offers::OfferOwnerIdentity::currentOwnerId(viewer);
    std::optional<cloud::QuerySnapshot> created;
    if (ownerId && !ownerId->isEmpty())
        created = co_await creatorQuery(orders, *ownerId).get();
    const cloud::QuerySnapshot granted = co_await grantQuery(orders, viewer).get();
    co_return FirestoreOrderRepository::mergeOwnAndGranted(created ? &*created : nullptr, granted, viewer);
}

} // namespace

QCoro::Task<QList<Order>> FirestoreOrderRepository::getOrders(std::optional<auth::AppUser> viewer)
{
    co_await FirebaseConnectivityGuard::requireAccess();
    if (!viewer)
        co_return QList<Order>();
    QCoro::Task<Caught<QList<Order>>> reading = caught(readVisibleOrders(collection(), *viewer));
    Caught<QList<Order>> read = co_await std::move(reading);
    if (!read.error)
        co_return std::move(*read.value);
    // A refusal is thrown on to the caller. Answering from the local copy would show orders that
    // the back end has just denied.
    if (isBackEndRefusal(read.error))
        std::rethrow_exception(read.error);
    // The error is thrown again only to find its type, so that the log can give the back end's
    // code and message. Both branches then go on to the local copy.
    try {
        std::rethrow_exception(read.error);
    } catch (const cloud::BackEndException &e) {
        qDebug().noquote() << QStringLiteral("Firestore orders query failed: ") + e.code() + QLatin1Char(' ') + e.message();
    } catch (...) {
        logOrderStoreFailure("Unexpected orders query error: ", read.error);
    }
    QCoro::Task<QList<Order>> cached = local_.getOrders(viewer);
    co_return co_await std::move(cached);
}

QCoro::Task<std::optional<Order>> FirestoreOrderRepository::getOrderById(QString id, std::optional<auth::AppUser> viewer)
{
    co_await FirebaseConnectivityGuard::requireAccess();
    if (!viewer)
        co_return std::nullopt;
    QCoro::Task<Caught<cloud::DocumentSnapshot>> reading = caught(collection().doc(id).get());
    Caught<cloud::DocumentSnapshot> read = co_await std::move(reading);
    std::exception_ptr failure = read.error;
    if (!failure) {
        if (!read.value->exists())
            co_return std::nullopt;
        try {
            Order order = OrderJson::fromDocument(*read.value);
            // An order hidden from the viewer gives the same answer as a missing one, so the
            // caller cannot tell the two apart.
            if (!OrderVisibility::canViewOrder(order, *viewer))
                co_return std::nullopt;
            co_return order;
        } catch (...) {
            // The error is kept and dealt with further down, because a coroutine cannot await
            // inside a catch block and the local lookup has to be awaited.
            failure = std::current_exception();
        }
    }
    // The back end keeps the order from this viewer: whatever this device remembers of it, the
    // viewer may not see it.
    if (isBackEndRefusal(failure))
        co_return std::nullopt;
    logOrderStoreFailure("Firestore order lookup failed: ", failure);
    QCoro::Task<std::optional<Order>> cached = local_.getOrderById(std::move(id), viewer);
    co_return co_await std::move(cached);
}

QCoro::Task<void> FirestoreOrderRepository::saveOrder(Order order)
{
    co_await FirebaseWriteGuard::requireWriteAccess();
    // A failed write throws here, before the local copy is touched. The order is moved away only
    // afterwards, since its id and fields are needed for this call.
    co_await collection().doc(order.id).set(OrderJson::toFirestore(order));
    QCoro::Task<void> copying = local_.saveOrder(std::move(order));
    co_await std::move(copying);
}

QCoro::Task<void> FirestoreOrderRepository::deleteOrder(QString id)
{
    co_await FirebaseWriteGuard::requireWriteAccess();
    // If the delete fails, the exception leaves the local copy with the order still in it, in step
    // with the cloud.
    co_await collection().doc(id).deleteDocument();
    QCoro::Task<void> dropping = local_.deleteOrder(std::move(id));
    co_await std::move(dropping);
}

QCoro::Task<void> FirestoreOrderRepository::updateVisibleToUserIds(QString orderId, QStringList userIds)
{
    co_await FirebaseWriteGuard::requireWriteAccess();
    cloud::ArrayValue ids;
    ids.reserve(size_t(userIds.size()));
    for (const QString &userId : userIds)
        ids.emplace_back(userId);
    cloud::MapValue fields;
    fields.emplace(kVisibleToUserIds, cloud::Value(std::move(ids)));
    // This writes the one field, where saveOrder sends the whole order, so other fields changed
    // meanwhile on another computer are kept. An empty list is stored as an empty array, after
    // which no viewer's grant query finds the order.
    co_await collection().doc(orderId).update(std::move(fields));
    QCoro::Task<void> following = local_.updateVisibleToUserIds(std::move(orderId), std::move(userIds));
    co_await std::move(following);
}

// Changes the local copy alone and sends nothing to the cloud; it is meant for an order that is
// already stored there.
void FirestoreOrderRepository::keepStoredOrder(const Order &order)
{
    local_.keepStoredOrder(order);
}

// Shared by the two lookups by offer; `field` chooses which link is compared. No viewer is passed
// in, so the result is what the back end returned, less unreadable documents, sorted by unit
// index.
QCoro::Task<QList<Order>> FirestoreOrderRepository::lookupByOffer(QString field, QString offerId, const char *failureLog)
{
    co_await FirebaseConnectivityGuard::requireAccess();
    QCoro::Task<Caught<cloud::QuerySnapshot>> reading = caught(collection().whereEqualTo(field, offerId).get());
    Caught<cloud::QuerySnapshot> read = co_await std::move(reading);
    if (!read.error)
        co_return ordersByUnit(mergeOrderQueries(nullptr, *read.value));
    if (isBackEndRefusal(read.error))
        std::rethrow_exception(read.error);
    logOrderStoreFailure(failureLog, read.error);
    const QList<Order> cached = local_.cachedOrders();
    QList<Order> matching;
    for (const Order &order : cached) {
        // The cached orders are plain structs, so each supported field name is matched to its
        // member by hand. Another field name would find nothing here, so a new lookup needs its
        // own case.
        if ((field == kSourceOfferId && order.sourceOfferId == offerId) || (field == kActiveSourceOfferId && order.activeSourceOfferId == offerId))
            matching.append(order);
    }
    co_return ordersByUnit(matching);
}

QCoro::Task<QList<Order>> FirestoreOrderRepository::getOrdersBySourceOfferId(QString offerId)
{
    QCoro::Task<QList<Order>> lookup = lookupByOffer(kSourceOfferId, std::move(offerId), "Firestore orders lookup failed: ");
    co_return co_await std::move(lookup);
}

QCoro::Task<QList<Order>> FirestoreOrderRepository::getOrdersByActiveSourceOfferId(QString offerId)
{
    QCoro::Task<QList<Order>> lookup =
        lookupByOffer(kActiveSourceOfferId, std::move(offerId), "Firestore active-source orders lookup failed: ");
    co_return co_await std::move(lookup);
}

// Errors are thrown to the caller and not answered from the local copy, so a failed read is not
// mistaken for an offer without orders. The second query runs only when the first finds nothing,
// as an order may point to the offer through its active source alone.
QCoro::Task<bool> FirestoreOrderRepository::hasLinkedOrderForOffer(QString offerId)
{
    co_await FirebaseConnectivityGuard::requireAccess();
    // One document answers the question; a damaged one still says that an order exists.
    const cloud::QuerySnapshot bySource = co_await collection().whereEqualTo(kSourceOfferId, offerId).limit(1).get();
    if (!bySource.empty())
        co_return true;
    const cloud::QuerySnapshot inForce = co_await collection().whereEqualTo(kActiveSourceOfferId, offerId).limit(1).get();
    co_return !inForce.empty();
}

OrderWatch FirestoreOrderRepository::watchOrder(QString id, std::optional<auth::AppUser> viewer, OrderCallback onOrder,
                                                ErrorCallback onError)
{
    if (!viewer) {
        // Nobody signed in sees no order.
        return OrderRepository::watchOrder(std::move(id), std::move(viewer), std::move(onOrder), std::move(onError));
    }
    return startListenerWatch<cloud::DocumentSnapshot>(
        [id](auto onNext, auto onFailure) { return collection().doc(id).addSnapshotListener(std::move(onNext), std::move(onFailure)); },
        [onOrder, viewer = *viewer](const cloud::DocumentSnapshot &snapshot) {
            if (!snapshot.exists()) {
                onOrder(std::nullopt);
                return;
            }
            try {
                const Order order = OrderJson::fromDocument(snapshot);
                // An order that stops being visible to the viewer is passed on as none, just like
                // a deleted one, so the screen does not keep showing its last state.
                onOrder(OrderVisibility::canViewOrder(order, viewer) ? std::optional<Order>(order) : std::nullopt);
            } catch (const std::exception &) {
                // No call is made for an unreadable version, so the caller keeps the last order it
                // was given.
                qDebug().noquote() << QStringLiteral("Unreadable order skipped: ") + snapshot.id();
            }
        },
        [onOrder, onError](std::exception_ptr error, bool ended) {
            // On a refusal the caller first gets none, which clears the order, and then the error
            // itself.
            if (isBackEndRefusal(error))
                onOrder(std::nullopt);
            if (onError)
                onError(error, ended);
        });
}

// Starts like watchOrders and shares its WatchState, but has a single query, no first page and no
// LiveList. Each snapshot is decoded in full and published in the query's order, so the first
// failure of the query ends the watch.
OrderWatch FirestoreOrderRepository::watchOrdersForAssemblyPlan(std::optional<auth::AppUser> viewer, OrdersCallback onOrders,
                                                                ErrorCallback onError)
{
    auto active = std::make_shared<bool>(true);
    auto state = std::make_shared<WatchState>(active);
    state->viewer = std::move(viewer);
    state->onOrders = std::move(onOrders);
    state->onError = std::move(onError);

    [](std::shared_ptr<WatchState> state) -> QCoro::Task<void> {
        std::exception_ptr failure;
        try {
            co_await FirebaseConnectivityGuard::requireAccess();
            if (!state->alive())
                co_return;
            if (!state->viewer) {
                state->publish({});
                state->end();
                co_return;
            }
            // Leaves out orders whose planned date is empty and gives the rest with the earliest
            // date first.
            const cloud::Query planned = collection()
                                             .whereNotEqualTo(kPlannedAssemblyDate, cloud::Value())
                                             .orderBy(kPlannedAssemblyDate, cloud::Query::Direction::Ascending);
            state->listen(planned,
                          [raw = state.get()](const cloud::QuerySnapshot &snapshot) {
                              QList<Order> orders;
                              for (const cloud::DocumentSnapshot &doc : snapshot.docs()) {
                                  if (std::optional<Order> order = readPlannedOrder(doc))
                                      orders.append(std::move(*order));
                              }
                              // The listener holds the state through `self`, so the raw pointer
                              // stays valid for as long as this callback can run.
                              raw->publish(orders);
                          },
                          state);
            co_return;
        } catch (...) {
            failure = std::current_exception();
        }
        state->fail(failure, true);
    }(state);

    return OrderWatch([state] { state->end(); }, active);
}

// The back end creates the orders; this side sends the request and reads the answer. Orders it
// reports as created are put in the local copy only, as they are already stored in the cloud. If
// the call or the reading of its answer throws, the local copy is left unchanged.
QCoro::Task<OrderCreationOutcome> FirestoreOrderRepository::createOrdersFromOffer(OrderCreationRequest request)
{
    co_await FirebaseWriteGuard::requireWriteAccess();
    const cloud::MapValue data = OrderCreationFunctions::requestData(request);
    QCoro::Task<cloud::MapValue> calling =
        FirebaseService::instance().functions().callable(OrderCreationFunctions::kCreateOrdersFromOffer).call(data);
    const cloud::MapValue answer = co_await std::move(calling);
    OrderCreationOutcome outcome = OrderCreationFunctions::readAnswer(answer);
    for (const Order &order : outcome.created)
        local_.keepStoredOrder(order);
    co_return outcome;
}

} // namespace features::orders
