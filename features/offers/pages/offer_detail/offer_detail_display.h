#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"
#include "features/offers/models/offer_detail_info_row.h"

#include <QList>
#include <QString>

#include <optional>

namespace features::offers {

// The rows of the offer detail screen's four info cards.
struct OfferDetailDisplay {
    QList<OfferDetailInfoRow> customerRows;
    QList<OfferDetailInfoRow> tankRows;
    // Empty when pricing is hidden from the viewer.
    QList<OfferDetailInfoRow> pricingRows;
    QList<OfferDetailInfoRow> termsRows;

    // Pure apart from the translations and the settings' VAT rate.
    static OfferDetailDisplay fromOffer(const Offer &offer, const QString &languageCode, bool showPricing);

    // Prices of an ordinary offer are everyone's; those of a revision offer only for root,
    // managers and quote makers.
    static bool showPricingFor(const Offer &offer, const std::optional<auth::AppUser> &user);

    // An amount with two decimals and the offer's currency code.
    static QString formatAmount(double value, const Offer &offer, const QString &languageCode);
    // "incl_vat" with the settings' rate, or "create_offer_vat_free" for a VAT-free offer.
    static QString totalLabel(const Offer &offer, const QString &languageCode);

    bool operator==(const OfferDetailDisplay &) const = default;
};

} // namespace features::offers
