#pragma once

#include "cloud/cloud_export.h"
#include "cloud/documents/access_rule_set.h"
#include "cloud/documents/index_plan.h"
#include "cloud/functions/function_registry.h"
#include "cloud/functions/trigger_registry.h"

namespace cloud {

// What a feature registers with the back end, in one place: the access rules and collection caps
// of its collections, the index hints of its queries, its callables and its triggers. The process
// that hosts the back end (the application in embedded mode, korvaline-server in server mode)
// hands one of these to every feature before its store opens. Holds no registry of its own.
class KORVALINE_CLOUD_EXPORT BackEndRegistry {
public:
    BackEndRegistry(FunctionRegistry &callables, TriggerRegistry &triggers, AccessRuleSet &rules);

    FunctionRegistry &callables() { return callables_; }
    TriggerRegistry &triggers() { return triggers_; }
    AccessRuleSet &rules() { return rules_; }
    // Into the process's IndexPlan::application(), which every store of the process is built to.
    void addIndexHint(const IndexPlan::Collection &collection);

private:
    FunctionRegistry &callables_;
    TriggerRegistry &triggers_;
    AccessRuleSet &rules_;
};

} // namespace cloud
