#include "features/offers/repositories/firestore_offer_repository.h"
#include "features/features_namespace.h"

#include "cloud/back_end_exception.h"
#include "cloud/documents/document_reference.h"
#include "cloud/documents/document_snapshot.h"
#include "cloud/documents/listener_registration.h"
#include "cloud/functions/back_end_functions.h"
#include "core/firebase/firebase_service.h"
#include "core/firebase/firestore_scope.h"
#include "core/firebase/live_list.h"
#include "core/firebase/paged_live_list.h"
#include "core/services/firebase_connectivity_guard.h"
#include "core/services/firebase_write_guard.h"
#include "core/utils/caught.h"
#include "core/utils/error_description.h"
#include "features/offers/backend/offer_pricing_functions.h"
#include "features/offers/domain/offers_errors.h"
#include "features/offers/repositories/repository_listener_watch.h"
#include "features/offers/utils/offer_list_comparison.h"
#include "features/offers/utils/offer_list_filter.h"
#include "features/offers/domain/offer_list_keys.h"
#include "features/offers/utils/offer_money.h"
#include "features/offers/domain/offer_sort.h"
#include "features/offers/domain/offer_visibility.h"

#include <QDebug>
#include <QSet>

#include <memory>
#include <utility>
#include <vector>

namespace features::offers {

namespace {

const QString kDate = QStringLiteral("date");
const QString kCreatedByUserId = QStringLiteral("createdByUserId");
const QString kVisibleToUserIds = QStringLiteral("visibleToUserIds");

void logFailure(const char *prefix, std::exception_ptr error)
{
    qDebug().noquote() << QString::fromLatin1(prefix) + describeError(error);
}

// The offer of a document, or none for one that does not read as an offer: it is logged and
// left out of the list, so one damaged document never hides the firm's other offers.
std::optional<Offer> readOffer(const cloud::DocumentSnapshot &doc)
{
    try {
        return Offer::fromDocument(doc);
    } catch (const std::exception &) {
        qDebug().noquote() << QStringLiteral("Unreadable offer skipped: ") + doc.id() + QStringLiteral(": ")
                                  + describeError(std::current_exception());
        return std::nullopt;
    }
}

// The viewer's own offers first, then the ones granted to them that are not among those: one
// copy of each, the creator query's copy winning.
QList<Offer> mergeCreatorAndGrants(const cloud::QuerySnapshot *creator, const cloud::QuerySnapshot &grant)
{
    QList<Offer> offers;
    QSet<QString> ids;
    if (creator) {
        for (const cloud::DocumentSnapshot &doc : creator->docs()) {
            ids.insert(doc.id());
            if (std::optional<Offer> offer = readOffer(doc))
                offers.append(std::move(*offer));
        }
    }
    for (const cloud::DocumentSnapshot &doc : grant.docs()) {
        if (ids.contains(doc.id()))
            continue;
        if (std::optional<Offer> offer = readOffer(doc))
            offers.append(std::move(*offer));
    }
    return offers;
}

// How many offers the list's first screen reads before the rest: a page of the date index.
constexpr qint64 kFirstPage = 50;

// One live offers list. Its listeners keep it alive until it is cancelled or ends.
struct WatchState {
    std::shared_ptr<bool> active;
    auth::AppUser viewer;
    OfferRepository::OffersCallback onOffers;
    OfferRepository::ErrorCallback onError;
    std::vector<cloud::ListenerRegistration> registrations;
    int liveQueries = 0;
    // The list of the live queries, the creator query's first where there are two.
    std::optional<core::LiveList<Offer>> list;
    // The first screen's page while the live queries have not answered yet: their first list is
    // not shown again when it is that page (a firm with a page of records or fewer).
    std::optional<QList<Offer>> firstPage;

    WatchState(std::shared_ptr<bool> active_, auth::AppUser viewer_)
        : active(std::move(active_))
        , viewer(std::move(viewer_))
    {
    }

    bool alive() const { return *active; }

