#pragma once

#include "features/features_namespace.h"
#include "features/offers/models/offer_linked_order.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class QWidget;

namespace features::offers {

// One choice of the picker: the offer number and the order's work-order label.
QString offerLinkedOrderPickerLabel(const OfferLinkedOrder &order);

// Lets the user choose one of the orders made from an offer; none when cancelled or dismissed.
QCoro::Task<std::optional<OfferLinkedOrder>> showOfferLinkedOrdersPickerSheet(QWidget *context,
                                                                              QList<OfferLinkedOrder> orders);

} // namespace features::offers
