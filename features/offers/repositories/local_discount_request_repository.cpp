/*
 * Keeps discount requests in the preferences as one JSON text, which every call decodes afresh.
 * Reads turn the whole text into a map sorted by request id and pick from it. Writes go through
 * `mutate`, which decodes the text, applies one change to the map and encodes the result over the
 * old entry. When `storageKey` gives no key, reads find nothing and writes are left out without an
 * error.
 */
#include "features/offers/repositories/local_discount_request_repository.h"
#include "features/features_namespace.h"

#include "core/stores/local_preferences.h"
#include "features/offers/utils/discount_request_list_badge_resolver.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <memory>

namespace features::offers {

namespace {

QList<DiscountRequest> newestFirst(QList<DiscountRequest> requests)
{
    // Requests with an equal `requestedAt` come out in no fixed order, since std::sort does not
    // preserve the order of equal elements.
    std::sort(requests.begin(), requests.end(),
              [](const DiscountRequest &a, const DiscountRequest &b) { return a.requestedAt > b.requestedAt; });
    return requests;
}

} // namespace

LocalDiscountRequestRepository::LocalDiscountRequestRepository(Scope scope)
    : FirmScopedDeviceCache(scope)
{
}

LocalDiscountRequestRepository::Store LocalDiscountRequestRepository::loadAll() const
{
    Store store;
    const std::optional<QString> key = storageKey();
    if (!key)
        return store;
    const std::optional<QString> text = LocalPreferences::instance().getString(*key);
    if (!text || text->isEmpty())
        return store;
    // Text that is not a JSON object reads like a missing entry: a store without requests.
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    if (!document.isObject())
        return store;
    const QJsonObject members = document.object();
    for (auto it = members.begin(); it != members.end(); ++it) {
        if (!it.value().isObject())
            continue;
        DiscountRequest request = DiscountRequest::fromJson(it.value().toObject());
        // The map key is the id inside the request, not the member name. A member "a" whose
        // request has the id "b" is found under "b".
        store.insert(request.id, std::move(request));
    }
    return store;
}

void LocalDiscountRequestRepository::persistAll(const Store &store) const
{
    const std::optional<QString> key = storageKey();
    if (!key)
        return;
    QJsonObject members;
    for (auto it = store.cbegin(); it != store.cend(); ++it)
        members.insert(it.key(), it.value().toJson());
    LocalPreferences::instance().setString(*key, QString::fromUtf8(QJsonDocument(members).toJson(QJsonDocument::Compact)));
}

void LocalDiscountRequestRepository::mutate(const std::function<void(Store &)> &change) const
{
    // Without a key `change` is not even called, so results that a callback sets keep their
    // initial value.
    if (!storageKey())
        return;
    Store store = loadAll();
    change(store);
    persistAll(store);
}

QCoro::Task<void> LocalDiscountRequestRepository::saveRequest(DiscountRequest request)
{
    mutate([&request](Store &store) { store.insert(request.id, request); });
    co_return;
}

QCoro::Task<bool> LocalDiscountRequestRepository::saveRequestIfPending(DiscountRequest request)
{
    // Stays false when there is no storage key, when the id is not stored, or when the stored
    // request is no longer pending.
    bool written = false;
    mutate([&request, &written](Store &store) {
        const auto it = store.find(request.id);
        // The stored status decides, not that of the new request, so a pending request can be
        // replaced by its completed form, but a completed one stays as it is.
        if (it == store.end() || it->status != DiscountRequestStatus::pending)
            return;
        *it = request;
        written = true;
    });
    co_return written;
}

QCoro::Task<std::optional<DiscountRequest>> LocalDiscountRequestRepository::getRequestById(QString id)
{
    const Store store = loadAll();
    const auto it = store.constFind(id);
    if (it == store.cend())
        co_return std::nullopt;
    co_return it.value();
}

QCoro::Task<QList<DiscountRequest>> LocalDiscountRequestRepository::getRequestsByOfferId(QString offerId)
{
    QList<DiscountRequest> matching;
    for (const DiscountRequest &request : loadAll()) {
        if (request.offerId == offerId)
            matching.append(request);
    }
    co_return newestFirst(std::move(matching));
}

QCoro::Task<std::optional<DiscountRequest>> LocalDiscountRequestRepository::getPendingRequestByOfferId(QString offerId)
{
    // The map runs in order of ids, not of time: with pending requests "a" and "b" for the offer,
    // "a" is returned even if "b" was requested later.
    for (const DiscountRequest &request : loadAll()) {
        if (request.offerId == offerId && request.status == DiscountRequestStatus::pending)
            co_return request;
    }
    co_return std::nullopt;
}

QCoro::Task<DiscountRequestRepository::BadgeMap>
LocalDiscountRequestRepository::getDiscountRequestListBadgeByOfferId(std::optional<QString> requesterUserId)
{
    QList<DiscountRequest> counted;
    // An empty requester id counts as none, and then everyone's requests are counted. The id is
    // dereferenced below only when this is true.
    const bool filtered = requesterUserId && !requesterUserId->isEmpty();
    for (const DiscountRequest &request : loadAll()) {
        if (!filtered || request.requestedByUserId == *requesterUserId)
            counted.append(request);
    }
    co_return DiscountRequestListBadgeResolver::resolveBadges(counted);
}

OfferWatch LocalDiscountRequestRepository::watchDiscountRequestListBadgeByOfferId(std::optional<QString> requesterUserId,
                                                                                  BadgesCallback onBadges, ErrorCallback onError)
{
    // The watch handle shares this flag with the running delivery, and cancelling the handle
    // clears it.
    const std::shared_ptr<bool> active =
        deliverOnce(getDiscountRequestListBadgeByOfferId(std::move(requesterUserId)), std::move(onBadges), std::move(onError));
    return OfferWatch([active] { *active = false; }, active);
}

QCoro::Task<void> LocalDiscountRequestRepository::clearPendingRequestsForOfferId(QString offerId)
{
    mutate([&offerId](Store &store) {
        // Both conditions must hold, so the offer's decided or cancelled requests stay, as do the
        // pending ones of other offers.
        store.removeIf([&offerId](const auto &entry) {
            return entry.value().offerId == offerId && entry.value().status == DiscountRequestStatus::pending;
        });
    });
    co_return;
}

QCoro::Task<void> LocalDiscountRequestRepository::replaceRequestsForOfferId(QString offerId, QList<DiscountRequest> requests)
{
    mutate([&offerId, &requests](Store &store) {
        // Removal comes before the inserts, so an empty list simply clears the offer. In the other
        // order the new requests for this offer would be removed again.
        store.removeIf([&offerId](const auto &entry) { return entry.value().offerId == offerId; });
        for (const DiscountRequest &request : requests)
            store.insert(request.id, request);
    });
    co_return;
}

QCoro::Task<void> LocalDiscountRequestRepository::replaceListBadgeRequests(QList<DiscountRequest> requests)
{
    mutate([&requests](Store &store) {
        // A cancelled request stays unless the new list has one with the same id, which then
        // replaces it in the insert below.
        store.removeIf([](const auto &entry) { return entry.value().status != DiscountRequestStatus::cancelled; });
        for (const DiscountRequest &request : requests)
            store.insert(request.id, request);
    });
    co_return;
}

} // namespace features::offers
