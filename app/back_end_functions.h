#pragma once

#include "cloud/functions/function_registry.h"
#include "cloud/functions/trigger_registry.h"

namespace app {

// Every function of the back end, in one place: whichever process hosts the back end (the
// application in embedded mode, korvaline-server in server mode) registers the same ones.
class BackEndFunctions {
public:
    static void registerIn(cloud::FunctionRegistry &callables, cloud::TriggerRegistry &triggers);
};

} // namespace app
