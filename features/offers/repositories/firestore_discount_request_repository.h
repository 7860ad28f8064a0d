#pragma once

#include "cloud/documents/collection_reference.h"
#include "cloud/documents/document_snapshot.h"
#include "features/features_namespace.h"
#include "features/offers/repositories/discount_request_repository.h"
#include "features/offers/repositories/local_discount_request_repository.h"

#include <memory>

namespace features::offers {

// Discount requests as documents of "discount_requests" under the active tenant's product root,
// one per request under its id, with a firm-scoped local cache. Every call passes the
// connectivity guard first; its block reaches the caller unchanged and nothing local answers
// then. Reads always ask the server; a read that fails is logged and answered from the cache,
// which may be older than the server. Writes have no fallback and leave the cache alone when
// they fail.
class FirestoreDiscountRequestRepository : public DiscountRequestRepository {
public:
    explicit FirestoreDiscountRequestRepository(
        LocalDiscountRequestRepository local = LocalDiscountRequestRepository(LocalDiscountRequestRepository::Scope::firm));

    // A pending request replaces the whole document; any later status only patches the keys
    // that status changes, on a document that must exist.
    QCoro::Task<void> saveRequest(DiscountRequest request) override;
    // A transaction: the document is read from the server and patched only while it is pending,
    // so an answer given meanwhile on another device is never overwritten.
    QCoro::Task<bool> saveRequestIfPending(DiscountRequest request) override;
    QCoro::Task<std::optional<DiscountRequest>> getRequestById(QString id) override;
    QCoro::Task<QList<DiscountRequest>> getRequestsByOfferId(QString offerId) override;
    QCoro::Task<std::optional<DiscountRequest>> getPendingRequestByOfferId(QString offerId) override;
    // Cancelled requests never count.
    QCoro::Task<BadgeMap> getDiscountRequestListBadgeByOfferId(std::optional<QString> requesterUserId) override;
    // One map per snapshot. A snapshot whose documents cannot be read is reported with `ended`
    // false and the stream goes on; a listener error ends the listener, so it ends the stream, as
    // the connectivity block does.
    OfferWatch watchDiscountRequestListBadgeByOfferId(std::optional<QString> requesterUserId, BadgesCallback onBadges,
                                                       ErrorCallback onError = {}) override;
    // One live query of the offers' requests per group of offer ids (core::IdGroupWatch), the
    // caller's own only where it sees only its own.
    OfferWatch watchDiscountRequestListBadgesOfOffers(std::optional<QString> requesterUserId, QStringList offerIds, BadgesCallback onBadges,
                                                      ErrorCallback onError = {}) override;
    QCoro::Task<BadgeMap> getDiscountRequestListBadgesOfOffers(std::optional<QString> requesterUserId, QStringList offerIds) override;
    OfferWatch watchRequestsOfOffer(QString offerId, std::function<void()> onChange) override;

    LocalDiscountRequestRepository &local() { return *local_; }

    static cloud::MapValue encodeRequest(const DiscountRequest &request);
    // None for a pending request, which is written whole.
    static std::optional<cloud::MapValue> encodeLifecyclePatch(const DiscountRequest &request);
    static DiscountRequest mapRequestDocument(const cloud::DocumentSnapshot &document);

private:
    std::shared_ptr<LocalDiscountRequestRepository> local_;
};

} // namespace features::offers
