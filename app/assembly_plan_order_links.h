#pragma once
#include "app/app_namespace.h"

namespace app {

// Where the assembly plan and the orders screens meet without knowing each other: the order
// detail picks its assembly day with the plan's picker, and the link sheet's order rows wear the
// orders list's volume badge.
class AssemblyPlanOrderLinks {
public:
    static void install();
};

} // namespace app
