#pragma once

#include "features/features_namespace.h"

#include <QWidget>

namespace features::offers {

class DiscountCard;
class ExcludedServicesCard;
class ManualPriceCard;
class MarginCard;
class PaymentTypeCard;
class PriceAdjustmentState;

// The five adjustment cards in their fixed order: excluded services, payment type, discount,
// margin and manual price, each 8 px below the one before.
class PriceAdjustmentAdjustmentPanel : public QWidget {
    Q_OBJECT

public:
    explicit PriceAdjustmentAdjustmentPanel(PriceAdjustmentState *state, QWidget *parent = nullptr);

    ExcludedServicesCard *servicesCard() const { return services_; }
    PaymentTypeCard *paymentTypeCard() const { return paymentType_; }
    DiscountCard *discountCard() const { return discount_; }
    MarginCard *marginCard() const { return margin_; }
    ManualPriceCard *manualPriceCard() const { return manualPrice_; }

private:
    ExcludedServicesCard *services_;
    PaymentTypeCard *paymentType_;
    DiscountCard *discount_;
    MarginCard *margin_;
    ManualPriceCard *manualPrice_;
};

} // namespace features::offers
