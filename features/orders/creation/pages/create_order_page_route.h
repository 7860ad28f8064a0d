#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"
#include "ui/navigation/app_page_route.h"

#include <QPointer>

namespace features::orders {

class CreateOrderPage;

// The create-order screen's route: no back request while orders are being made.
class CreateOrderPageRoute : public AppPageRoute {
    Q_OBJECT

public:
    explicit CreateOrderPageRoute(offers::Offer offer, QObject *parent = nullptr);

    bool barrierDismissible() const override;
    CreateOrderPage *page() const { return page_; }

private:
    QPointer<CreateOrderPage> page_;
};

} // namespace features::orders
