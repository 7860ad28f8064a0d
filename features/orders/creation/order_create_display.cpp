/*
 * Turns an offer into the labelled rows and the units hint of the create-order screen. Each label
 * is a translation key resolved for the language passed in, and the results are plain values with
 * no link back to the offer. Callers therefore ask again when the language, the offer or the
 * existing orders change.
 */
#include "features/orders/creation/order_create_display.h"

#include "core/localization/label_translation.h"
#include "core/utils/locale_number_helper.h"
#include "common/utils/contact_phone_number.h"
#include "features/offers/domain/offer_material_type.h"
#include "features/orders/domain/rules/order_offer_unit_availability.h"

namespace features::orders {

namespace {

QString text(const char *key, const QString &languageCode)
{
    return LabelTranslation::translate(QString::fromLatin1(key), languageCode);
}

OrderCreateInfoRow row(const char *key, const QString &languageCode, QString value)
{
    return OrderCreateInfoRow{text(key, languageCode), std::move(value)};
}

} // namespace

OrderCreatePreviewData OrderCreateDisplay::fromOffer(const offers::Offer &offer, const QString &languageCode)
{
    OrderCreatePreviewData data;
    // The card keeps the same four rows for every offer: a missing size shows as "-", and a
    // missing module configuration as a translated fallback text.
    data.rows << row("offer_detail_dimensions", languageCode, offer.formatTankSizeM(languageCode).value_or(QStringLiteral("-")));
    data.rows << row("offer_detail_material", languageCode, offers::offerListMaterialLabel(offer));
    data.rows << row("offer_detail_module_config", languageCode,
                     offer.hasModuleConfiguration ? offer.formatModuleConfiguration(languageCode)
                                                  : text("offer_order_legacy_configuration", languageCode));
    data.rows << row("order_detail_quantity", languageCode, LocaleNumberHelper::format(languageCode, double(offer.quantity), 0));
    return data;
}

QList<OrderCreateInfoRow> OrderCreateDisplay::customerPreviewRows(const offers::Offer &offer, const QString &languageCode)
{
    QList<OrderCreateInfoRow> rows;
    rows << row("create_offer_customer_title", languageCode, offer.customerTitle);
    rows << row("create_offer_city", languageCode, offer.city);
    // Title and city are listed even when empty, but a contact row appears only when its text is
    // more than spaces.
    if (!offer.contactName.trimmed().isEmpty())
        rows << row("create_offer_contact_name", languageCode, offer.contactName);
    if (!offer.contactPhone.trimmed().isEmpty())
        rows << row("create_offer_contact_phone", languageCode, ContactPhoneNumber::formatForDisplay(offer.contactPhone.trimmed()));
    return rows;
}

std::optional<QString> OrderCreateDisplay::unitsHint(const QList<Order> &existingOrders, const offers::Offer &offer,
                                                     const QString &languageCode)
{
    const qint64 quantity = OrderOfferUnitAvailability::quantityOf(offer);
    if (quantity <= 1)
        return std::nullopt;
    // With a quantity of 5 and no unit taken, 5 equals 5 and the plain count hint is used. With
    // two units taken, the other hint says 3 remaining of 5; with all taken it says 0, not
    // nothing.
    const qsizetype free = OrderOfferUnitAvailability::availableUnitIndices(offer, existingOrders).size();
    if (free == quantity)
        return text("order_create_units_hint", languageCode).replace(QStringLiteral("{count}"), QString::number(quantity));
    return text("order_create_remaining_units_hint", languageCode)
        .replace(QStringLiteral("{remaining}"), QString::number(free))
        .replace(QStringLiteral("{total}"), QString::number(quantity));
}

} // namespace features::orders
