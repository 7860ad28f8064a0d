#pragma once
#include "app/app_namespace.h"

namespace app {

// The offer screen's way to orders: its linked orders, the create-order action and the rights
// behind it, from the orders feature, which the offers feature does not know. The order detail
// is not reachable from there yet.
class OfferOrderLinks {
public:
    static void install();
};

} // namespace app
