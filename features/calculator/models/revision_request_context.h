#pragma once

#include "features/features_namespace.h"

#include <QString>

namespace features::calculator {

// The order whose tank the configurator edits when a revision is requested. The orders feature
// creates it; the configurator only needs to know that it is editing an order and which one.
struct RevisionRequestContext {
    QString orderId;
};

} // namespace features::calculator
