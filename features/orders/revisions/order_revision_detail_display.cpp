/*
 * Turns a revision, its baseline offer and an optional revision offer into labelled text rows for
 * comparing the tank as ordered with the tank asked for. comparisonRows is the entry point: it
 * builds the cost, original and revised lists with the other row methods, while statusRows stands
 * apart and needs no offer. Rows go through revisionRow, which translates the label key, and
 * sizes, volumes and amounts share one two-decimal formatter. Nothing is kept here between calls,
 * so rows must be built again when the language, an offer or the viewer's right to see prices
 * changes.
 */
#include "features/orders/revisions/order_revision_detail_display.h"
#include "features/features_namespace.h"

#include "core/localization/label_translation.h"
#include "core/utils/locale_number_helper.h"
#include "features/offers/domain/offer_material_type.h"
#include "features/offers/domain/revision_offer_pricing.h"
#include "features/orders/documents/order_tank_dimensions.h"

namespace features::orders {

namespace {

QString revisionRowText(const QString &key) { return LabelTranslation::translate(key); }

QString revisionTwoDecimals(const QString &languageCode, double value)
{
    return core::LocaleNumberHelper::format(languageCode, value, 2);
}

// The label is a translation key, but the value is stored as given, so callers must translate or
// format it first. Emphasis is off unless asked for; here the status and the revised price use it.
OrderDetailInfoRow revisionRow(const char *labelKey, QString value, bool emphasized = false)
{
    OrderDetailInfoRow line;
    line.label = revisionRowText(QString::fromLatin1(labelKey));
    line.value = std::move(value);
    line.emphasized = emphasized;
    line.selectable = false;
    return line;
}

} // namespace

// ---- dimensions ---------------------------------------------------------------------------------

QString OrderTankDimensionsRevisionDisplay::formatRevisionDetailOuterDimensions(qint64 aFull, qint64 aHalf, qint64 bFull,
                                                                                qint64 bHalf, qint64 hFull, qint64 hHalf,
                                                                                const QString &languageCode)
{
    // The helpers give centimetres, so 378 becomes 3.78 m. Dividing by 100.0 keeps the fraction
    // whatever number type they return. Height has a conversion of its own, so h must not go
    // through the length helper.
    const double sides[] = {OrderTankDimensions::lengthCmFromModules(aFull, aHalf) / 100.0,
                            OrderTankDimensions::lengthCmFromModules(bFull, bHalf) / 100.0,
                            OrderTankDimensions::heightCmFromModules(hFull, hHalf) / 100.0};
    QStringList parts;
    for (double side : sides) {
        // Written as a negated comparison so that NaN is refused along with zero and negative
        // sides. One such side drops those already formatted, since a partial size would mislead.
        if (!(side > 0))
            return QStringLiteral("-");
        parts << revisionTwoDecimals(languageCode, side);
    }
    return parts.join(QStringLiteral(" × ")) + QStringLiteral(" m");
}

// The requested tank and the offer's tank both end in the same formatter, so equal module counts
// give equal text and a difference in the comparison is a real one.
QString OrderTankDimensionsRevisionDisplay::formatRevisionDetailOuterDimensionsFromRevision(
    const OrderRevisionRequestedConfiguration &c, const QString &languageCode)
{
    return formatRevisionDetailOuterDimensions(c.aFull, c.aHalf, c.bFull, c.bHalf, c.hFull, c.hHalf, languageCode);
}

QString OrderTankDimensionsRevisionDisplay::formatRevisionDetailOuterDimensionsFromOffer(const offers::Offer &o,
                                                                                         const QString &languageCode)
{
    return formatRevisionDetailOuterDimensions(o.aFull, o.aHalf, o.bFull, o.bHalf, o.hFull, o.hHalf, languageCode);
}

// ---- configuration ------------------------------------------------------------------------------

QString OrderRevisionConfigurationDisplay::projectStatusLabel(bool isOfficial)
{
    return revisionRowText(isOfficial ? QStringLiteral("status_official") : QStringLiteral("status_custom"));
}

// Used for the revised side only while there is no revision offer; after that the label is taken
// from the offer.
QString OrderRevisionConfigurationDisplay::materialLabelFromConfiguration(const OrderRevisionRequestedConfiguration &c)
{
    return offers::listMaterialTypeLabel(c.isStainless, c.material);
}

// ---- rows ---------------------------------------------------------------------------------------

QString OrderRevisionDetailDisplay::formatVolume(const QString &languageCode, double value)
{
    // Zero is printed as a number here; the dash used for missing dimensions has no counterpart
    // for volumes.
    return revisionTwoDecimals(languageCode, value) + QStringLiteral(" m³");
}

QString OrderRevisionDetailDisplay::formatBillablePrice(const QString &languageCode, const offers::Offer &offer)
{
    // The amount comes from the shared pricing rule and the currency from the same offer, with no
    // conversion. Baseline and revision offers may therefore show different currencies.
    return revisionTwoDecimals(languageCode, offers::RevisionOfferPricing::billablePriceInclVat(offer)) + QLatin1Char(' ')
        + offer.currency;
}

QString OrderRevisionDetailDisplay::bearerLabel(OrderRevisionOperationalCostBearer bearer)
{
    return revisionRowText(OrderRevisionOperationalCostBearerStorage::labelKey(bearer));
}

QList<OrderDetailInfoRow> OrderRevisionDetailDisplay::statusRows(const OrderRevision &revision)
{
    QList<OrderDetailInfoRow> rows;
    // The value's key is the prefix plus the status as stored, so a new or renamed storage value
    // needs a translation under the matching key.
    rows << revisionRow("order_revision_status_label",
                revisionRowText(QStringLiteral("order_revision_status_") + OrderRevisionStatusStorage::storageValue(revision.status)),
                true);
    const qsizetype count = revision.effectiveGroupedOrderIds().size();
    // A revision covering a single order gets the status row alone. With three orders, "{count}"
    // in the translated text becomes "3", so translations must keep that placeholder exactly.
    if (count >= 2) {
        rows << revisionRow("order_revision_group_orders_label", revisionRowText(QStringLiteral("order_revision_group_orders_value"))
                                                              .replace(QStringLiteral("{count}"), QString::number(count)));
    }
    return rows;
}

QList<OrderDetailInfoRow> OrderRevisionDetailDisplay::operationalCostRows(const QString &bearerLabel, bool canViewPricing,
                                                                          const QString &currency,
                                                                          const QString &languageCode,
                                                                          const OrderRevision &revision)
{
    // A hidden price, an unset bearer or an amount that is not above zero leaves out both rows, so
    // a bearer is never shown without an amount. The negated comparison also catches NaN.
    if (!canViewPricing || !revision.operationalCostBearer || !(revision.operationalCostInclVat > 0))
        return {};
    return {revisionRow("order_revision_operational_cost_amount_label",
                revisionTwoDecimals(languageCode, revision.operationalCostInclVat) + QLatin1Char(' ') + currency),
            revisionRow("order_revision_cost_bearer_label", bearerLabel)};
}

QList<OrderDetailInfoRow> OrderRevisionDetailDisplay::originalOrderRows(const offers::Offer &baseline, bool canViewPricing,
                                                                        const QString &languageCode,
                                                                        const std::optional<offers::Offer> &revisionOffer)
{
    // These five labels and their order match requestedConfigurationRows, so each original row has
    // its counterpart at the same position. Change both lists together.
    QList<OrderDetailInfoRow> rows{
        revisionRow("order_revision_field_dimensions",
            OrderTankDimensionsRevisionDisplay::formatRevisionDetailOuterDimensionsFromOffer(baseline, languageCode)),
        revisionRow("offer_detail_module_config", OrderTankDimensionsDisplay::formatModuleConfigurationFromOffer(baseline, languageCode)),
        revisionRow("order_revision_field_volume", formatVolume(languageCode, baseline.volume)),
        revisionRow("order_revision_field_material", offers::offerListMaterialLabel(baseline)),
        revisionRow("order_revision_field_project_status", OrderRevisionConfigurationDisplay::projectStatusLabel(baseline.isOfficial)),
    };
    // The baseline price is known earlier but waits for the revision offer. revisedOrderRows tests
    // the same two conditions, so the price row is on both sides or on neither.
    if (revisionOffer && canViewPricing)
        rows << revisionRow("order_revision_field_price", formatBillablePrice(languageCode, baseline));
    return rows;
}

QList<OrderDetailInfoRow> OrderRevisionDetailDisplay::revisedOrderRows(bool canViewPricing, const QString &languageCode,
                                                                       const OrderRevision &revision,
                                                                       const std::optional<offers::Offer> &revisionOffer)
{
    // Left empty without an offer, which makes requestedConfigurationRows use the volume stored
    // with the request. An offer's volume wins even when it is 0.
    std::optional<double> volume;
    if (revisionOffer)
        volume = revisionOffer->volume;
    QList<OrderDetailInfoRow> rows =
        requestedConfigurationRows(revision.requestedConfiguration, languageCode, volume, revisionOffer);
    if (revisionOffer && canViewPricing)
        rows << revisionRow("order_revision_field_price", formatBillablePrice(languageCode, *revisionOffer), true);
    return rows;
}

// Dimensions and modules come from the request even when an offer exists. The volume is a separate
// argument: passing an offer without it would pair the offer's material with the request's volume,
// which is why revisedOrderRows fills in both.
QList<OrderDetailInfoRow> OrderRevisionDetailDisplay::requestedConfigurationRows(
    const OrderRevisionRequestedConfiguration &configuration, const QString &languageCode, std::optional<double> volume,
    const std::optional<offers::Offer> &revisionOffer)
{
    return {
        revisionRow("order_revision_field_dimensions",
            OrderTankDimensionsRevisionDisplay::formatRevisionDetailOuterDimensionsFromRevision(configuration, languageCode)),
        revisionRow("offer_detail_module_config",
            OrderTankDimensionsDisplay::formatModuleConfigurationFromRevision(configuration, languageCode)),
        revisionRow("order_revision_field_volume", formatVolume(languageCode, volume.value_or(configuration.volume))),
        revisionRow("order_revision_field_material",
            revisionOffer ? offers::offerListMaterialLabel(*revisionOffer)
                          : OrderRevisionConfigurationDisplay::materialLabelFromConfiguration(configuration)),
        revisionRow("order_revision_field_project_status",
            OrderRevisionConfigurationDisplay::projectStatusLabel(revisionOffer ? revisionOffer->isOfficial
                                                                                : configuration.isOfficial)),
    };
}

OrderRevisionComparisonRows OrderRevisionDetailDisplay::comparisonRows(const std::optional<offers::Offer> &baselineOffer,
                                                                       bool canViewPricing, const QString &languageCode,
                                                                       const OrderRevision &revision,
                                                                       const std::optional<offers::Offer> &revisionOffer)
{
    // Without the baseline there is nothing to compare with, so even an existing revision offer
    // yields no rows.
    if (!baselineOffer)
        return {};
    // With no bearer set the label stays empty but is not shown, because operationalCostRows tests
    // the same field and returns no rows.
    const QString bearer = revision.operationalCostBearer ? bearerLabel(*revision.operationalCostBearer) : QString();
    OrderRevisionComparisonRows rows;
    // The cost is shown in the baseline offer's currency, whereas each price row uses the currency
    // of its own offer.
    rows.operationalCostRows = operationalCostRows(bearer, canViewPricing, baselineOffer->currency, languageCode, revision);
    rows.originalOrderRows = originalOrderRows(*baselineOffer, canViewPricing, languageCode, revisionOffer);
    rows.revisedOrderRows = revisedOrderRows(canViewPricing, languageCode, revision, revisionOffer);
    return rows;
}

} // namespace features::orders
