#pragma once

#include "features/features_namespace.h"

#include <QWidget>

namespace features::orders {

// The create-order screen's placeholder while the offer's existing orders load: the customer
// and tank cards, the priority, the notes and the button, shimmering together. Nothing in it
// can be tapped.
class CreateOrderPageSkeleton : public QWidget {
    Q_OBJECT

public:
    explicit CreateOrderPageSkeleton(QWidget *parent = nullptr);
};

} // namespace features::orders
