#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"
#include "features/orders/domain/order.h"
#include "features/orders/domain/order_creation.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace features::orders {

// Order creation from an offer, shared by every create-order screen: whether orders may be made,
// which orders a submit makes, and the saving flag a second submit waits behind.
class CreateOrderController : public QObject {
    Q_OBJECT

public:
    static CreateOrderController &instance();

    // True while a submit runs; every create-order screen blocks its input meanwhile.
    bool isSubmitting() const { return submitting_; }
    void setSubmitting(bool submitting);

    // With a user who may create orders, no pending discount request and a free unit.
    static bool canCreateFromOffer(const QList<Order> &existingOrders, const offers::Offer &offer,
                                   bool discountRequestPending, const std::optional<auth::AppUser> &user);
    // One new order per free unit, made now by the signed-in user; stores nothing.
    static QList<Order> buildOrdersFromOffer(const QList<Order> &existingOrders, const offers::Offer &offer,
                                             OrderPriority priority, const QString &specialNotes);
    // The orders of the request, made by the order repository: in one step by the back end, or
    // in this process in the local-only mode.
    static QCoro::Task<OrderCreationOutcome> createOrders(OrderCreationRequest request);

    // Translation keys, or none when the text will do.
    static std::optional<QString> validateRequiredContactName(const QString &text);
    static std::optional<QString> validateRequiredPhone(const QString &text, const QString &country);

Q_SIGNALS:
    void submittingChanged(bool submitting);

private:
    CreateOrderController() = default;

    bool submitting_ = false;
};

} // namespace features::orders
