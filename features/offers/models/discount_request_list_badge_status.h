#pragma once

#include "features/features_namespace.h"

namespace features::offers {

// What the offers list shows of an offer's discount requests.
enum class DiscountRequestListBadgeStatus { pending, accepted, rejected };

} // namespace features::offers
