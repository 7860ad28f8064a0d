/*
 * Produces the offer document's number, date and money texts in the document's language.
 * formatPdfFields takes the dimensions and money from the offer and uses the tank only to count
 * layers, which decide the space needed around it. The VAT and exchange rates come in as
 * arguments, so the results depend on what the caller passes and not on a setting read here.
 */
#include "features/offers/services/parts/pdf_formats.h"
#include "features/features_namespace.h"

#include "core/utils/locale_number_helper.h"
#include "features/offers/services/parts/pdf_translate.h"
#include "features/offers/utils/offer_document_totals.h"
#include "core/utils/firm_time.h"

#include <cmath>

namespace features::offers {

namespace {

QString twoDecimals(const QString &languageCode, double value)
{
    return core::LocaleNumberHelper::format(languageCode, value, 2);
}

} // namespace

QString PdfFormats::formatPrice(const QString &currency, const QString &languageCode, double amount)
{
    // Any code other than USD and EUR, an empty one included, is printed with the lira sign.
    QString symbol = QStringLiteral("₺");
    if (currency == QLatin1String("USD"))
        symbol = QStringLiteral("$");
    else if (currency == QLatin1String("EUR"))
        symbol = QStringLiteral("€");
    return twoDecimals(languageCode, amount) + QLatin1Char(' ') + symbol;
}

QString PdfFormats::formatOfferDate(const QDateTime &date)
{
    const QDate d = core::FirmTime::dateOf(date);
    // Day and month are padded to two digits: 5 March 2024 becomes 05.03.2024.
    return QStringLiteral("%1.%2.%3")
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.year());
}

double PdfFormats::roundToNearestTenCm(double metres)
{
    // Whole centimetres come first because the next step only rounds up: 2.2 * 100 is slightly
    // above 220 in binary, and without this step it would become 2.30 instead of 2.20.
    const double centimetres = std::round(metres * 100.0);
    return std::ceil(centimetres / 10.0) * 10.0 / 100.0;
}

PdfFormattedFields PdfFormats::formatPdfFields(const QString &languageCode, const Offer &offer,
                                               const calculator::TankParametersModel &tank,
                                               double vatRate)
{
    PdfFormattedFields fields;
    fields.date = formatOfferDate(offer.date);
    fields.volume = twoDecimals(languageCode, offer.volume) + QStringLiteral(" m³");
    const double length = offer.lengthM();
    const double width = offer.widthM();
    const double height = offer.heightM();
    fields.length = twoDecimals(languageCode, length);
    fields.width = twoDecimals(languageCode, width);
    fields.height = twoDecimals(languageCode, height);

    // Taller tanks need more room around them for the lifting gear.
    const int layers = tank.hFull + (tank.hHalf > 0 ? 1 : 0);
    // Half-height layers count as one layer together. Two full layers give 0.5 m per side, so a
    // 5.00 m length needs 6.00 m; two full and one half give 0.8 m, so 6.60 m.
    const double clearance = layers > 2 ? 0.8 : 0.5;
    fields.areaLength = twoDecimals(languageCode, roundToNearestTenCm(length + 2 * clearance));
    fields.areaWidth = twoDecimals(languageCode, roundToNearestTenCm(width + 2 * clearance));
    // The height gets its 0.5 m once, whatever the number of layers.
    fields.areaHeight = twoDecimals(languageCode, roundToNearestTenCm(height + 0.5));

    fields.grandTotal = formatPrice(offer.currency, languageCode, OfferDocumentTotals::of(offer, vatRate).grandTotal);
    return fields;
}

std::optional<QString> PdfFormats::exchangeRateNote(const Offer &offer, const QString &languageCode,
                                                    double usdRate, double eurRate)
{
    // A stored rate is used whatever the currency is; the currency is consulted only when none is
    // stored.
    std::optional<double> rate = offer.exchangeRate;
    if (!rate) {
        if (offer.currency == QLatin1String("USD"))
            rate = usdRate;
        else if (offer.currency == QLatin1String("EUR"))
            rate = eurRate;
        else
            return std::nullopt;
    }
    QString note = pdfTranslate(QStringLiteral("pdf_exchange_rate_note"), languageCode);
    // Both placeholders are filled after translation, so each language can put them in its own
    // order.
    note.replace(QStringLiteral("{currency}"), offer.currency);
    note.replace(QStringLiteral("{rate}"), twoDecimals(languageCode, *rate));
    return note;
}

} // namespace features::offers
