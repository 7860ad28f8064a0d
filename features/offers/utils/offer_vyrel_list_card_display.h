#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"

#include <QDate>
#include <QString>

namespace features::offers {

// The texts of an offers list card.
class OfferVyrelListCardDisplay {
public:
    // "07/03/2025 · #1042" in English, "03.07.2025 · #1042" in every other language.
    static QString metadataLine(const Offer &offer, const QString &languageCode);
    // Month/day/year with "/" for English, day.month.year with "." otherwise.
    static QString shortDate(const QDate &date, const QString &languageCode);
    // The total the customer is quoted: without VAT for a VAT-free offer, else with VAT.
    static QString formattedPrice(const Offer &offer, const QString &languageCode);
    static QString formattedVolume(const Offer &offer, const QString &languageCode);
};

} // namespace features::offers
