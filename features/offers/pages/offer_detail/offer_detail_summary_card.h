#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"

#include <QString>
#include <QWidget>

class QLabel;

namespace features::offers {

class OfferVyrelTintedBadge;

// The head of the offer detail screen: customer, discount and margin lines, the volume and
// material chips (with the official-project badge), date and number, and the price. The price,
// discount and margin show whoever looks: only the pricing card is hidden from some viewers.
class OfferDetailSummaryCard : public QWidget {
    Q_OBJECT

public:
    OfferDetailSummaryCard(const Offer &offer, const QString &languageCode, QWidget *parent = nullptr);

    QLabel *customerLabel() const { return customer_; }
    // Null when the offer has no discount / no extra margin.
    QLabel *discountLabel() const { return discount_; }
    QLabel *marginLabel() const { return margin_; }
    QLabel *dateLabel() const { return date_; }
    QLabel *priceLabel() const { return price_; }
    QLabel *currencyLabel() const { return currency_; }
    QLabel *priceCaptionLabel() const { return priceCaption_; }
    // Null for an offer that is not an official project.
    OfferVyrelTintedBadge *officialBadge() const { return official_; }

private:
    QLabel *customer_ = nullptr;
    QLabel *discount_ = nullptr;
    QLabel *margin_ = nullptr;
    QLabel *date_ = nullptr;
    QLabel *price_ = nullptr;
    QLabel *currency_ = nullptr;
    QLabel *priceCaption_ = nullptr;
    OfferVyrelTintedBadge *official_ = nullptr;
};

} // namespace features::offers
