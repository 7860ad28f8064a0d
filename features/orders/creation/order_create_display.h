#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"
#include "features/orders/creation/pages/order_create_section_card.h"
#include "features/orders/domain/order.h"

#include <QList>
#include <QString>

#include <optional>

namespace features::orders {

// The rows of the create-order screen's tank card.
struct OrderCreatePreviewData {
    QList<OrderCreateInfoRow> rows;

    bool operator==(const OrderCreatePreviewData &) const = default;
};

// What the create-order screen shows of the offer, translated.
class OrderCreateDisplay {
public:
    static OrderCreatePreviewData fromOffer(const offers::Offer &offer, const QString &languageCode);
    static QList<OrderCreateInfoRow> customerPreviewRows(const offers::Offer &offer, const QString &languageCode);
    // None for a single tank; else how many orders the submit will make.
    static std::optional<QString> unitsHint(const QList<Order> &existingOrders, const offers::Offer &offer,
                                            const QString &languageCode);
};

} // namespace features::orders
