#pragma once
#include "app/app_namespace.h"

namespace app {

// The offer screen's way to orders: its linked orders, the create-order action and the rights
// behind it, the order detail, and the question whether an order names an offer that is to be
// deleted, from the orders feature, which the offers feature does not know.
class OfferOrderLinks {
public:
    static void install();
};

} // namespace app
