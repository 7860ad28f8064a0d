/*
 * Keeps a key on each offer that is true while some order that is not cancelled names the offer as
 * its source, and absent otherwise. Two paths lead there: a trigger takes the offer ids from one
 * written order and queries each offer's orders again, and a start task walks the orders of whole
 * firms and compares them with the offers already marked. Both end in writeMark, which reads the
 * offer first and writes only a difference, so repeating either path does no harm. The start task
 * records its version per firm after the writes, and skips that firm from then on.
 */
#include "features/orders/backend/offer_active_order_marks.h"
#include "features/features_namespace.h"

#include "cloud/documents/collection_reference.h"
#include "cloud/documents/document_reference.h"
#include "cloud/documents/document_snapshot.h"
#include "cloud/documents/field_value.h"
#include "cloud/documents/query_snapshot.h"
#include "features/offers/domain/offer_list_keys.h"
#include "features/orders/domain/order_status.h"

#include <QDebug>

#include <set>

namespace features::orders {

namespace {

const QString kMarkSourceOfferId = QStringLiteral("sourceOfferId");
const QString kMarkStatus = QStringLiteral("status");

// The two-argument arg() fills both places in one pass, so a "%2" inside the company id is not
// replaced. Callers append "/orders", "/offers/" and the like.
QString firmRoot(const QString &companyId, const QString &productId)
{
    return QStringLiteral("companies/%1/%2/root").arg(companyId, productId);
}

// A source offer id that names a document of the firm's offers, or none.
std::optional<QString> sourceOfferOf(const cloud::MapValue &fields)
{
    const auto it = fields.find(kMarkSourceOfferId);
    if (it == fields.end() || !it->second.isString())
        return std::nullopt;
    const QString id = it->second.toString();
    // The id becomes the last segment of a document path: a slash would make it point deeper, and
    // an empty id would name no document.
    if (id.isEmpty() || id.contains(QLatin1Char('/')))
        return std::nullopt;
    return id;
}

bool isActive(const cloud::DocumentSnapshot &order)
{
    const cloud::Value status = order.get(kMarkStatus);
    // A status that is missing or not a string goes on as none, and fromStorageValue decides what
    // it means. Whatever does not come out as cancelled counts as active.
    const std::optional<QString> stored = status.isString() ? std::optional<QString>(status.toString()) : std::nullopt;
    return OrderStatusStorage::fromStorageValue(stored) != OrderStatus::cancelled;
}

// Writes the mark where the offer holds another; a missing offer is left alone.
QCoro::Task<bool> writeMark(cloud::DocumentStore store, QString root, QString offerId, bool active)
{
    const cloud::DocumentReference offer = store.doc(root + QStringLiteral("/offers/") + offerId);
    QCoro::Task<cloud::DocumentSnapshot> reading = offer.get();
    const cloud::DocumentSnapshot current = co_await reading;
    if (!current.exists())
        co_return false;
    const cloud::Value held = current.get(offers::OfferListKeys::kHasActiveOrder);
    // A value that is not a boolean counts as unmarked.
    const bool marked = held.isBoolean() && held.toBool();
    // True over true, and inactive without the key, need no write. Inactive with the key holding
    // false or some other type passes on, so that the key is removed.
    if (marked == active && (active || !current.contains(offers::OfferListKeys::kHasActiveOrder)))
        co_return false;
    // Only true is ever stored: an offer without the key has no active order, and a whole offer
    // written back by a client keeps the key exactly as it read it.
    cloud::MapValue fields;
    fields.emplace(offers::OfferListKeys::kHasActiveOrder, active ? cloud::Value(true) : cloud::FieldValue::deleteField());
    QCoro::Task<void> writing = offer.update(std::move(fields));
    co_await writing;
    // Tells that a write was made: markAtStart counts these, markOffer ignores the result.
    co_return true;
}

} // namespace

QCoro::Task<void> OfferActiveOrderMarks::markOffer(cloud::DocumentStore store, QString root, QString offerId)
{
    QCoro::Task<cloud::QuerySnapshot> reading =
        store.collection(root + QStringLiteral("/orders")).whereEqualTo(kMarkSourceOfferId, cloud::Value(offerId)).get();
    const cloud::QuerySnapshot orders = co_await reading;
    bool active = false;
    // One active order is enough: a cancelled and an open order give true. With no orders left the
    // result stays false and the mark is removed.
    for (const cloud::DocumentSnapshot &order : orders.docs())
        active = active || isActive(order);
    QCoro::Task<bool> writing = writeMark(store, root, offerId, active);
    co_await writing;
}

QCoro::Task<void> OfferActiveOrderMarks::markSourceOffers(cloud::TriggerEvent event)
{
    const QString root = firmRoot(event.params.at(QStringLiteral("companyId")), event.params.at(QStringLiteral("productId")));
    // An order moved from offer A to offer B touches both, since A may lose its mark as B gains
    // one. When the source stays the same the set holds it once, so it is queried once.
    std::set<QString> offerIds;
    if (const std::optional<QString> after = sourceOfferOf(event.after))
        offerIds.insert(*after);
    // Absent when the write has no earlier state, as for a new order.
    if (event.before) {
        if (const std::optional<QString> before = sourceOfferOf(*event.before))
            offerIds.insert(*before);
    }
    for (const QString &offerId : offerIds) {
        QCoro::Task<void> marking = markOffer(event.store, root, offerId);
        co_await marking;
    }
}

QCoro::Task<void> OfferActiveOrderMarks::markAtStart(cloud::DocumentStore store)
{
    // The firms and their products, from the members' global records.
    QCoro::Task<cloud::QuerySnapshot> readingMembers = store.collection(QStringLiteral("global_users")).get();
    const cloud::QuerySnapshot members = co_await readingMembers;
    // Many members share a firm; the set makes each root come up once.
    std::set<QString> roots;
    for (const cloud::DocumentSnapshot &member : members.docs()) {
        const cloud::Value company = member.get(QStringLiteral("companyId"));
        const cloud::Value product = member.get(QStringLiteral("productId"));
        if (!company.isString() || company.toString().isEmpty() || company.toString().contains(QLatin1Char('/')))
            continue;
        // A member without a usable product id falls back to this product: company "c1" alone
        // gives companies/c1/modular_tank/root.
        const QString productId = product.isString() && !product.toString().isEmpty() && !product.toString().contains(QLatin1Char('/'))
            ? product.toString()
            : QStringLiteral("modular_tank");
        roots.insert(firmRoot(company.toString(), productId));
    }
    constexpr qint64 kPage = 500;
    for (const QString &root : roots) {
        const cloud::DocumentReference state = store.doc(root + QLatin1Char('/') + kStateCollection + QLatin1Char('/') + kStateDocument);
        QCoro::Task<cloud::DocumentSnapshot> readingState = state.get();
        const cloud::DocumentSnapshot recorded = co_await readingState;
        // Raising kVersion makes each firm recorded with a lower number go through the marking
        // again.
        if (recorded.exists() && recorded.get(QStringLiteral("version")).toInteger() >= kVersion)
            continue;
        // The offers an active order names, read a page at a time so a large firm never sits in
        // memory whole.
        std::set<QString> active;
        std::optional<cloud::DocumentSnapshot> after;
        for (;;) {
            // startAfter needs a fixed order to continue from, and ordering by document id gives
            // each order one place in it.
            cloud::Query page = store.collection(root + QStringLiteral("/orders")).orderBy(cloud::FieldPath::documentId()).limit(kPage);
            if (after)
                page = page.startAfter(*after);
            QCoro::Task<cloud::QuerySnapshot> readingOrders = page.get();
            const cloud::QuerySnapshot orders = co_await readingOrders;
            for (const cloud::DocumentSnapshot &order : orders.docs()) {
                const std::optional<QString> offerId = sourceOfferOf(order.data());
                if (offerId && isActive(order))
                    active.insert(*offerId);
            }
            // A short page is the last: 1200 orders come as 500, 500 and 200. Exactly 500 cost one
            // more, empty read. Past this check the page is full, so back() has a document to
            // return.
            if (orders.size() < kPage)
                break;
            after = orders.docs().back();
        }
        QCoro::Task<cloud::QuerySnapshot> readingMarked =
            store.collection(root + QStringLiteral("/offers")).whereEqualTo(offers::OfferListKeys::kHasActiveOrder, true).get();
        const cloud::QuerySnapshot marked = co_await readingMarked;
        // Marked offers that no active order names any more. Offers in both sets keep their mark.
        std::set<QString> unmark;
        for (const cloud::DocumentSnapshot &offer : marked.docs()) {
            if (!active.count(offer.id()))
                unmark.insert(offer.id());
        }
        int changed = 0;
        for (const QString &offerId : active) {
            QCoro::Task<bool> writing = writeMark(store, root, offerId, true);
            // co_await binds tighter than the conditional, so this adds one for each offer
            // written. Offers that are gone or already marked add nothing.
            changed += co_await writing ? 1 : 0;
        }
        for (const QString &offerId : unmark) {
            QCoro::Task<bool> writing = writeMark(store, root, offerId, false);
            changed += co_await writing ? 1 : 0;
        }
        // Recorded after the marks: if an earlier step throws, the version stays unwritten and the
        // next start takes this firm again, with writeMark passing over the offers already done.
        QCoro::Task<void> recording = state.set(cloud::MapValue{{QStringLiteral("version"), kVersion}});
        co_await recording;
        if (changed > 0)
            qDebug().noquote() << QStringLiteral("Offer order marks of %1: %2 offers marked at start").arg(root).arg(changed);
    }
}

void OfferActiveOrderMarks::registerIn(cloud::TriggerRegistry &registry)
{
    // The names in braces in kPattern are the keys markSourceOffers looks up in event.params, so
    // the two have to change together.
    registry.registerTrigger(kMarkOfferActiveOrders, kPattern, markSourceOffers, true);
    registry.registerStartTask(kMarkAtStart, markAtStart);
}

} // namespace features::orders
