#pragma once

#include "features/features_namespace.h"

#include <QMetaType>

namespace features::orders {

// The actions the order detail screen can offer, grouped as it shows them.
enum class OrderDetailActionId {
    // shortcuts
    viewLinkedOffer,
    workOrder,
    accounting,
    // primary buttons
    approve,
    openPendingRevision,
    reactivate,
    clearHold,
    requestRevision,
    // the more-actions sheet
    recordAccess,
    reject,
    setHold,
    cancel,
    // `delete` is a keyword.
    deleteOrder,
};

} // namespace features::orders

Q_DECLARE_METATYPE(features::orders::OrderDetailActionId)
