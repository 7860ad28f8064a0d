/*
 * Turns writes of orders and order revisions into inbox entries for the firm's users. Each handler
 * reads the written document, asks noticeFor or revisionNoticeFor whether the write is news, and
 * passes the order and the notice to tellViewers, which filters the users through mayHear and
 * writes their entries. A document that cannot be read ends in no notice, not in an error. Entry
 * ids are built from the stored data alone, so handling the same write again leads to the same
 * ids.
 */
#include "features/orders/backend/order_triggers.h"
#include "features/features_namespace.h"

#include "cloud/documents/collection_reference.h"
#include "cloud/documents/query_snapshot.h"
#include "core/localization/label_translation.h"
#include "features/auth/domain/app_user.h"
#include "features/notifications/backend/notification_inbox_writer.h"
#include "features/notifications/domain/notification_payload.h"
#include "features/notifications/domain/notification_preference_visibility.h"
#include "features/orders/domain/order_json.h"
#include "features/orders/domain/order_revision.h"
#include "cloud/documents/document_reference.h"
#include "cloud/documents/document_snapshot.h"
#include "features/orders/domain/rules/order_production_stage_resolver.h"
#include "features/orders/domain/rules/order_visibility.h"

#include <QDebug>

namespace features::orders {

namespace {

using notifications::NotificationInboxWriter;
using notifications::NotificationPayload;

// What one write of an order tells its viewers, if anything.
struct Notice {
    // One of NotificationPayload's type names. It picks the preference in mayHear and the title
    // text in entryFor.
    QString type;
    // Id of the inbox entry, the same for every recipient of this notice.
    QString entryId;
    // User id of whoever made the change, left out by tellViewers. When it is empty, no user is
    // left out.
    QString actor;
    // Set only for a completed stage; entryFor then writes the stage's name instead of a
    // translated title.
    std::optional<QString> stageName;
};

// Turns a failed read into nullopt, so a malformed order silences its notice without failing the
// trigger.
std::optional<Order> orderOf(const QString &id, const cloud::MapValue &fields)
{
    try {
        return OrderJson::fromFirestore(id, fields);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// Compares the order before and after the write. Two kinds of write are news: the first one, and
// one that completes exactly one more stage.
std::optional<Notice> noticeFor(const cloud::TriggerEvent &event, const Order &after)
{
    if (!event.before) {
        // When the event names no writer, the stored creator stands in, so the order's maker is
        // not told of its own order.
        const QString actor = !event.writtenBy.isEmpty() ? event.writtenBy : after.createdByUserId.value_or(QString());
        return Notice{QString::fromLatin1(NotificationPayload::kTypeOrderCreated), QStringLiteral("order_created_") + after.id, actor,
                      std::nullopt};
    }
    // With an earlier state that cannot be read there is nothing to compare, so progress cannot be
    // told from a rewrite.
    const std::optional<Order> before = orderOf(after.id, *event.before);
    if (!before)
        return std::nullopt;
    // Example: two completed stages before and three after, in the same run and with the first two
    // entries unchanged, is news. Going from two to four in one write is not, nor is adding a
    // third while an earlier entry changes.
    const OrderProductionPipelineRun was = OrderProductionStageResolver::activeRun(*before);
    const OrderProductionPipelineRun is = OrderProductionStageResolver::activeRun(after);
    // A completion appends one entry to the run in force; a revert, a new run or a rewrite of
    // the same progress is no news.
    if (was.revisionNumber != is.revisionNumber || is.completedStages.size() != was.completedStages.size() + 1
        || is.completedStages.mid(0, was.completedStages.size()) != was.completedStages)
        return std::nullopt;
    // The size check above guarantees at least one entry, and the last is the one just appended.
    const OrderProductionStageEntry &entry = is.completedStages.last();
    const QString actor = !event.writtenBy.isEmpty() ? event.writtenBy : entry.enteredByUserId.value_or(QString());
    const qint64 enteredAt = entry.enteredAt ? entry.enteredAt->millisecondsSinceEpoch() : 0;
    // For order "o1", revision 2, three completed stages and time 1700000000000 the id is
    // "production_stage_changed_o1_2_3_1700000000000". The time tells a stage completed again
    // after a revert from its first completion, which has the same run and count. An entry without
    // a time contributes 0.
    const QString entryId = QStringLiteral("production_stage_changed_%1_%2_%3_%4")
                                .arg(after.id)
                                .arg(is.revisionNumber)
                                .arg(is.completedStages.size())
                                .arg(enteredAt);
    return Notice{QString::fromLatin1(NotificationPayload::kTypeProductionStageChanged), entryId, actor, entry.stageLabel};
}

// What one write of a revision tells the viewers of its order: a new request, or the customer's
// approval. Offers attached, rejections and cancellations are no news.
std::optional<Notice> revisionNoticeFor(const cloud::TriggerEvent &event, const OrderRevision &after)
{
    // The same choice of actor as in noticeFor, with the user stamped for the step in question as
    // the fallback.
    const auto actorOr = [&event](const std::optional<QString> &stamped) {
        return !event.writtenBy.isEmpty() ? event.writtenBy : stamped.value_or(QString());
    };
    if (!event.before) {
        // A revision whose first write already has another status is not announced as a request.
        if (after.status != OrderRevisionStatus::pendingOffer)
            return std::nullopt;
        return Notice{QString::fromLatin1(NotificationPayload::kTypeOrderRevisionRequested),
                      QStringLiteral("order_revision_requested_") + after.id, actorOr(after.requestedByUserId), std::nullopt};
    }
    if (after.status != OrderRevisionStatus::approved)
        return std::nullopt;
    // Only the write that moves the status to approved is news. A later write to an approved
    // revision finds it approved before as well and gives nothing, and so does an earlier state
    // that cannot be read.
    try {
        if (OrderRevision::fromFirestore(after.id, *event.before).status == OrderRevisionStatus::approved)
            return std::nullopt;
    } catch (const std::exception &) {
        return std::nullopt;
    }
    return Notice{QString::fromLatin1(NotificationPayload::kTypeOrderRevisionApproved),
                  QStringLiteral("order_revision_approved_") + after.id, actorOr(after.customerApprovedByUserId), std::nullopt};
}

// Whether `user` sees the order and has the switch for this kind of notice.
bool mayHear(const Order &order, const auth::AppUser &user, const QString &type)
{
    // Sight of the order comes first: a preference that is switched on never brings news of an
    // order the user may not view.
    if (!OrderVisibility::canViewOrder(order, user))
        return false;
    if (type == QLatin1String(NotificationPayload::kTypeOrderCreated))
        return notifications::NotificationPreferenceVisibility::showOrders(user);
    if (type == QLatin1String(NotificationPayload::kTypeOrderRevisionRequested)
        || type == QLatin1String(NotificationPayload::kTypeOrderRevisionApproved))
        return notifications::NotificationPreferenceVisibility::showOrderRevisions(user);
    // Reached by completed stages, and by any type added later without a branch of its own above.
    return notifications::NotificationPreferenceVisibility::showProductionStages(user);
}

cloud::MapValue entryFor(const Order &order, const Notice &notice, const QString &language)
{
    cloud::MapValue entry;
    // Leaves out empty texts, so an order without a work order number gets no such key instead of
    // an empty value.
    const auto put = [&entry](const char *key, const QString &text) {
        if (!text.isEmpty())
            entry[QString::fromLatin1(key)] = cloud::Value(text);
    };
    put(NotificationInboxWriter::kTypeKey, notice.type);
    put(NotificationInboxWriter::kRouteKey, QString::fromLatin1(NotificationPayload::kRouteOrderDetail));
    put(NotificationInboxWriter::kOrderIdKey, order.id);
    // The order number shown is that of the source offer; the work order number goes under its own
    // label key.
    put(NotificationInboxWriter::kOrderNumberKey, order.sourceOfferNumber);
    put(NotificationInboxWriter::kWorkOrderLabelKey, order.workOrderNumber ? QString::number(*order.workOrderNumber) : QString());
    put(NotificationInboxWriter::kCustomerTitleKey, order.customerTitle);
    // Two fixed decimals, so 12.5 becomes "12.50 m³". QString::number ignores the locale, so the
    // decimal sign is a point in every language.
    put(NotificationInboxWriter::kVolumeLabelKey, QString::number(order.volume, 'f', 2) + QStringLiteral(" m³"));
    put(NotificationInboxWriter::kMaterialLabelKey, order.material);
    if (notice.stageName) {
        // The desktop shows the stage's name as the title of such an entry.
        put(NotificationInboxWriter::kStageNameKey, *notice.stageName);
    } else {
        // Worded in the recipient's language: the desktop shows the title as it stands.
        put(NotificationInboxWriter::kTitleKey, core::LabelTranslation::translate(QStringLiteral("notification_title_") + notice.type, language));
    }
    return entry;
}

// Puts `notice` into the inbox of every member but its actor who may see `order` and hear of it.
QCoro::Task<void> tellViewers(cloud::DocumentStore store, QString companyId, Order order, Notice notice)
{
    // Reads all users of the firm, because who may hear is decided in code for each record and not
    // by a query. The parameters are taken by value, so they stay valid across the awaits.
    const cloud::CollectionReference usersOfFirm = store.collection(QString::fromLatin1("companies/%1/users").arg(companyId));
    const cloud::QuerySnapshot users = co_await usersOfFirm.get();
    int written = 0;
    for (const cloud::DocumentSnapshot &record : users.docs()) {
        if (record.id() == notice.actor)
            continue;
        cloud::MapValue fields = record.data();
        fields[QString::fromLatin1("id")] = cloud::Value(record.id());
        // Rights decide here; a record without a name or an address still has them.
        fields.try_emplace(QString::fromLatin1("name"), cloud::Value(QString()));
        fields.try_emplace(QString::fromLatin1("email"), cloud::Value(QString()));
        std::optional<auth::AppUser> user;
        // A user record that cannot be read costs only that user the entry; the loop goes on with
        // the next.
        try {
            // The rights alone decide here; the back end has no sign-in to weigh an address by.
            user = auth::AppUser::fromFirestore(fields).withEmail(QString());
        } catch (const std::exception &) {
            continue;
        }
        if (!mayHear(order, *user, notice.type))
            continue;
        // Looked up only after mayHear, so users who get nothing cost no lookup. The entry is
        // built per recipient because its title can depend on this language.
        const QString language = co_await NotificationInboxWriter::recipientLanguage(store, companyId, record.id());
        const cloud::MapValue entry = entryFor(order, notice, language);
        // Named before it is judged: GCC 12 mislays a coroutine's state around an awaited condition.
        const bool added = co_await NotificationInboxWriter::writeEntry(store, companyId, record.id(), notice.entryId, entry);
        // The answer only feeds the count in the log line; false does not end the loop.
        if (added)
            ++written;
    }
    qDebug().noquote() << QString::fromLatin1("Order %1: %2 for %3 users").arg(order.id, notice.type).arg(written);
}

} // namespace

QCoro::Task<void> OrderTriggers::notifyOrderEvents(cloud::TriggerEvent event)
{
    // A removed order tells nobody anything.
    if (event.deleted)
        co_return;
    const QString orderId = event.params.at(QString::fromLatin1("id"));
    const std::optional<Order> order = orderOf(orderId, event.after);
    if (!order) {
        qDebug().noquote() << QString::fromLatin1("Order %1 cannot be read; no notification").arg(orderId);
        co_return;
    }
    const std::optional<Notice> notice = noticeFor(event, *order);
    if (!notice)
        co_return;
    co_await tellViewers(event.store, event.params.at(QString::fromLatin1("companyId")), *order, *notice);
}

QCoro::Task<void> OrderTriggers::notifyRevisionEvents(cloud::TriggerEvent event)
{
    if (event.deleted)
        co_return;
    const QString revisionId = event.params.at(QString::fromLatin1("id"));
    std::optional<OrderRevision> revision;
    try {
        revision = OrderRevision::fromFirestore(revisionId, event.after);
    } catch (const std::exception &) {
        qDebug().noquote() << QString::fromLatin1("Order revision %1 cannot be read; no notification").arg(revisionId);
        co_return;
    }
    // Judged before the order is fetched, so a write that is no news costs no read.
    const std::optional<Notice> notice = revisionNoticeFor(event, *revision);
    if (!notice)
        co_return;
    // The order as it stands now: an approval's commit has rebuilt it already.
    const QString orderPath = cloud::ResourcePath::parse(event.path).parent().parent().child(QStringLiteral("orders")).child(revision->orderId).toString();
    // The revision holds only the order's id, and visibility and the entry's texts need the whole
    // order. A missing order and one that cannot be read are treated alike below.
    const cloud::DocumentSnapshot stored = co_await event.store.doc(orderPath).get();
    const std::optional<Order> order = stored.exists() ? orderOf(revision->orderId, stored.data()) : std::nullopt;
    if (!order) {
        qDebug().noquote() << QString::fromLatin1("Order revision %1 names no readable order; no notification").arg(revisionId);
        co_return;
    }
    // Recipients are chosen by sight of the order, not by anything in the revision.
    co_await tellViewers(event.store, event.params.at(QString::fromLatin1("companyId")), *order, *notice);
}

// Both patterns must name "id" and "companyId", since the handlers take these from event.params.
void OrderTriggers::registerIn(cloud::TriggerRegistry &registry)
{
    registry.registerTrigger(kNotifyOrderEvents, kPattern, notifyOrderEvents);
    registry.registerTrigger(kNotifyRevisionEvents, kRevisionPattern, notifyRevisionEvents);
}

} // namespace features::orders
