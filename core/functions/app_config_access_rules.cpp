/*
 * Registers the access rule for each company's app_config/global document: the member checks fill
 * the first two slots, and null fills the other three.
 */
#include "core/functions/app_config_access_rules.h"

#include "cloud/documents/rule_checks.h"

namespace core {

void AppConfigAccessRules::registerIn(cloud::BackEndRegistry &registry)
{
    registry.rules().add(cloud::AccessRuleSet::Rule{
        QStringLiteral("companies/{c}/app_config/global"), cloud::RuleChecks::memberRead, cloud::RuleChecks::memberList, nullptr, nullptr, nullptr});
}

} // namespace core
