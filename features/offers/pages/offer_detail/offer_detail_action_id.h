#pragma once

#include "features/features_namespace.h"

namespace features::offers {

enum class OfferDetailActionId {
    viewPdf,
    viewLinkedOrders,
    createOrder,
    editPricing,
    requestDiscount,
    recordAccess,
    // `delete` is a keyword.
    deleteOffer,
};

} // namespace features::offers
