#include "features/parameters/functions/organization_settings_access_rules.h"

#include "cloud/back_end_exception.h"
#include "cloud/documents/rule_checks.h"
#include "cloud/documents/rule_context.h"

namespace features::parameters {

namespace {

using Checks = cloud::RuleChecks;
using cloud::RuleContext;
using cloud::StoredDocument;
using cloud::Value;
using cloud::ResourcePath;
using cloud::QueryDefinition;
using cloud::FieldPath;
using cloud::ListRestriction;
using cloud::IndexHint;
using cloud::ArrayValue;
using cloud::MapValue;
using cloud::QueryMatcher;
using cloud::BackEndException;
using Vars = cloud::AccessRuleSet::Vars;
using ListOutcome = cloud::AccessRuleSet::ListOutcome;
using Write = cloud::AccessRuleSet::Write;
using Rule = cloud::AccessRuleSet::Rule;

bool managerWrite(RuleContext &ctx, const Vars &v, const Write &)
{
    const QString c = v[QStringLiteral("c")];
    return ctx.isManagerOrRoot(c) || Checks::foundingWrite(ctx, c);
}

} // namespace

void OrganizationSettingsAccessRules::registerIn(cloud::BackEndRegistry &registry)
{
    registry.rules().add(Rule{"companies/{c}/{product}/root/organization_settings/{doc}", Checks::memberRead, Checks::memberList, managerWrite,
        managerWrite, [](RuleContext &ctx, const Vars &v, const Write &w) {
            return managerWrite(ctx, v, w) || Checks::unverifiedFounder(ctx, v[QStringLiteral("c")]);
        }});
}

} // namespace features::parameters
