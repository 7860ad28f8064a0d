#pragma once

#include "features/calculator/domain/tank_parameters_model.h"
#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace features::offers {

// The texts of the offer document that are numbers, dates and money.
struct PdfFormattedFields {
    QString date;
    QString volume;
    QString length;
    QString width;
    QString height;
    QString areaLength;
    QString areaWidth;
    QString areaHeight;
    QString grandTotal;
};

class PdfFormats {
public:
    // Two decimals in the language's number format, a blank and "$", "€" or "₺".
    static QString formatPrice(const QString &currency, const QString &languageCode, double amount);
    // dd.MM.yyyy of the date as held (no time-zone conversion).
    static QString formatOfferDate(const QDateTime &date);
    // Raised to the next 10 cm after rounding to whole centimetres: 2.16 → 2.20, 2.104 → 2.10.
    static double roundToNearestTenCm(double metres);

    // Reads the module sizes of the settings (the tank's metres), so it runs on the event loop.
    static PdfFormattedFields formatPdfFields(const QString &languageCode, const Offer &offer,
                                              const calculator::TankParametersModel &tank,
                                              double vatRate);

    // The line under the currency note of a foreign-currency offer: the stored rate, else the
    // given rate of the offer's currency; none for lira and any other currency.
    static std::optional<QString> exchangeRateNote(const Offer &offer, const QString &languageCode,
                                                   double usdRate, double eurRate);
};

} // namespace features::offers
