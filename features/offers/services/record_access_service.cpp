/*
 * Saves who may see a record. The id list is normalised first; then an order goes to the installed
 * writer, while an offer is read again, checked against the signed-in user and updated in the
 * repository. The writer sits in one process-wide slot, so it must be installed before an order is
 * saved. Both paths return the normalised list only after the write has finished.
 */
#include "features/offers/services/record_access_service.h"
#include "features/features_namespace.h"

#include "core/startup/app_repository_registry.h"
#include "core/utils/state_error.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/offers/domain/offers_errors.h"
#include "features/offers/repositories/offer_repository.h"
#include "features/offers/domain/record_access_policy.h"
#include "core/startup/hook_audit.h"

namespace features::offers {

namespace {

RecordAccessService::OrderAccessWriter &orderAccessWriter()
{
    // Built on first use, so code that runs during static initialisation finds it constructed
    // whatever the order of the source files.
    static RecordAccessService::OrderAccessWriter writer;
    return writer;
}

const core::HookAudit::Registration recordAccessWriterAudit("RecordAccessService", [](core::HookAudit::Sheet &sheet) {
    sheet.hook("orderAccessWriter", orderAccessWriter());
});

} // namespace

void RecordAccessService::setOrderAccessWriter(OrderAccessWriter writer)
{
    orderAccessWriter() = std::move(writer);
}

RecordAccessService &RecordAccessService::instance()
{
    static RecordAccessService service;
    return service;
}

QCoro::Task<QStringList> RecordAccessService::saveVisibleToUserIds(std::optional<QString> sourceOfferId, QString recordId,
                                                                   RecordAccessTarget target, QStringList userIds)
{
    Q_UNUSED(sourceOfferId);
    const QStringList normalized = RecordAccessPolicy::normalizeUserIds(userIds);
    if (target == RecordAccessTarget::order) {
        // A copy, so the callable stays alive in this coroutine's frame while it is suspended,
        // even if setOrderAccessWriter replaces the slot meanwhile.
        const OrderAccessWriter writer = orderAccessWriter();
        if (!writer)
            throw StateError(QStringLiteral("Order access lists are not stored by this build."));
        // The id can be moved away here because this branch returns before the offer path reads
        // it.
        QCoro::Task<void> writing = writer(std::move(recordId), normalized);
        co_await std::move(writing);
        co_return normalized;
    }
    // The sheet offers this only to who may manage the list; the write checks it again against
    // the record as stored, not as the sheet last saw it.
    const std::optional<auth::AppUser> user = auth::AuthController::instance().currentUser();
    // Tested before the repository is asked for, so without a signed-in user no lookup starts.
    if (!user)
        throw RecordAccessDeniedException();
    OfferRepository &offers = AppRepositoryRegistry::offerRepository();
    QCoro::Task<std::optional<Offer>> lookup = offers.getOfferById(recordId);
    const std::optional<Offer> stored = co_await std::move(lookup);
    if (!stored || !RecordAccessPolicy::canManageOfferAccess(*stored, *user))
        throw RecordAccessDeniedException();
    QCoro::Task<void> writing = offers.updateVisibleToUserIds(recordId, normalized);
    co_await std::move(writing);
    co_return normalized;
}

} // namespace features::offers
