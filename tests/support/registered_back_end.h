#pragma once

#include "app/back_end_features.h"
#include "cloud/backend/back_end.h"
#include "cloud/documents/access_rule_set.h"
#include "cloud/functions/back_end_registry.h"

#include <memory>

// The access rules, collection caps and index hints that every host of the back end registers,
// for the back ends a test builds itself. The functions stay the test's choice.
namespace testsupport {

inline void registerBackEndRules(cloud::BackEnd &core)
{
    cloud::BackEndRegistry registry = core.backEnd();
    app::BackEndFeatures::registerRulesIn(registry);
}

// For a store a test opens by hand (cloud::DocumentStore::open with an identity), on an
// installation whose root-administrator address is `rootAddress` (empty: nobody's).
inline std::shared_ptr<const cloud::AccessRuleSet> accessRulesFor(const QString &rootAddress)
{
    auto set = std::make_shared<cloud::AccessRuleSet>();
    cloud::FunctionRegistry callables;
    cloud::TriggerRegistry triggers;
    cloud::BackEndRegistry registry(callables, triggers, *set);
    core::InstallationSettings installation;
    installation.rootAdministratorEmail = rootAddress;
    app::BackEndFeatures::registerRulesIn(registry, installation);
    return set;
}

inline std::shared_ptr<const cloud::AccessRuleSet> registeredAccessRules()
{
    static const std::shared_ptr<const cloud::AccessRuleSet> rules = accessRulesFor(QString());
    return rules;
}

// Every store of the process is laid out by the plan the features' index hints make, so the
// hints are registered as the test program starts, before any test opens a store.
static const bool kBackEndIndexHintsRegistered = registeredAccessRules() != nullptr;

} // namespace testsupport
