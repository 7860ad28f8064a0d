#pragma once

#include "cloud/documents/document_store.h"
#include "cloud/documents/value.h"
#include "features/features_namespace.h"

#include <QCoroTask>
#include <QString>

namespace features::notifications {

// The back end's one way into a user's notification inbox. Clients never write inbox entries;
// the back end's triggers call this with their privileged store.
class NotificationInboxWriter {
public:
    // Entry keys as the client's inbox listener reads them.
    static constexpr const char *kTypeKey = "type";
    static constexpr const char *kCompanyIdKey = "companyId";
    static constexpr const char *kRouteKey = "route";
    static constexpr const char *kOrderIdKey = "orderId";
    static constexpr const char *kOfferIdKey = "offerId";
    static constexpr const char *kAnnouncementIdKey = "announcementId";
    static constexpr const char *kDiscountRequestIdKey = "discountRequestId";
    static constexpr const char *kStageNameKey = "stageName";
    static constexpr const char *kOrderNumberKey = "orderNumber";
    static constexpr const char *kOfferNumberKey = "offerNumber";
    static constexpr const char *kWorkOrderLabelKey = "workOrderLabel";
    static constexpr const char *kCustomerTitleKey = "customerTitle";
    static constexpr const char *kVolumeLabelKey = "volumeLabel";
    static constexpr const char *kMaterialLabelKey = "materialLabel";
    static constexpr const char *kTitleKey = "title";
    static constexpr const char *kBodyKey = "body";
    static constexpr const char *kCreatedAtKey = "createdAt";

    // The preference flag that governs an entry type ("orders" for "order_created",
    // "productionStages" for "production_stage_changed", ...); empty for types no preference
    // governs (announcements, discount requests), which are always written.
    static QString preferenceKeyForType(const QString &type);
    // Whether the user's preferences document (none when missing) lets an entry of `type` in.
    // A missing flag, or one that is not a boolean, counts as allowed.
    static bool allows(const std::optional<cloud::MapValue> &preferences, const QString &type);

    // The language to word `uid`'s entries in: the one the user's own application recorded on
    // its user record, or the back end's own language when it recorded none the texts exist in.
    static QCoro::Task<QString> recipientLanguage(cloud::DocumentStore store, QString companyId, QString uid);

    // Writes `entry` (string fields; "companyId" and "createdAt" are set here) as document
    // `entryId` of companies/{companyId}/users/{uid}/notification_inbox when the user's
    // preferences allow its "type". The id is the caller's deterministic name for the event (the
    // same event, the same id), so a trigger that runs again writes no second entry: one that is
    // there already is left alone. True when the entry is there, false when the preferences held
    // it back. Write failures pass on.
    static QCoro::Task<bool> writeEntry(cloud::DocumentStore store, QString companyId, QString uid, QString entryId,
                                        cloud::MapValue entry);
};

} // namespace features::notifications
