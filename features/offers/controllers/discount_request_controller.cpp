/*
 * Raises discount requests and moves a pending one to cancelled, rejected or completed. Every
 * action asks the policy about the user's right before it writes, and the three answers share
 * saveAnswer, which writes only while the stored request is still pending. When another answer
 * came first, the list controller is synchronised and then DiscountRequestStaleStateException is
 * thrown, so the caller hears of it after the screens have caught up. Completing a request changes
 * the request alone; no price is written here.
 */
#include "features/offers/controllers/discount_request_controller.h"
#include "features/features_namespace.h"

#include "cloud/back_end_exception.h"
#include "core/startup/app_repository_registry.h"
#include "core/utils/app_clock.h"
#include "core/utils/caught.h"
#include "core/utils/invalid_argument_error.h"
#include "core/utils/state_error.h"
#include "features/auth/repositories/user_repository.h"
#include "features/offers/controllers/offers_list_controller.h"
#include "features/offers/domain/offers_errors.h"
#include "features/offers/repositories/discount_request_repository.h"
#include "features/offers/services/discount_request_manager_picker_service.h"
#include "features/offers/utils/discount_request_policy.h"
#include "features/offers/utils/discount_request_reason_validation.h"
#include "features/offers/domain/offer_visibility.h"

#include <QUuid>

#include <algorithm>

