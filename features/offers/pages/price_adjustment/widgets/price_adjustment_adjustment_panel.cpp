/*
 * Creates the five adjustment cards and stacks them in one column. Each card gets the same state
 * pointer, and the panel itself passes no values between them; its accessors only give access to
 * the single cards.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/price_adjustment/widgets/price_adjustment_adjustment_panel.h"

#include "features/offers/pages/price_adjustment/constants/price_adjustment_constants.h"
#include "features/offers/pages/price_adjustment/widgets/discount_card.h"
#include "features/offers/pages/price_adjustment/widgets/excluded_services_card.h"
#include "features/offers/pages/price_adjustment/widgets/manual_price_card.h"
#include "features/offers/pages/price_adjustment/widgets/margin_card.h"
#include "features/offers/pages/price_adjustment/widgets/payment_type_card.h"

#include <QVBoxLayout>

namespace features::offers {

PriceAdjustmentAdjustmentPanel::PriceAdjustmentAdjustmentPanel(PriceAdjustmentState *state, QWidget *parent)
    : QWidget(parent)
    , services_(new ExcludedServicesCard(state))
    , paymentType_(new PaymentTypeCard(state))
    , discount_(new DiscountCard(state))
    , margin_(new MarginCard(state))
    , manualPrice_(new ManualPriceCard(state))
{
    setObjectName(QStringLiteral("priceAdjustmentAdjustmentPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The spacing stays zero because each card brings its own gap as a top margin, the first card
    // included.
    column->setSpacing(0);
    // The casts give the braced list a single element type, which the loop needs because the cards
    // are of different classes. The order of this list is the order on screen.
    for (QWidget *card : {static_cast<QWidget *>(services_), static_cast<QWidget *>(paymentType_),
                          static_cast<QWidget *>(discount_), static_cast<QWidget *>(margin_),
                          static_cast<QWidget *>(manualPrice_)}) {
        // The gap belongs to the card, so a hidden payment type card leaves none behind.
        card->setContentsMargins(0, PriceAdjustmentConstants::kGap, 0, 0);
        column->addWidget(card);
    }
}

} // namespace features::offers
