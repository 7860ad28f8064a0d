/*
 * Finds the offer a revision is measured against by trying sources in a fixed order and stopping
 * at the first usable id. All reads go through three functions in sources_, so the same search
 * runs on given functions, on repositories or directly on the back end's collections.
 * resolveBaselineOffer() takes the id from resolveBaselineOfferId() and reads the offer itself.
 */
#include "features/orders/revisions/order_revision_baseline_resolver.h"

#include "cloud/documents/document_snapshot.h"
#include "features/offers/repositories/offer_repository.h"
#include "features/orders/store/financial_record_repository.h"
#include "features/orders/store/order_revision_repository.h"
#include "features/orders/domain/rules/order_revision_group_resolver.h"

namespace features::orders {

namespace {
namespace baseline_sources {

QCoro::Task<std::optional<offers::Offer>> baselineOfferAt(cloud::CollectionReference offers, QString id)
{
    const cloud::DocumentSnapshot doc = co_await offers.doc(id).get();
    if (!doc.exists())
        co_return std::nullopt;
    co_return offers::Offer::fromDocument(doc);
}

QCoro::Task<std::optional<FinancialRecord>> financialRecordAt(cloud::CollectionReference records, QString orderId, qint64 revisionNumber)
{
    const cloud::DocumentSnapshot doc = co_await records.doc(FinancialRecord::documentId(orderId, revisionNumber)).get();
    if (!doc.exists())
        co_return std::nullopt;
    co_return FinancialRecord::fromDocument(doc);
}

// Gives the trimmed id, or an empty string when it is absent or blank; callers test the result
// with isEmpty().
QString nonEmpty(const std::optional<QString> &id)
{
    return id.value_or(QString()).trimmed();
}

} // namespace baseline_sources
} // namespace

using namespace baseline_sources;

OrderRevisionBaselineResolver::OrderRevisionBaselineResolver(Sources sources)
    : sources_(std::move(sources))
{
}

// The functions hold references to the three repositories, which must therefore outlive this
// resolver.
OrderRevisionBaselineResolver::OrderRevisionBaselineResolver(offers::OfferRepository &offers, FinancialRecordRepository &records,
                                                             OrderRevisionRepository &revisions)
    : sources_{[&offers](QString id) { return offers.getOfferById(std::move(id)); },
               [&records](QString orderId, qint64 n) { return records.getFinancialRecord(std::move(orderId), n); },
               [&revisions](QString orderId) { return revisions.getRevisionsByOrderId(std::move(orderId)); }}
{
}

// The collection handles are captured by value, so `paths` is not needed after construction.
OrderRevisionBaselineResolver::OrderRevisionBaselineResolver(const core::FirestorePathResolver &paths)
{
    const cloud::CollectionReference offers = paths.offersCollection();
    const cloud::CollectionReference records = paths.financialRecordsCollection();
    const cloud::CollectionReference revisions = paths.orderRevisionsCollection();
    sources_.offerById = [offers](QString id) { return baselineOfferAt(offers, std::move(id)); };
    sources_.financialRecord = [records](QString orderId, qint64 n) { return financialRecordAt(records, std::move(orderId), n); };
    sources_.revisionsOfOrder = [revisions](QString orderId) {
        return OrderRevisionGroupResolver::storedRevisionsOf(revisions, std::move(orderId));
    };
}

QCoro::Task<std::optional<offers::Offer>> OrderRevisionBaselineResolver::resolveBaselineOffer(Order order, OrderRevision revision,
                                                                                              std::optional<offers::Offer> revisionOffer)
{
    QCoro::Task<std::optional<QString>> resolving = resolveBaselineOfferId(std::move(order), std::move(revision), std::move(revisionOffer));
    const QString id = nonEmpty(co_await std::move(resolving));
    if (id.isEmpty())
        co_return std::nullopt;
    QCoro::Task<std::optional<offers::Offer>> reading = sources_.offerById(id);
    co_return co_await std::move(reading);
}

// Example for revision 3 whose offer names no parent: the record of number 2 is tried, then the
// offer of revision 2, then the offers named by the order. Blank ids count as absent at each step.
QCoro::Task<std::optional<QString>> OrderRevisionBaselineResolver::resolveBaselineOfferId(Order order, OrderRevision revision,
                                                                                         std::optional<offers::Offer> revisionOffer)
{
    const qint64 n = revision.revisionNumber;
    if (revisionOffer && !nonEmpty(revisionOffer->parentOfferId).isEmpty())
        co_return nonEmpty(revisionOffer->parentOfferId);
    // Number 0 has no predecessor and skips this step. Revision 1 looks for the record of number
    // 0.
    if (n - 1 >= 0) {
        QCoro::Task<std::optional<FinancialRecord>> reading = sources_.financialRecord(order.id, n - 1);
        const std::optional<FinancialRecord> record = co_await std::move(reading);
        if (record && !record->sourceOfferId.trimmed().isEmpty())
            co_return record->sourceOfferId.trimmed();
        QCoro::Task<std::optional<QString>> previous = resolveBaselineRevisionOfferId(n - 1, order.id);
        const QString previousOfferId = nonEmpty(co_await std::move(previous));
        if (!previousOfferId.isEmpty())
            co_return previousOfferId;
    }
    // While a revision waits and the order still follows a lower number, the active offer is the
    // one being revised; with revision 3 pending and active number 2, activeSourceOfferId is
    // preferred. Without one, sourceOfferId serves.
    if (n > 1 && revision.isPending() && order.activeRevisionNumber < n) {
        const QString active = nonEmpty(order.activeSourceOfferId);
        co_return active.isEmpty() ? order.sourceOfferId : active;
    }
    co_return order.sourceOfferId;
}

QCoro::Task<std::optional<QString>> OrderRevisionBaselineResolver::resolveBaselineRevisionOfferId(qint64 revisionNumber, QString orderId)
{
    QCoro::Task<QList<OrderRevision>> reading = sources_.revisionsOfOrder(std::move(orderId));
    const QList<OrderRevision> revisions = co_await std::move(reading);
    for (const OrderRevision &revision : revisions) {
        // A revision with the right number but a blank offer id is passed over, so a later entry
        // with the same number can still answer.
        if (revision.revisionNumber == revisionNumber && !nonEmpty(revision.revisionOfferId).isEmpty())
            co_return nonEmpty(revision.revisionOfferId);
    }
    co_return std::nullopt;
}

} // namespace features::orders
