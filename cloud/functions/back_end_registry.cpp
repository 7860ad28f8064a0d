#include "cloud/functions/back_end_registry.h"

#include "cloud/functions/call_ledger.h"

namespace cloud {

BackEndRegistry::BackEndRegistry(FunctionRegistry &callables, TriggerRegistry &triggers, AccessRuleSet &rules)
    : callables_(callables)
    , triggers_(triggers)
    , rules_(rules)
{
    // Every call that writes writes its record twice: only its age is ever asked, when expired
    // records go, and an answer's fields would otherwise each cost index rows at the writer.
    addIndexHint({QString::fromLatin1(CallLedger::kCollection), {QStringLiteral("atMs")}, {}});
}

void BackEndRegistry::addIndexHint(const IndexPlan::Collection &collection)
{
    IndexPlan::registerInApplication(collection);
}

} // namespace cloud
