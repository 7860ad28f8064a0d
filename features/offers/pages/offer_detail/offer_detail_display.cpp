/*
 * Turns an offer into translated label and value rows for the customer, tank, pricing and terms
 * cards. fromOffer fills the cards in display order and leaves out rows that have nothing to show.
 * Whether prices appear is decided by the caller, who can ask showPricingFor first and pass the
 * answer in. Amounts share one format, and the price rows depend on whether the offer is VAT-free
 * and carries a revision's operational cost.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/offer_detail/offer_detail_display.h"

#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "core/utils/locale_number_helper.h"
#include "features/offers/utils/offer_discount_display.h"
#include "features/offers/utils/offer_margin_display.h"
#include "features/offers/domain/offer_material_type.h"
#include "features/offers/domain/revision_offer_pricing.h"

namespace features::offers {

namespace {

// Takes a translation key, not finished text; a label that is already translated has to build its
// OfferDetailInfoRow directly.
OfferDetailInfoRow row(const QString &key, const QString &languageCode, QString value, bool emphasized = false)
{
    return OfferDetailInfoRow{LabelTranslation::translate(key, languageCode), std::move(value), emphasized, false,
                              std::nullopt};
}

QString text(const char *key, const QString &languageCode)
{
    return LabelTranslation::translate(QString::fromLatin1(key), languageCode);
}

QList<OfferDetailInfoRow> buildPricingRows(const Offer &offer, const QString &languageCode)
{
    QList<OfferDetailInfoRow> rows;
    const auto amount = [&](double value) { return OfferDetailDisplay::formatAmount(value, offer, languageCode); };
    // Either form is enough: 0 percent with an amount of 500 still gives a row, while zero in both
    // gives none. The margin below follows the same rule.
    if (offer.discountPercent > 0 || offer.discountAmountInclVat > 0)
        rows << row(QStringLiteral("offer_detail_discount"), languageCode, OfferDiscountDisplay::detailValue(offer, languageCode));
    if (offer.additionalMarginPercent > 0 || offer.additionalAmountInclVat > 0)
        rows << row(QStringLiteral("offer_detail_margin"), languageCode, OfferMarginDisplay::detailValue(offer, languageCode));

    // With an operational cost the net price is labelled as the tank price alone and the cost gets
    // its own row. Without one there is a single net price row. A VAT-free offer skips the net
    // price in both cases.
    const bool operationalCost = RevisionOfferPricing::includesOperationalCostOnOffer(offer);
    if (operationalCost) {
        if (!offer.isVatFree)
            rows << row(QStringLiteral("offer_detail_tank_price_excl_vat"), languageCode, amount(offer.priceExclVat));
        rows << row(QStringLiteral("offer_detail_revision_operational_cost"), languageCode,
                    amount(offer.revisionOperationalCostInclVat));
    } else if (!offer.isVatFree) {
        rows << row(QStringLiteral("excl_vat"), languageCode, amount(offer.priceExclVat));
    }

    // A VAT-free offer is billed at the price without VAT, so the total has to come from that
    // figure and match the label chosen by totalLabel.
    const double total = offer.isVatFree ? RevisionOfferPricing::billablePriceExclVat(offer)
                                         : RevisionOfferPricing::billablePriceInclVat(offer);
    // Built without row() because totalLabel returns finished text with the rate already filled
    // in, which must not be looked up as a key.
    rows << OfferDetailInfoRow{OfferDetailDisplay::totalLabel(offer, languageCode), amount(total), true, false, std::nullopt};
    rows << row(QStringLiteral("create_offer_currency"), languageCode, offer.currency);

    // The rate is shown only for USD and EUR. An offer in another currency gets no row even if a
    // rate is stored, and neither does a USD offer without one.
    const bool foreign = offer.currency == QLatin1String("USD") || offer.currency == QLatin1String("EUR");
    if (offer.exchangeRate && foreign) {
        rows << row(QStringLiteral("offer_detail_exchange_rate"), languageCode,
                    LocaleNumberHelper::format(languageCode, *offer.exchangeRate, 2));
    }
    return rows;
}

} // namespace

QString OfferDetailDisplay::formatAmount(double value, const Offer &offer, const QString &languageCode)
{
    return LocaleNumberHelper::format(languageCode, value, 2) + QLatin1Char(' ') + offer.currency;
}

QString OfferDetailDisplay::totalLabel(const Offer &offer, const QString &languageCode)
{
    if (offer.isVatFree)
        return text("create_offer_vat_free", languageCode);
    // The rate is written without decimals, so 20.0 takes the place of {rate} as 20. It is the
    // current setting, not a value kept in the offer.
    return text("incl_vat", languageCode)
        .replace(QStringLiteral("{rate}"), LocaleNumberHelper::format(languageCode, AppSettings::instance().kdvRate(), 0));
}

bool OfferDetailDisplay::showPricingFor(const Offer &offer, const std::optional<auth::AppUser> &user)
{
    if (!offer.isRevision)
        return true;
    // Without a user the prices of a revision stay hidden; the test also has to come before the
    // optional is dereferenced.
    return user && (user->isRoot() || user->isManager() || user->createQuotes());
}

OfferDetailDisplay OfferDetailDisplay::fromOffer(const Offer &offer, const QString &languageCode, bool showPricing)
{
    OfferDetailDisplay display;

    display.customerRows << row(QStringLiteral("create_offer_city"), languageCode, offer.city)
                         << row(QStringLiteral("create_offer_contact_name"), languageCode, offer.contactName)
                         << OfferDetailInfoRow::contactPhone(text("create_offer_contact_phone", languageCode),
                                                             offer.contactPhone);

    display.tankRows << row(QStringLiteral("tank_volume"), languageCode,
                            LocaleNumberHelper::format(languageCode, offer.volume, 2) + QStringLiteral(" m³"));
    // No size from the offer means no row, rather than an empty value.
    if (const std::optional<QString> size = offer.formatTankSizeM(languageCode))
        display.tankRows << row(QStringLiteral("offer_detail_dimensions"), languageCode, *size);
    display.tankRows << row(QStringLiteral("offer_detail_material"), languageCode, offerListMaterialLabel(offer));
    // An offer without a module configuration keeps its row and shows a fixed legacy text.
    display.tankRows << row(QStringLiteral("offer_detail_module_config"), languageCode,
                            offer.hasModuleConfiguration ? offer.formatModuleConfiguration(languageCode)
                                                         : text("offer_order_legacy_configuration", languageCode));
    display.tankRows << row(QStringLiteral("create_offer_quantity"), languageCode,
                            LocaleNumberHelper::format(languageCode, double(offer.quantity), 0));

    if (showPricing)
        display.pricingRows = buildPricingRows(offer, languageCode);

    // The payment type goes away together with the prices, while shipping and assembly remain for
    // everyone.
    if (showPricing)
        display.termsRows << row(QStringLiteral("create_offer_payment_type_label"), languageCode, offer.paymentType);
    display.termsRows << row(QStringLiteral("offer_detail_shipping"), languageCode,
                             text(offer.isShippingExcluded ? "shipping_excluded" : "offer_detail_included", languageCode));
    display.termsRows << row(QStringLiteral("offer_detail_assembly"), languageCode,
                             text(offer.isAssemblyExcluded ? "assembly_excluded" : "offer_detail_included", languageCode));
    // Notes made only of spaces count as empty and give no row; otherwise the trimmed text is
    // shown.
    const QString notes = offer.specialNotes.trimmed();
    if (!notes.isEmpty())
        display.termsRows << row(QStringLiteral("create_offer_special_notes"), languageCode, notes);
    return display;
}

} // namespace features::offers
