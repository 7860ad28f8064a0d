#pragma once

#include "core/stores/firm_scoped_device_cache.h"
#include "features/features_namespace.h"
#include "features/offers/repositories/discount_request_repository.h"

#include <QMap>

#include <functional>

namespace features::offers {

// Discount requests kept in one preference entry: a JSON object mapping each request id to the
// request's JSON form.
//
// In the local-only mode the entry is the whole store and lives under "discount_requests_v1".
// Behind the back end it is a cache of one firm: its key carries the company and product ids,
// other firms' entries are dropped as soon as this one is used, and a sign-out drops them all.
//
// Every change reads the whole entry, changes it and writes it back in one step that never
// waits, so overlapping operations on the one event loop cannot drop each other's change.
class LocalDiscountRequestRepository : public DiscountRequestRepository,
                                       public core::FirmScopedDeviceCache<LocalDiscountRequestRepository> {
public:
    static constexpr const char *kStorageKey = "discount_requests_v1";

    explicit LocalDiscountRequestRepository(Scope scope = Scope::device);

    QCoro::Task<void> saveRequest(DiscountRequest request) override;
    QCoro::Task<bool> saveRequestIfPending(DiscountRequest request) override;
    QCoro::Task<std::optional<DiscountRequest>> getRequestById(QString id) override;
    QCoro::Task<QList<DiscountRequest>> getRequestsByOfferId(QString offerId) override;
    // The first in store order.
    QCoro::Task<std::optional<DiscountRequest>> getPendingRequestByOfferId(QString offerId) override;
    // Every stored request counts, whatever its status.
    QCoro::Task<BadgeMap> getDiscountRequestListBadgeByOfferId(std::optional<QString> requesterUserId) override;
    // Emits the stored badges once, then ends.
    OfferWatch watchDiscountRequestListBadgeByOfferId(std::optional<QString> requesterUserId, BadgesCallback onBadges,
                                                       ErrorCallback onError = {}) override;

    // Keeping the cache in line with the server.
    QCoro::Task<void> clearPendingRequestsForOfferId(QString offerId);
    QCoro::Task<void> replaceRequestsForOfferId(QString offerId, QList<DiscountRequest> requests);
    // Drops every pending, completed and rejected request, of any offer and requester; cancelled
    // ones stay.
    QCoro::Task<void> replaceListBadgeRequests(QList<DiscountRequest> requests);

private:
    using Store = QMap<QString, DiscountRequest>;

    Store loadAll() const;
    void persistAll(const Store &store) const;
    // Read, change and write back without a wait in between.
    void mutate(const std::function<void(Store &)> &change) const;
};

} // namespace features::offers