namespace features::offers {

namespace {

DiscountRequestRepository &repository()
{
    return core::AppRepositoryRegistry::discountRequestRepository();
}

cloud::Timestamp now()
{
    return cloud::Timestamp::fromMicrosecondsSinceEpoch(core::AppClock::instance().nowMicroseconds());
}

// Empty when the user has no owner id; createRequest refuses to go on in that case.
QString actorId(const auth::AppUser &user)
{
    return OfferOwnerIdentity::currentOwnerId(user).value_or(QString());
}

bool isPermissionDenied(const std::exception_ptr &error)
{
    // Rethrowing is how the type behind an exception_ptr is found. The pointer must hold an
    // exception, so callers test it for null first.
    try {
        std::rethrow_exception(error);
    } catch (const cloud::BackEndException &e) {
        return e.code() == QLatin1String(cloud::codes::kPermissionDenied);
    } catch (...) {
        return false;
    }
}

QCoro::Task<void> refreshBadges()
{
    co_await OffersListController::instance().refreshDiscountRequestListBadges();
}

// The request changed under the user: the list, the stored copies and the open detail page
// catch up before the caller hears of it.
QCoro::Task<void> syncStaleDiscountRequestState(QString offerId)
{
    co_await OffersListController::instance().syncDiscountRequestsFromNotification(std::move(offerId));
}

// Writes the answer only over a request that is still pending; otherwise nothing is written and
// the stale path runs.
QCoro::Task<DiscountRequest> saveAnswer(DiscountRequest answered)
{
    const bool written = co_await repository().saveRequestIfPending(answered);
    if (!written) {
        co_await syncStaleDiscountRequestState(answered.offerId);
        throw DiscountRequestStaleStateException();
    }
    // Comes after the write, so the badges are refreshed against the new state.
    co_await refreshBadges();
    co_return answered;
}

} // namespace

QCoro::Task<DiscountRequest> DiscountRequestController::createRequest(auth::AppUser manager, Offer offer, QString reason,
                                                                      bool requestedFromExistingOfferDetail, auth::AppUser requester)
{
    // The reason is judged and stored in the same trimmed form.
    const QString trimmed = reason.trimmed();
    if (!DiscountRequestReasonValidation::isValid(trimmed))
        throw core::InvalidArgumentError(QStringLiteral("reason"), QStringLiteral("Invalid discount request reason."));
    // The offer's pending request, if there is one, is part of what the policy decides on, so it
    // has to be read first.
    const std::optional<DiscountRequest> pending = co_await repository().getPendingRequestByOfferId(offer.id);
    if (!DiscountRequestPolicy::canRequestDiscount(offer, pending, requester))
        throw core::StateError(QStringLiteral("Discount request is not allowed for this offer."));
    const QString requesterId = actorId(requester);
    if (requesterId.isEmpty())
        throw core::StateError(QStringLiteral("Discount request requires a signed-in requester."));
    // The firm's own records decide, not the user object the caller passes.
    const QList<auth::AppUser> users = co_await core::AppRepositoryRegistry::userRepository().getUsers();
    const QList<auth::AppUser> managers = DiscountRequestManagerPickerService::eligibleManagers(requester, users);
    // Matched by id alone: the manager object passed in may be out of date in its other fields.
    const bool eligible = std::any_of(managers.begin(), managers.end(),
                                      [&manager](const auth::AppUser &candidate) { return candidate.id() == manager.id(); });
    if (!eligible)
        throw core::StateError(QStringLiteral("Discount request manager is not eligible."));

    DiscountRequest request;
    // The id is made here, before the save, so the caller gets the request back with its id
    // without another read.
    request.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    request.offerId = offer.id;
    request.offerNumber = offer.offerNumber;
    request.customerTitle = offer.customerTitle;
    request.requestedByUserId = requesterId;
    request.assignedManagerUserId = manager.id();
    request.reason = trimmed;
    request.status = DiscountRequestStatus::pending;
    request.requestedAt = now();
    // Kept with the request because an edit that fulfils a request raised from the detail page
    // gives the offer a fresh number.
    request.requestedFromExistingOfferDetail = requestedFromExistingOfferDetail;
    request.schemaVersion = DiscountRequest::kSchemaVersion;
    co_await repository().saveRequest(request);
    co_await refreshBadges();
    co_return request;
}

QCoro::Task<DiscountRequest> DiscountRequestController::cancelRequest(DiscountRequest request, auth::AppUser user)
{
    // The caller's copy may be old, so the stored one decides. When the read finds nothing, the
    // caller's copy stands in.
    const std::optional<DiscountRequest> reread = co_await repository().getRequestById(request.id);
    const DiscountRequest current = reread.value_or(request);
    if (current.status != DiscountRequestStatus::pending) {
        co_await syncStaleDiscountRequestState(current.offerId);
        throw DiscountRequestStaleStateException();
    }
    if (!DiscountRequestPolicy::canCancelDiscountRequest(current, user))
        throw core::StateError(QStringLiteral("User cannot cancel this discount request."));
    // The request can still be answered between the read above and this write, which saveAnswer
    // catches. The failure is taken as a value because the handling below has to await, and a
    // catch handler cannot.
    const core::Caught<DiscountRequest> saved = co_await core::caught(saveAnswer(current.copyWith(DiscountRequestStatus::cancelled)));
    if (!saved.error)
        co_return *saved.value;
    // The back end refuses a withdrawal of a request that is no longer the requester's to take
    // back; to the user that is the same news as an answer that came first.
    if (isPermissionDenied(saved.error)) {
        co_await syncStaleDiscountRequestState(current.offerId);
        throw DiscountRequestStaleStateException();
    }
    // This also passes on the stale-state exception of saveAnswer, which has already synchronised
    // the screens, so that work is not done twice.
    std::rethrow_exception(saved.error);
}

// Unlike cancelRequest, this does not read the request again: the policy judges the copy passed
// in, and the conditional write in saveAnswer finds out whether it is still pending.
QCoro::Task<DiscountRequest> DiscountRequestController::rejectRequest(QString reason, DiscountRequest request, auth::AppUser user)
{
    const QString trimmed = reason.trimmed();
    if (!DiscountRequestReasonValidation::isValid(trimmed))
        throw core::InvalidArgumentError(QStringLiteral("reason"), QStringLiteral("Invalid discount request rejection reason."));
    if (!DiscountRequestPolicy::canFulfillDiscountRequest(request, user))
        throw core::StateError(QStringLiteral("User cannot reject this discount request."));
    // The two empty arguments are the places where completeRequest passes its time and user; a
    // rejection fills the three after them with its own time, user and reason.
    co_return co_await saveAnswer(request.copyWith(DiscountRequestStatus::rejected, std::nullopt, std::nullopt, now(), actorId(user), trimmed));
}

QCoro::Task<DiscountRequest> DiscountRequestController::completeRequest(auth::AppUser user, DiscountRequest request)
{
    if (!DiscountRequestPolicy::canFulfillDiscountRequest(request, user))
        throw core::StateError(QStringLiteral("User cannot complete this discount request."));
    // If the requester cancelled in the meantime, nothing is written and the stale-state exception
    // is thrown instead of the completed request being returned.
    co_return co_await saveAnswer(request.copyWith(DiscountRequestStatus::completed, now(), actorId(user)));
}

} // namespace features::offers
