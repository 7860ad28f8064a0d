#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"
#include "features/orders/domain/financial_record.h"
#include "features/orders/domain/order.h"
#include "features/orders/domain/order_revision.h"

#include <QCoroTask>

#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace features::orders {

struct OrderDetailCapabilities;

// The order detail screen's way to the screens around it: the offer it was made from (another
// feature's page) and the accounting, work-order and revision screens. App wiring installs each
// one once its screen exists; while one is unset the order detail does not offer its action.
struct OrderDetailScreens {
    using OrderChanged = std::function<void(const Order &)>;

    std::function<QCoro::Task<void>(QWidget *context, offers::Offer offer)> openLinkedOffer;
    // The record access sheet for the order; `onSaved` receives the list it stored on the order.
    std::function<QCoro::Task<void>(QWidget *context, Order order, std::function<void(const QStringList &)> onSaved)>
        openRecordAccess;
    // Completes when the accounting screen closes.
    std::function<QCoro::Task<void>(QWidget *context, Order order, FinancialRecord record)> openAccounting;
    // Prepares the workshop sheet of the order and shows it; completes when that screen closes.
    std::function<QCoro::Task<void>(QWidget *context, Order order)> openWorkOrder;
    // Opens the configurator on the order's tank to request a revision.
    std::function<QCoro::Task<void>(QWidget *context, Order order)> launchRevisionRequest;
    // The sales set-up and pricing of a revision's offer.
    std::function<QCoro::Task<void>(QWidget *context, Order order, offers::Offer offer, OrderRevision revision)>
        launchSalesOffer;
    // The revision detail screen; each order it reports goes to `onOrderChanged`, and it completes
    // with the order it closed with, if any. `createSalesOffer` is given when the screen was opened
    // from the history with the linked offer known.
    std::function<QCoro::Task<std::optional<Order>>(QWidget *context, Order order, OrderRevision revision,
                                                    OrderChanged onOrderChanged,
                                                    std::function<QCoro::Task<void>()> createSalesOffer)>
        openRevisionDetail;

    static void install(OrderDetailScreens screens);
    static const OrderDetailScreens &current();

    // `capabilities` without the actions whose screens are not installed.
    OrderDetailCapabilities restrict(OrderDetailCapabilities capabilities) const;
};

} // namespace features::orders
