#include "features/orders/backend/offer_linked_order_pricing_sync_service.h"

#include "cloud/documents/collection_reference.h"
#include "cloud/documents/document_constants.h"
#include "cloud/documents/document_snapshot.h"
#include "cloud/documents/query_snapshot.h"
#include "cloud/documents/transaction.h"
#include "core/firebase/firestore_path_resolver.h"
#include "features/offers/backend/offer_function_caller.h"
#include "features/offers/domain/offer_list_keys.h"
#include "features/orders/domain/financial_record.h"
#include "features/orders/domain/order_json.h"
#include "features/orders/domain/order_revision.h"
#include "features/orders/domain/rules/order_store_fields.h"
#include "features/orders/domain/rules/order_revision_group_resolver.h"
#include "features/orders/domain/rules/order_source_offer_pricing_snapshot.h"

#include <QDebug>
#include <QSet>

#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace features::orders {

namespace {

const QString kOperationalCost = QStringLiteral("operationalCostInclVat");

Order withPricing(const Order &order, const OrderSourceOfferPricingSnapshot &snapshot)
{
    Order changed = order;
    changed.sourceOfferCurrency = snapshot.currency;
    changed.sourceOfferIsVatFree = snapshot.isVatFree;
    changed.sourceOfferUnitPriceExclVat = snapshot.unitPriceExclVat;
    changed.sourceOfferUnitPriceInclVat = snapshot.unitPriceInclVat;
    changed.sourceOfferIsShippingExcluded = snapshot.isShippingExcluded;
    changed.sourceOfferIsAssemblyExcluded = snapshot.isAssemblyExcluded;
    changed.sourceOfferPaymentType = snapshot.paymentType;
    changed.sourceOfferExchangeRate = snapshot.exchangeRate;
    return changed;
}

FinancialRecord withPricing(const FinancialRecord &record, const OrderSourceOfferPricingSnapshot &snapshot)
{
    FinancialRecord::PricingChanges changes;
    changes.currency = snapshot.currency;
    changes.isVatFree = snapshot.isVatFree;
    changes.priceExclVat = snapshot.unitPriceExclVat;
    changes.priceInclVat = snapshot.unitPriceInclVat;
    changes.isShippingExcluded = snapshot.isShippingExcluded;
    changes.isAssemblyExcluded = snapshot.isAssemblyExcluded;
    changes.paymentType = snapshot.paymentType;
    changes.exchangeRate = snapshot.exchangeRate;
    changes.clearExchangeRate = !snapshot.exchangeRate.has_value();
    return record.copyWith(changes);
}

template <typename T>
std::optional<T> readable(const cloud::DocumentSnapshot &doc)
{
    try {
        return OrderStoreFields::read<T>(doc);
    } catch (const std::exception &e) {
        // One damaged document does not keep the others from following their offer.
        qDebug().noquote() << QStringLiteral("Offer pricing follow-up skipped an unreadable document %1: %2").arg(doc.id(), QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

// What one sync needs, on the heap: GCC 12 mislays class objects held directly in coroutine
// frames.
struct SyncInput {
    core::FirestorePathResolver firm;
    QString offerId;
    double kdvRate = 20.0;
    // The orders that name the offer (as source or in force) and the revisions carrying it, found
    // before the transaction; the transaction reads each again.
    QStringList orderIds;
    QList<OrderRevision> revisions;

    explicit SyncInput(core::FirestorePathResolver f)
        : firm(std::move(f))
    {
    }
};

struct Following {
    Order order;
    std::optional<FinancialRecord> record;
};

// Made outside the coroutine: GCC 12 mislays brace-initialised aggregates in coroutine frames.
Following following(const Order &order, const std::optional<FinancialRecord> &record)
{
    return Following{order, record};
}

QList<OrderRevision> revisionsOfOrder(const QList<OrderRevision> &revisions, const QString &orderId)
{
    QList<OrderRevision> of;
    for (const OrderRevision &revision : revisions) {
        if (revision.orderId == orderId)
            of.append(revision);
    }
    return of;
}

// The writes of one sync once everything is read; the number of orders that follow the offer.
int stageSyncWrites(cloud::Transaction &tx, const SyncInput &in, const offers::Offer &offer, const QList<Following> &followers,
                    const QList<OrderRevision> &waiting)
{
    for (const Following &f : followers) {
        const qint64 share = OrderSourceOfferPricingSnapshot::shareOf(
            offer, f.order, OrderRevisionGroupResolver::groupCarrying(revisionsOfOrder(in.revisions, f.order.id), offer.id));
        const OrderSourceOfferPricingSnapshot pricing = OrderSourceOfferPricingSnapshot::forShare(offer, share, in.kdvRate);
        const Order priced = withPricing(f.order, pricing);
        if (OrderStoreFields::sourceOfferPricing(priced) != OrderStoreFields::sourceOfferPricing(f.order))
            tx.update(in.firm.ordersCollection().doc(f.order.id), OrderStoreFields::sourceOfferPricing(priced));
        if (f.record && f.record->sourceOfferId == offer.id) {
            const FinancialRecord repriced = withPricing(*f.record, pricing);
            if (repriced != *f.record)
                tx.update(in.firm.financialRecordsCollection().doc(f.record->id), OrderStoreFields::recordPricing(repriced));
        }
    }
    for (const OrderRevision &revision : waiting) {
        cloud::MapValue cost;
        cost[kOperationalCost] = cloud::Value(offer.revisionOperationalCostInclVat);
        tx.update(in.firm.orderRevisionsCollection().doc(revision.id), cost);
    }
    return int(followers.size());
}

QCoro::Task<int> stageSync(cloud::Transaction &tx, std::shared_ptr<const SyncInput> in)
{
    const cloud::DocumentSnapshot offerDoc = co_await tx.get(in->firm.offersCollection().doc(in->offerId));
    const std::optional<offers::Offer> offer = readable<offers::Offer>(offerDoc);
    if (!offer)
        co_return 0;
    QList<Following> followers;
    for (const QString &orderId : in->orderIds) {
        const cloud::DocumentSnapshot orderDoc = co_await tx.get(in->firm.ordersCollection().doc(orderId));
        const std::optional<Order> order = readable<Order>(orderDoc);
        if (!order || order->status == OrderStatus::cancelled)
            continue;
        const QString followed = order->activeSourceOfferId.value_or(QString()).isEmpty() ? order->sourceOfferId : *order->activeSourceOfferId;
        if (followed != in->offerId)
            continue;
        const cloud::DocumentSnapshot recordDoc =
            co_await tx.get(in->firm.financialRecordsCollection().doc(FinancialRecord::documentId(order->id, order->activeRevisionNumber)));
        followers.append(following(*order, readable<FinancialRecord>(recordDoc)));
    }
    // The operational cost travels with a revision offer only when the customer bears it: an
    // offer without it says nothing of what the manufacturer or a third party bears.
    QList<OrderRevision> waiting;
    if (offer->isRevision && offer->revisionOperationalCostBearer) {
        for (const OrderRevision &known : in->revisions) {
            const cloud::DocumentSnapshot revisionDoc = co_await tx.get(in->firm.orderRevisionsCollection().doc(known.id));
            const std::optional<OrderRevision> revision = readable<OrderRevision>(revisionDoc);
            if (revision && revision->isPending() && revision->revisionOfferId == in->offerId
                && revision->operationalCostInclVat != offer->revisionOperationalCostInclVat)
                waiting.append(*revision);
        }
    }
    co_return stageSyncWrites(tx, *in, *offer, followers, waiting);
}

QStringList idsOf(const cloud::QuerySnapshot &first, const cloud::QuerySnapshot &second)
{
    QStringList ids;
    for (const cloud::QuerySnapshot *snapshot : {&first, &second}) {
        for (const cloud::DocumentSnapshot &doc : snapshot->docs()) {
            if (!ids.contains(doc.id()))
                ids << doc.id();
        }
    }
    return ids;
}

QList<OrderRevision> revisionsIn(const cloud::QuerySnapshot &snapshot)
{
    QList<OrderRevision> revisions;
    for (const cloud::DocumentSnapshot &doc : snapshot.docs()) {
        if (const std::optional<OrderRevision> revision = readable<OrderRevision>(doc))
            revisions.append(*revision);
    }
    return revisions;
}

} // namespace

QCoro::Task<int> OfferLinkedOrderPricingSyncService::syncFromOffer(cloud::DocumentStore store, QString companyId, QString productId,
                                                                   QString offerId)
{
    const auto input = std::make_shared<SyncInput>(core::FirestorePathResolver(store, companyId, productId));
    input->offerId = offerId;
    const cloud::CollectionReference orders = input->firm.ordersCollection();
    QCoro::Task<cloud::QuerySnapshot> readingSource = orders.whereEqualTo(QStringLiteral("sourceOfferId"), cloud::Value(offerId)).get();
    const cloud::QuerySnapshot bySource = co_await std::move(readingSource);
    QCoro::Task<cloud::QuerySnapshot> readingActive = orders.whereEqualTo(QStringLiteral("activeSourceOfferId"), cloud::Value(offerId)).get();
    const cloud::QuerySnapshot byActive = co_await std::move(readingActive);
    input->orderIds = idsOf(bySource, byActive);
    QCoro::Task<cloud::QuerySnapshot> readingRevisions =
        input->firm.orderRevisionsCollection().whereEqualTo(QStringLiteral("revisionOfferId"), cloud::Value(offerId)).get();
    const cloud::QuerySnapshot carrying = co_await std::move(readingRevisions);
    input->revisions = revisionsIn(carrying);
    if (input->orderIds.isEmpty() && input->revisions.isEmpty())
        co_return 0;
    QCoro::Task<core::OrganizationSettings> reading = offers::firmSettings(input->firm);
    const core::OrganizationSettings settings = co_await std::move(reading);
    input->kdvRate = settings.kdvRate();

    std::shared_ptr<const SyncInput> frozen = input;
    QCoro::Task<int> committed = store.runTransaction<int>([frozen](cloud::Transaction &tx) { return stageSync(tx, frozen); }, 10);
    const int count = co_await std::move(committed);
    co_return count;
}

namespace {

// A write that changed nothing of the offer but the marks the back end keeps on it.
bool onlyMarksChanged(const cloud::TriggerEvent &event)
{
    if (!event.before)
        return false;
    const auto withoutMarks = [](cloud::MapValue fields) {
        fields.erase(offers::OfferListKeys::kHasActiveOrder);
        std::erase_if(fields, [](const auto &field) { return field.first.startsWith(QLatin1Char('@')); });
        return fields;
    };
    return withoutMarks(*event.before) == withoutMarks(event.after);
}

// One offer's follow-up; the failure, none when it went through. Apart from the batch's loop: the
// compiler we ship with mislays the frame of a coroutine whose loop holds a try block around
// co_await.
QCoro::Task<std::optional<std::exception_ptr>> followOne(cloud::TriggerEvent event)
{
    std::optional<std::exception_ptr> failure;
    try {
        QCoro::Task<int> syncing = OfferLinkedOrderPricingSyncService::syncFromOffer(
            event.store, event.params.at(QStringLiteral("companyId")), event.params.at(QStringLiteral("productId")), event.params.at(QStringLiteral("id")));
        co_await std::move(syncing);
    } catch (...) {
        failure = std::current_exception();
    }
    co_return failure;
}

// The look-ups that find what follows any of `ids`, each with the field that names the offer.
std::vector<std::pair<cloud::Query, QString>> followersOf(const core::FirestorePathResolver &firm, const QStringList &ids)
{
    cloud::ArrayValue values;
    for (const QString &id : ids)
        values.push_back(cloud::Value(id));
    std::vector<std::pair<cloud::Query, QString>> lookUps;
    for (const QString &field : {QStringLiteral("sourceOfferId"), QStringLiteral("activeSourceOfferId")})
        lookUps.emplace_back(firm.ordersCollection().whereIn(field, values), field);
    lookUps.emplace_back(firm.orderRevisionsCollection().whereIn(QStringLiteral("revisionOfferId"), values), QStringLiteral("revisionOfferId"));
    return lookUps;
}

// The ids among `ids` that an order or a revision of the firm names: a few look-ups by index for
// many offers, where a burst of new offers, which nothing follows yet, would ask three each.
QCoro::Task<QSet<QString>> followedAmong(core::FirestorePathResolver firm, QStringList ids)
{
    QSet<QString> followed;
    for (qsizetype from = 0; from < ids.size(); from += cloud::documents::kMaxDisjunctionValues) {
        const std::vector<std::pair<cloud::Query, QString>> lookUps = followersOf(firm, ids.mid(from, cloud::documents::kMaxDisjunctionValues));
        for (size_t i = 0; i < lookUps.size(); ++i) {
            QCoro::Task<cloud::QuerySnapshot> reading = lookUps[i].first.get();
            const cloud::QuerySnapshot found = co_await std::move(reading);
            for (const cloud::DocumentSnapshot &doc : found.docs()) {
                const cloud::Value named = doc.get(lookUps[i].second);
                if (named.isString())
                    followed.insert(named.toString());
            }
        }
    }
    co_return followed;
}

// An offer's firm, as a key.
QString firmOf(const cloud::TriggerEvent &event)
{
    return event.params.at(QStringLiteral("companyId")) + QLatin1Char('/') + event.params.at(QStringLiteral("productId"));
}

QCoro::Task<void> followOffers(std::vector<cloud::TriggerEvent> events)
{
    // A removed offer has no price to carry; its orders keep the one they were given. The
    // orders' own trigger marks the offer when its first order comes or its last active one is
    // cancelled: that write carries no price, and following it would rewrite the orders just
    // after the change that moved them, behind the back of the screen that made it.
    std::erase_if(events, [](const cloud::TriggerEvent &event) { return event.deleted || onlyMarksChanged(event); });
    // Only the offers that something follows have anything to carry: asked once for each firm's
    // offers in the batch.
    std::map<QString, std::vector<size_t>> byFirm;
    for (size_t i = 0; i < events.size(); ++i)
        byFirm[firmOf(events[i])].push_back(i);
    std::vector<bool> followed(events.size(), false);
    for (const auto &firm : byFirm) {
        const std::vector<size_t> &indexes = firm.second;
        const cloud::TriggerEvent &any = events[indexes.front()];
        QStringList ids;
        for (size_t i : indexes)
            ids << events[i].params.at(QStringLiteral("id"));
        QCoro::Task<QSet<QString>> asking = followedAmong(
            core::FirestorePathResolver(any.store, any.params.at(QStringLiteral("companyId")), any.params.at(QStringLiteral("productId"))), ids);
        const QSet<QString> named = co_await std::move(asking);
        for (size_t i : indexes)
            followed[i] = named.contains(events[i].params.at(QStringLiteral("id")));
    }
    std::exception_ptr first;
    for (size_t i = 0; i < events.size(); ++i) {
        if (!followed[i])
            continue;
        QCoro::Task<std::optional<std::exception_ptr>> following = followOne(std::move(events[i]));
        const std::optional<std::exception_ptr> failure = co_await std::move(following);
        if (failure && !first)
            first = *failure;
    }
    // Every offer had its turn; the batch is retried for the one that failed, and the others
    // find their orders already holding their price.
    if (first)
        std::rethrow_exception(first);
}

} // namespace

void OfferLinkedOrderPricingSyncService::registerIn(cloud::TriggerRegistry &registry)
{
    // Handed over together: a burst of new offers, which no order follows yet, costs a few
    // outbox writes, not one each at the writer behind the burst's own commits.
    registry.registerBatchTrigger(kFollowOfferPricing, kPattern, followOffers);
}

} // namespace features::orders