    void end()
    {
        *active = false;
        for (cloud::ListenerRegistration &registration : registrations)
            registration.remove();
        registrations.clear();
    }

    void publish(const QList<Offer> &offers, const OfferRepository::ListChange &change = {})
    {
        if (alive() && onOffers)
            onOffers(offers, change);
    }

    void fail(std::exception_ptr error, bool ended)
    {
        if (!alive())
            return;
        if (ended)
            end();
        if (onError)
            onError(error, ended);
    }

    // A listener that failed has ended; the watch goes on while another one still runs.
    void queryFailed(const cloud::BackEndException &error)
    {
        --liveQueries;
        fail(std::make_exception_ptr(error), liveQueries <= 0);
    }

    void makeList(int queries)
    {
        const auth::AppUser shownTo = viewer;
        list.emplace(
            queries, readOffer, [](const Offer &offer) { return offer.id; },
            [shownTo](const Offer &offer) { return OfferVisibility::listsForViewer(offer, shownTo); },
            [](const Offer &a, const Offer &b) { return compareOffersByNumberDesc(a, b) < 0; }, sortOffersByNumberDesc);
    }

    // Once every query answered, every answer of any makes a new list.
    void deliver(int query, const cloud::QuerySnapshot &snapshot)
    {
        list->take(query, snapshot);
        if (!list->ready())
            return;
        const std::optional<QList<Offer>> page = std::exchange(firstPage, std::nullopt);
        if (page && sameOfferLists(*page, list->list()))
            return;
        // The change list tells which offers the new list may differ in (the first is built whole).
        publish(list->list(), OfferRepository::ListChange{list->lastChanged()});
    }

