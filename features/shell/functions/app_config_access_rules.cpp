/*
 * Registers the access rule for each company's global app configuration: the member checks guard
 * read and list, and the remaining checks are null.
 */
#include "features/shell/functions/app_config_access_rules.h"

#include "cloud/firestore/rule_checks.h"

namespace features::shell {

void AppConfigAccessRules::registerIn(cloud::BackEndRegistry &registry)
{
    registry.rules().add(cloud::AccessRuleSet::Rule{
        QStringLiteral("companies/{c}/app_config/global"), cloud::RuleChecks::memberRead, cloud::RuleChecks::memberList, nullptr, nullptr, nullptr});
}

} // namespace features::shell
