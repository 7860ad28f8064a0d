#include "features/notifications/backend/discount_request_notification_functions.h"

#include "features/notifications/backend/notification_inbox_writer.h"
#include "features/notifications/domain/notification_payload.h"
#include "core/localization/label_translation.h"

#include <QDebug>

namespace features::notifications {

namespace {

QString textField(const cloud::MapValue &fields, const char *key)
{
    const auto it = fields.find(QString::fromLatin1(key));
    return it != fields.end() && it->second.isString() ? it->second.toString() : QString();
}

// Who hears about this write and as what type; none when nobody does.
struct Notice {
    QString recipient;
    QString type;
};

std::optional<Notice> noticeFor(const cloud::TriggerEvent &event)
{
    const QString status = textField(event.after, "status");
    if (!event.before) {
        if (status != QLatin1String("pending"))
            return std::nullopt;
        return Notice{textField(event.after, "assignedManagerUserId"), QString::fromLatin1(NotificationPayload::kTypeDiscountRequestCreated)};
    }
    // Only the answer to a pending request is news; a rewrite of an answered one is not again.
    if (textField(*event.before, "status") != QLatin1String("pending"))
        return std::nullopt;
    if (status == QLatin1String("completed"))
        return Notice{textField(event.after, "requestedByUserId"), QString::fromLatin1(NotificationPayload::kTypeDiscountRequestCompleted)};
    if (status == QLatin1String("rejected"))
        return Notice{textField(event.after, "requestedByUserId"), QString::fromLatin1(NotificationPayload::kTypeDiscountRequestRejected)};
    return std::nullopt;
}

cloud::MapValue entryFor(const cloud::TriggerEvent &event, const QString &type, const QString &language)
{
    cloud::MapValue entry;
    entry[QString::fromLatin1(NotificationInboxWriter::kTypeKey)] = cloud::Value(type);
    entry[QString::fromLatin1(NotificationInboxWriter::kRouteKey)] = cloud::Value(QString::fromLatin1(NotificationPayload::kRouteOfferDetail));
    entry[QString::fromLatin1(NotificationInboxWriter::kOfferIdKey)] = cloud::Value(textField(event.after, "offerId"));
    entry[QString::fromLatin1(NotificationInboxWriter::kDiscountRequestIdKey)] = cloud::Value(event.params.at(QStringLiteral("id")));
    // The desktop falls back to the bare type text when an entry has no title, which no user
    // should read. The recipient's desktop shows the title as it stands, so it is worded in the
    // recipient's language, not in the one the back end happens to run in.
    entry[QString::fromLatin1(NotificationInboxWriter::kTitleKey)] =
        cloud::Value(core::LabelTranslation::translate(QStringLiteral("notification_title_") + type, language));
    for (const char *key : {NotificationInboxWriter::kOfferNumberKey, NotificationInboxWriter::kCustomerTitleKey}) {
        const QString text = textField(event.after, key);
        if (!text.isEmpty())
            entry[QString::fromLatin1(key)] = cloud::Value(text);
    }
    return entry;
}

QCoro::Task<void> notifyDiscountRequest(cloud::TriggerEvent event)
{
    // A request removed with its offer is no answer to anybody.
    if (event.deleted)
        co_return;
    const std::optional<Notice> notice = noticeFor(event);
    if (!notice)
        co_return;
    const QString requestId = event.params.at(QStringLiteral("id"));
    // An entry without its offer or its recipient could never be shown or opened.
    if (notice->recipient.isEmpty() || textField(event.after, "offerId").isEmpty()) {
        qDebug().noquote() << QString::fromLatin1("Discount request %1 names no recipient or offer; no notification").arg(requestId);
        co_return;
    }
    // One entry per request and type, whatever number of times this runs for the write.
    const QString entryId = notice->type + QLatin1Char('_') + requestId;
    const QString companyId = event.params.at(QStringLiteral("companyId"));
    const QString language = co_await NotificationInboxWriter::recipientLanguage(event.store, companyId, notice->recipient);
    const bool written = co_await NotificationInboxWriter::writeEntry(event.store, companyId, notice->recipient, entryId,
                                                                     entryFor(event, notice->type, language));
    qDebug().noquote() << QString::fromLatin1("Discount request %1: %2 for %3 %4")
                              .arg(requestId, notice->type, notice->recipient,
                                   written ? QStringLiteral("written") : QStringLiteral("held back by preferences"));
}

} // namespace

void DiscountRequestNotificationFunctions::registerIn(cloud::TriggerRegistry &registry)
{
    registry.registerTrigger(kNotifyDiscountRequest, kPattern, notifyDiscountRequest);
}

} // namespace features::notifications