    // The listener holds the state until the watch ends: a watch lives on when its handle is
    // dropped.
    void listen(const cloud::Query &query, int index, const std::shared_ptr<WatchState> &self)
    {
        ++liveQueries;
        registrations.push_back(query.addSnapshotListener(
            [self, index](const cloud::QuerySnapshot &snapshot) {
                if (self->alive())
                    self->deliver(index, snapshot);
            },
            [self](const cloud::BackEndException &error) { self->queryFailed(error); }));
    }
};

// The newest offers of the queries, as the list shows them, for the first screen while the whole
// list loads behind it. A page that cannot be read shows nothing: the live queries report why.
QCoro::Task<std::optional<QList<Offer>>> readFirstPage(std::vector<cloud::Query> queries, auth::AppUser viewer)
{
    std::vector<cloud::QuerySnapshot> pages;
    for (const cloud::Query &query : queries) {
        QCoro::Task<Caught<cloud::QuerySnapshot>> reading =
            caught(query.orderBy(kDate, cloud::Query::Direction::Descending).limit(kFirstPage).get());
        Caught<cloud::QuerySnapshot> page = co_await std::move(reading);
        if (page.error) {
            logFailure("Offers first page not read: ", page.error);
            co_return std::nullopt;
        }
        pages.push_back(std::move(*page.value));
    }
    QList<Offer> offers = pages.size() == 1 ? mergeCreatorAndGrants(nullptr, pages[0]) : mergeCreatorAndGrants(&pages[0], pages[1]);
    // Of two pages merged, only the newest offers of both are surely among the list's newest.
    offers = sortOffersByDateDesc(std::move(offers));
    if (offers.size() > kFirstPage)
        offers.resize(kFirstPage);
    co_return OfferVisibility::filterForViewer(offers, viewer);
}

} // namespace

FirestoreOfferRepository::FirestoreOfferRepository(LocalOfferRepository local)
    : local_(std::move(local))
{
}

cloud::CollectionReference FirestoreOfferRepository::collection()
{
    return FirestoreScope::active().offersCollection();
}

QList<Offer> FirestoreOfferRepository::mapDocuments(const cloud::QuerySnapshot &snapshot)
{
    return mergeCreatorAndGrants(nullptr, snapshot);
}

OfferWatch FirestoreOfferRepository::watchOffers(std::optional<auth::AppUser> viewer, OffersCallback onOffers, ErrorCallback onError)
{
    auto active = std::make_shared<bool>(true);
    // The state lives in the listeners' callbacks and in the cancel action; without a viewer
    // there are neither, so the coroutine holds it.
    auto state = std::make_shared<WatchState>(active, viewer.value_or(auth::AppUser(QString(), QString(), QString())));
    state->onOffers = std::move(onOffers);
    state->onError = std::move(onError);

    [](std::shared_ptr<WatchState> state, bool hasViewer) -> QCoro::Task<void> {
        std::exception_ptr failure;
        try {
            co_await FirebaseConnectivityGuard::requireAccess();
            if (!state->alive())
                co_return;
            if (!hasViewer) {
                state->publish({});
                state->end();
                co_return;
            }
            const cloud::CollectionReference offers = collection();
            // The live queries. The first page is read from the whole collection for every viewer:
            // the access rules give a member who sees only its own and granted records exactly
            // those, and the store reads that member's page from the ranges of its hint's pairs.
            std::vector<cloud::Query> queries;
            const std::vector<cloud::Query> pages{offers};
            if (OrderVisibility::canViewAllOrders(state->viewer)) {
                // The date order only keeps the listened result stable; lists go by number.
                queries.push_back(offers.orderBy(kDate, cloud::Query::Direction::Descending));
            } else {
                const std::optional<QString> ownerId = OfferOwnerIdentity::currentOwnerId(state->viewer);
                if (ownerId && !ownerId->isEmpty())
                    queries.push_back(offers.whereEqualTo(kCreatedByUserId, *ownerId));
                queries.push_back(offers.whereArrayContains(kVisibleToUserIds, state->viewer.id()));
            }
            // The first screen comes from a page of the date index; the live queries read the
            // whole list behind it.
            QCoro::Task<std::optional<QList<Offer>>> paging = readFirstPage(pages, state->viewer);
            const std::optional<QList<Offer>> firstPage = co_await std::move(paging);
            if (!state->alive())
                co_return;
            if (firstPage && !firstPage->isEmpty()) {
                state->firstPage = firstPage;
                state->publish(*firstPage);
            }
            state->makeList(int(queries.size()));
            for (size_t i = 0; i < queries.size() && state->alive(); ++i)
                state->listen(queries[i], int(i), state);
            co_return;
        } catch (...) {
            failure = std::current_exception();
        }
        state->fail(failure, true);
    }(state, viewer.has_value());

    return OfferWatch([state] { state->end(); }, active);
}

// The list's one query of the whole collection; the access rules narrow it to what the viewer
// sees.
cloud::Query FirestoreOfferRepository::listQuery(const cloud::Query &offers, const OfferListQuery &query)
{
    cloud::Query q = offers;
    if (const std::optional<OfferListFilter::Range> range = OfferListFilter::dateRange(query.period, query.now)) {
        q = q.whereGreaterThanOrEqualTo(kDate, cloud::Timestamp::fromDateTime(range->from))
                .whereLessThan(kDate, cloud::Timestamp::fromDateTime(range->until));
    }
    if (query.period == OfferListPeriodFilter::approved)
        q = q.whereEqualTo(OfferListKeys::kHasActiveOrder, true);
    if (const std::optional<cloud::Value> needles = OfferListKeys::searchNeedles(query.search, query.users, query.includePreparedBy))
        q = q.where(OfferListKeys::kSearch, cloud::Query::Operator::ContainsText, *needles);
    return q.orderBy(OfferListKeys::kListOrder, cloud::Query::Direction::Descending);
}

core::PagedLiveList<Offer>::Setup FirestoreOfferRepository::listSetup(const std::optional<auth::AppUser> &viewer, PagesCallback onOffers,
                                                                      ErrorCallback onError)
{
    const auth::AppUser shownTo = viewer.value_or(auth::AppUser(QString(), QString(), QString()));
    core::PagedLiveList<Offer>::Setup setup;
    setup.pageSize = kListPageSize;
    setup.read = [shownTo](const cloud::DocumentSnapshot &doc) -> std::optional<Offer> {
        std::optional<Offer> offer = readOffer(doc);
        if (offer && !OfferVisibility::listsForViewer(*offer, shownTo))
            return std::nullopt;
        return offer;
    };
    setup.id = [](const Offer &offer) { return offer.id; };
    setup.before = [](const Offer &a, const Offer &b) { return compareOffersByNumberDesc(a, b) < 0; };
    setup.cursor = [](const cloud::DocumentSnapshot &doc) {
        return cloud::ArrayValue{OfferListKeys::listOrder(doc.data()).value_or(cloud::Value()), cloud::Value(doc.id())};
    };
    setup.deliver = [onOffers](const core::PagedLiveList<Offer>::Delivery &delivery) {
        if (onOffers)
            onOffers(delivery.list, ListChange{delivery.changed}, delivery.atEnd);
    };
    setup.fail = [onError](const cloud::BackEndException &error) {
        if (onError)
            onError(std::make_exception_ptr(error), true);
    };
    return setup;
}

core::PagedWatch FirestoreOfferRepository::watchOfferPages(std::optional<auth::AppUser> viewer, OfferListQuery query, PagesCallback onOffers,
                                                           ErrorCallback onError)
{
    return core::startPagedWatch<Offer>(
        listSetup(viewer, onOffers, onError), [query] { return listQuery(collection(), query); }, viewer.has_value(),
        [onError](std::exception_ptr blocked) {
            if (onError)
                onError(blocked, true);
        });
}

QCoro::Task<qint64> FirestoreOfferRepository::countOffers(std::optional<auth::AppUser> viewer, OfferListQuery query)
{
    co_await FirebaseConnectivityGuard::requireAccess();
    if (!viewer)
        co_return 0;
    co_return co_await listQuery(collection(), query).count();
}

QCoro::Task<QList<Offer>> FirestoreOfferRepository::readVisibleOffers(auth::AppUser viewer)
{
    const cloud::CollectionReference offers = collection();
    if (OrderVisibility::canViewAllOrders(viewer)) {
        const cloud::QuerySnapshot snapshot = co_await offers.orderBy(kDate, cloud::Query::Direction::Descending).get();
        // An empty firm stays empty: this device's offers are never copied into it.
        if (snapshot.empty())
            co_return QList<Offer>();
        co_return OfferVisibility::filterForViewer(mapDocuments(snapshot), viewer);
    }
    const std::optional<QString> ownerId = OfferOwnerIdentity::currentOwnerId(viewer);
    std::optional<cloud::QuerySnapshot> created;
    if (ownerId && !ownerId->isEmpty())
        created = co_await offers.whereEqualTo(kCreatedByUserId, *ownerId).get();
    const cloud::QuerySnapshot granted = co_await offers.whereArrayContains(kVisibleToUserIds, viewer.id()).get();
    co_return OfferVisibility::filterForViewer(mergeCreatorAndGrants(created ? &*created : nullptr, granted), viewer);
}

QCoro::Task<QList<Offer>> FirestoreOfferRepository::getOffers(std::optional<auth::AppUser> viewer)
{
    co_await FirebaseConnectivityGuard::requireAccess();
    if (!viewer)
        co_return QList<Offer>();

    QCoro::Task<Caught<QList<Offer>>> reading = caught(readVisibleOffers(*viewer));
    Caught<QList<Offer>> read = co_await std::move(reading);
    if (!read.error)
        co_return std::move(*read.value);

    bool refusedByBackEnd = false;
    try {
        std::rethrow_exception(read.error);
    } catch (const cloud::BackEndException &e) {
        refusedByBackEnd = true;
        qDebug().noquote() << QStringLiteral("Firestore offers query failed: ") + e.code() + QLatin1Char(' ') + e.message();
    } catch (...) {
        logFailure("Unexpected offers query error: ", read.error);
    }

    if (refusedByBackEnd) {
        // The whole collection, as far as the rules let this viewer read it.
        QCoro::Task<Caught<cloud::QuerySnapshot>> wholeRead = caught(collection().get());
        Caught<cloud::QuerySnapshot> whole = co_await std::move(wholeRead);
        std::exception_ptr fallbackError = whole.error;
        if (!fallbackError) {
            try {
                co_return OfferVisibility::filterForViewer(mapDocuments(*whole.value), *viewer);
            } catch (...) {
                fallbackError = std::current_exception();
            }
        }
        logFailure("Firestore offers fallback query failed: ", fallbackError);
    }
    QCoro::Task<QList<Offer>> local = local_.getOffers(viewer);
    co_return co_await std::move(local);
}

QCoro::Task<std::optional<Offer>> FirestoreOfferRepository::getOfferById(QString id)
{
    co_await FirebaseConnectivityGuard::requireAccess();
    QCoro::Task<Caught<std::optional<Offer>>> reading = caught([](QString id) -> QCoro::Task<std::optional<Offer>> {
        const cloud::DocumentSnapshot doc = co_await collection().doc(id).get();
        if (!doc.exists())
            co_return std::nullopt;
        co_return Offer::fromDocument(doc);
    }(id));
    Caught<std::optional<Offer>> read = co_await std::move(reading);
    if (!read.error)
        co_return std::move(*read.value);
    logFailure("Firestore offer lookup failed: ", read.error);
    QCoro::Task<std::optional<Offer>> local = local_.getOfferById(std::move(id));
    co_return co_await std::move(local);
}

QCoro::Task<void> FirestoreOfferRepository::saveOffer(Offer offer)
{
    OfferMoney::assertFinite(offer);
    co_await FirebaseWriteGuard::requireWriteAccess();
    co_await collection().doc(offer.id).set(offer.toFirestore());
}

namespace {

// The back end's refusals that the screens already know by their own names.
QCoro::Task<cloud::MapValue> callOfferFunction(QString name, cloud::MapValue data)
{
    QCoro::Task<Caught<cloud::MapValue>> calling = caught(FirebaseService::instance().functions().callable(name).call(std::move(data)));
    Caught<cloud::MapValue> answer = co_await std::move(calling);
    if (!answer.error)
        co_return std::move(*answer.value);
    try {
        std::rethrow_exception(answer.error);
    } catch (const cloud::BackEndException &e) {
        if (e.code() == QLatin1String(cloud::codes::kFailedPrecondition))
            throw OfferPriceBelowStaffFloorException();
        if (e.code() == QLatin1String(cloud::codes::kAlreadyExists))
            throw RevisionOfferConflictException();
        throw;
    }
}

cloud::MapValue creationData(const Offer &offer, const OfferCreation &creation)
{
    cloud::MapValue data;
    data[QStringLiteral("offer")] = cloud::Value(offer.toFirestore());
    if (creation.discountRequestId)
        data[QStringLiteral("discountRequestId")] = *creation.discountRequestId;
    if (!creation.groupedOrderIds.isEmpty()) {
        cloud::ArrayValue ids;
        for (const QString &id : creation.groupedOrderIds)
            ids.emplace_back(id);
        data[QStringLiteral("groupedOrderIds")] = cloud::Value(std::move(ids));
    }
    return data;
}

cloud::MapValue pricingData(const QString &id, const Offer::PricingUpdate &update, bool renumber)
{
    cloud::MapValue data;
    data[QStringLiteral("offerId")] = id;
    data[QStringLiteral("pricing")] = cloud::Value(OfferPricingFunctions::encodePricing(update));
    data[QStringLiteral("renumber")] = renumber;
    return data;
}

} // namespace

QCoro::Task<Offer> FirestoreOfferRepository::createOffer(Offer offer, OfferCreation creation)
{
    co_await FirebaseWriteGuard::requireWriteAccess();
    const cloud::MapValue data = creationData(offer, creation);
    const cloud::MapValue answer = co_await callOfferFunction(OfferPricingFunctions::kCreateOffer, data);
    const auto id = answer.find(QStringLiteral("offerId"));
    const auto number = answer.find(QStringLiteral("offerNumber"));
    if (id != answer.end() && id->second.isString())
        offer.id = id->second.toString();
    if (number != answer.end() && number->second.isString())
        offer.offerNumber = number->second.toString();
    co_return offer;
}

QCoro::Task<Offer> FirestoreOfferRepository::updateOfferPricing(QString id, Offer::PricingUpdate update, bool renumber)
{
    co_await FirebaseWriteGuard::requireWriteAccess();
    const cloud::MapValue data = pricingData(id, update, renumber);
    const cloud::MapValue answer = co_await callOfferFunction(OfferPricingFunctions::kUpdateOfferPricing, data);
    const auto stored = answer.find(QStringLiteral("offer"));
    if (stored == answer.end() || !stored->second.isMap())
        throw cloud::BackEndException(QStringLiteral("functions"), QStringLiteral("internal"), QStringLiteral("The back end answered no offer."));
    co_return Offer::fromFirestore(id, stored->second.toMap());
}

QCoro::Task<void> FirestoreOfferRepository::deleteOffer(QString id)
{
    co_await FirebaseWriteGuard::requireWriteAccess();
    co_await collection().doc(id).deleteDocument();
    // The offer is gone from the firm; a local copy that cannot be dropped (the local step logs
    // why) must not make the delete read as failed.
    QCoro::Task<Caught<void>> dropping = caught(local_.deleteOffer(id));
    co_await std::move(dropping);
}

QCoro::Task<void> FirestoreOfferRepository::updateVisibleToUserIds(QString id, QStringList userIds)
{
    co_await FirebaseWriteGuard::requireWriteAccess();
    cloud::ArrayValue ids;
    ids.reserve(size_t(userIds.size()));
    for (const QString &userId : userIds)
        ids.emplace_back(userId);
    cloud::MapValue fields;
    fields.emplace(kVisibleToUserIds, cloud::Value(std::move(ids)));
    co_await collection().doc(id).update(std::move(fields));
    // The new list is stored; the local copy follows it at best effort.
    QCoro::Task<Caught<void>> following = caught(local_.updateVisibleToUserIds(id, userIds));
    const Caught<void> followed = co_await std::move(following);
    if (followed.error)
        logFailure("Error saving offer locally: ", followed.error);
}

OfferWatch FirestoreOfferRepository::watchOffer(QString id, OfferCallback onOffer)
{
    auto state = std::make_shared<RepositoryListenerWatch>();
    [](std::shared_ptr<RepositoryListenerWatch> state, QString id, OfferCallback onOffer) -> QCoro::Task<void> {
        const bool admitted = co_await RepositoryListenerWatch::admit(state);
        if (!admitted)
            co_return;
        const std::weak_ptr<RepositoryListenerWatch> weak = state;
        state->registration = collection().doc(id).addSnapshotListener(
            [weak, onOffer, id](const cloud::DocumentSnapshot &doc) {
                const std::shared_ptr<RepositoryListenerWatch> live = weak.lock();
                if (!live || !*live->active || !doc.exists() || !onOffer)
                    return;
                std::optional<Offer> offer;
                try {
                    offer = Offer::fromDocument(doc);
                } catch (...) {
                    logFailure("Offer watch could not read the stored offer: ", std::current_exception());
                    return;
                }
                onOffer(*offer);
            },
            [weak, id](const cloud::BackEndException &error) {
                qDebug().noquote() << QStringLiteral("Offer watch of %1 ended: %2 %3").arg(id, error.code(), error.message());
                if (const std::shared_ptr<RepositoryListenerWatch> live = weak.lock())
                    *live->active = false;
            });
    }(state, std::move(id), std::move(onOffer));
    return OfferWatch([state] { state->end(); }, state->active);
}

} // namespace features::offers
