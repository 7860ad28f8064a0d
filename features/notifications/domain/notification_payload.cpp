/*
 * Turns a loosely typed map into a payload that can be opened, and turns a payload back into a map
 * or compact JSON. Parsing goes in stages: type, company and route, then the id the route calls
 * for, then the optional texts, and the first stage that fails gives null. JSON text is converted
 * to the same kind of map, so it has to pass the same checks.
 */
#include "features/notifications/domain/notification_payload.h"
#include "features/features_namespace.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace features::notifications {

namespace {

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

// A non-empty string, else null (also for a value of another type).
std::optional<QString> nonEmptyString(const QVariantMap &map, const char *name)
{
    const QVariant value = map.value(key(name));
    // The type is tested first because toString() would turn a number such as 42 into "42" and let
    // it pass as an id.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    QString text = value.toString();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// Absent or null gives null; a string is taken as it is; anything else fails the parse.
bool optionalString(const QVariantMap &map, const char *name, std::optional<QString> &out)
{
    const auto it = map.constFind(key(name));
    // A JSON null arrives as a valid variant that holds a null, so isValid() alone would let it
    // through to the type test and fail the parse.
    if (it == map.constEnd() || !it->isValid() || it->isNull()) {
        out.reset();
        return true;
    }
    if (it->typeId() != QMetaType::QString)
        return false;
    // An empty string is kept here, unlike in nonEmptyString, so an empty stageName counts as
    // present.
    out = it->toString();
    return true;
}

} // namespace

std::optional<NotificationPayload> NotificationPayload::tryParse(const QVariantMap &map)
{
    NotificationPayload payload;
    payload.type_ = nonEmptyString(map, kTypeKey);
    payload.companyId_ = nonEmptyString(map, kCompanyIdKey);
    payload.route_ = nonEmptyString(map, kRouteKey);
    if (!payload.type_ || !payload.companyId_ || !payload.route_)
        return std::nullopt;

    // An id that is empty or of the wrong type only counts as missing at this point. An
    // order_detail map with a good orderId and a numeric offerId is still accepted, without the
    // offer id.
    payload.orderId_ = nonEmptyString(map, kOrderIdKey);
    payload.offerId_ = nonEmptyString(map, kOfferIdKey);
    payload.announcementId_ = nonEmptyString(map, kAnnouncementIdKey);

    const QString &route = *payload.route_;
    // Points at the id the route needs and stays null for an unknown route, which the check below
    // rejects just like a missing id. For example, offer_detail_edit with only an orderId gives
    // null.
    const std::optional<QString> *requiredId = nullptr;
    if (route == key(kRouteOrderDetail))
        requiredId = &payload.orderId_;
    else if (route == key(kRouteOfferDetail) || route == key(kRouteOfferDetailEdit))
        requiredId = &payload.offerId_;
    else if (route == key(kRouteAnnouncementDetail))
        requiredId = &payload.announcementId_;
    if (!requiredId || !requiredId->has_value())
        return std::nullopt;

    // Reading stops at the first field of the wrong type; the fields after it stay unset, but the
    // half-filled payload is then dropped.
    const bool optionalsRead = optionalString(map, kDiscountRequestIdKey, payload.discountRequestId_)
        && optionalString(map, kStageNameKey, payload.stageName_)
        && optionalString(map, kOrderNumberKey, payload.orderNumber_)
        && optionalString(map, kOfferNumberKey, payload.offerNumber_)
        && optionalString(map, kWorkOrderLabelKey, payload.workOrderLabel_)
        && optionalString(map, kCustomerTitleKey, payload.customerTitle_)
        && optionalString(map, kVolumeLabelKey, payload.volumeLabel_)
        && optionalString(map, kMaterialLabelKey, payload.materialLabel_);
    if (!optionalsRead)
        return std::nullopt;
    return payload;
}

std::optional<NotificationPayload> NotificationPayload::decodeTapPayload(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Valid JSON of another shape, such as an array, is turned away here as well as malformed
    // text.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return tryParse(document.object().toVariantMap());
}

QVariantMap NotificationPayload::toTapPayloadMap() const
{
    QVariantMap map;
    // Unset fields are left out, and tryParse reads an absent key as unset, so the map of a parsed
    // payload parses back to an equal one.
    const auto put = [&map](const char *name, const Text &value) {
        if (value)
            map.insert(key(name), *value);
    };
    put(kTypeKey, type_);
    put(kCompanyIdKey, companyId_);
    put(kOrderIdKey, orderId_);
    put(kOfferIdKey, offerId_);
    put(kAnnouncementIdKey, announcementId_);
    put(kDiscountRequestIdKey, discountRequestId_);
    put(kRouteKey, route_);
    put(kStageNameKey, stageName_);
    put(kOrderNumberKey, orderNumber_);
    put(kOfferNumberKey, offerNumber_);
    put(kWorkOrderLabelKey, workOrderLabel_);
    put(kCustomerTitleKey, customerTitle_);
    put(kVolumeLabelKey, volumeLabel_);
    put(kMaterialLabelKey, materialLabel_);
    return map;
}

QString NotificationPayload::encodeTapPayload() const
{
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(toTapPayloadMap())).toJson(QJsonDocument::Compact));
}

} // namespace features::notifications
