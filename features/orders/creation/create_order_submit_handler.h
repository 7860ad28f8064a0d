#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"
#include "features/orders/domain/order.h"
#include "features/orders/domain/order_creation.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <QMetaType>

#include <functional>

class QWidget;

namespace features::orders {

// Only two values occur: valid without errors, and invalid with errors.
struct CreateOrderContactValidationResult {
    bool isValid = true;
    bool showErrors = false;

    bool operator==(const CreateOrderContactValidationResult &) const = default;
};

// The create-order screen's submit: the contact check, then the orders made through the order
// repository, the orders list told and the screen closed with the first order.
class CreateOrderSubmitHandler {
public:
    // Only the fields the offer lacks are checked.
    static CreateOrderContactValidationResult validateContactInput(const QString &name, const QString &phone,
                                                                   const offers::Offer &offer, const QString &country);

    // Does nothing while another submit runs, and keeps the saving flag set for its own run. The
    // occupancy is the screen's orders merged with a fresh lookup of the offer's orders (the
    // screen's alone when the lookup fails). When orders were made and the screen is still
    // shown, the orders list reloads and the screen closes with the first order. A failure to
    // make them is logged and passed on. The answer says what was made and which units others
    // hold, so a screen still open can count them.
    static QCoro::Task<OrderCreationOutcome> submit(QString name, QString phone, QWidget *context, QList<Order> existingOrders,
                                                    std::function<bool()> isStillShown, offers::Offer offer, QString country,
                                                    OrderPriority priority, QString notes);

    // The orders list's reload after orders were made; unset until the list exists.
    static void setOrdersListReload(std::function<QCoro::Task<void>()> reload);
};

} // namespace features::orders

// The create-order route ends with the first order made.
Q_DECLARE_METATYPE(features::orders::Order)
