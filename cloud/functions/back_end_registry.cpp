#include "cloud/functions/back_end_registry.h"

namespace cloud {

BackEndRegistry::BackEndRegistry(FunctionRegistry &callables, TriggerRegistry &triggers, AccessRuleSet &rules)
    : callables_(callables)
    , triggers_(triggers)
    , rules_(rules)
{
}

void BackEndRegistry::addIndexHint(const IndexPlan::Collection &collection)
{
    IndexPlan::registerInApplication(collection);
}

} // namespace cloud
