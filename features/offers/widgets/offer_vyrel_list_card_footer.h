#pragma once

#include "features/features_namespace.h"
#include "features/offers/models/discount_request_list_badge_status.h"
#include "features/offers/domain/offer.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace features::offers {

class OfferVyrelTintedBadge;

// The bottom line of an offers list card: the discount, discount-request, margin and VAT badges
// at the left, the price over its currency at the bottom right.
class OfferVyrelListCardFooter : public QWidget {
    Q_OBJECT

public:
    OfferVyrelListCardFooter(const Offer &offer, const QString &languageCode,
                             const QString &formattedPrice,
                             std::optional<DiscountRequestListBadgeStatus> badge,
                             QWidget *parent = nullptr);

    // In their order on screen.
    QList<OfferVyrelTintedBadge *> badges() const { return badges_; }
    QLabel *priceLabel() const { return price_; }
    QLabel *currencyLabel() const { return currency_; }

private:
    QList<OfferVyrelTintedBadge *> badges_;
    QLabel *price_;
    QLabel *currency_;
};

} // namespace features::offers
