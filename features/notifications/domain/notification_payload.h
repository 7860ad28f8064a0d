#pragma once

#include "features/features_namespace.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace features::notifications {

// What one notification-inbox entry points at, and the click payload of the desktop
// notification made from it. Immutable. A payload from `tryParse` always has a type, a company,
// one of the four routes and the id that route needs, so opening it never has to guess.
//
// The key names are the inbox entry's field names; the back end writes entries with them.
class NotificationPayload {
public:
    static constexpr const char *kTypeKey = "type";
    static constexpr const char *kCompanyIdKey = "companyId";
    static constexpr const char *kOrderIdKey = "orderId";
    static constexpr const char *kOfferIdKey = "offerId";
    static constexpr const char *kAnnouncementIdKey = "announcementId";
    static constexpr const char *kDiscountRequestIdKey = "discountRequestId";
    static constexpr const char *kRouteKey = "route";
    static constexpr const char *kStageNameKey = "stageName";
    static constexpr const char *kOrderNumberKey = "orderNumber";
    static constexpr const char *kOfferNumberKey = "offerNumber";
    static constexpr const char *kWorkOrderLabelKey = "workOrderLabel";
    static constexpr const char *kCustomerTitleKey = "customerTitle";
    static constexpr const char *kVolumeLabelKey = "volumeLabel";
    static constexpr const char *kMaterialLabelKey = "materialLabel";
    // Entry fields that are not part of the payload.
    static constexpr const char *kTitleKey = "title";
    static constexpr const char *kBodyKey = "body";
    static constexpr const char *kCreatedAtKey = "createdAt";

    static constexpr const char *kRouteOrderDetail = "order_detail";
    static constexpr const char *kRouteOfferDetail = "offer_detail";
    static constexpr const char *kRouteOfferDetailEdit = "offer_detail_edit";
    static constexpr const char *kRouteAnnouncementDetail = "announcement_detail";

    static constexpr const char *kTypeOrderCreated = "order_created";
    static constexpr const char *kTypeProductionStageChanged = "production_stage_changed";
    static constexpr const char *kTypeOrderRevisionRequested = "order_revision_requested";
    static constexpr const char *kTypeOrderRevisionApproved = "order_revision_approved";
    static constexpr const char *kTypeDiscountRequestCreated = "discount_request_created";
    static constexpr const char *kTypeDiscountRequestCompleted = "discount_request_completed";
    static constexpr const char *kTypeDiscountRequestRejected = "discount_request_rejected";

    using Text = std::optional<QString>;

    // Null for a map that does not make a usable payload (see the class comment); a value of
    // the wrong type in an optional field also gives null.
    static std::optional<NotificationPayload> tryParse(const QVariantMap &map);
    // Null for text that is not JSON of an object that `tryParse` accepts.
    static std::optional<NotificationPayload> decodeTapPayload(const QString &text);

    // The key of every non-null field; type, company and route are always present.
    QVariantMap toTapPayloadMap() const;
    QString encodeTapPayload() const;

    const Text &type() const { return type_; }
    const Text &companyId() const { return companyId_; }
    const Text &orderId() const { return orderId_; }
    const Text &offerId() const { return offerId_; }
    const Text &announcementId() const { return announcementId_; }
    const Text &discountRequestId() const { return discountRequestId_; }
    const Text &route() const { return route_; }
    const Text &stageName() const { return stageName_; }
    const Text &orderNumber() const { return orderNumber_; }
    const Text &offerNumber() const { return offerNumber_; }
    const Text &workOrderLabel() const { return workOrderLabel_; }
    const Text &customerTitle() const { return customerTitle_; }
    const Text &volumeLabel() const { return volumeLabel_; }
    const Text &materialLabel() const { return materialLabel_; }

    bool operator==(const NotificationPayload &) const = default;

private:
    NotificationPayload() = default;

    Text type_;
    Text companyId_;
    Text orderId_;
    Text offerId_;
    Text announcementId_;
    Text discountRequestId_;
    Text route_;
    Text stageName_;
    Text orderNumber_;
    Text offerNumber_;
    Text workOrderLabel_;
    Text customerTitle_;
    Text volumeLabel_;
    Text materialLabel_;
};

} // namespace features::notifications
