#include "features/parameters/functions/organization_settings_access_rules.h"

#include "cloud/back_end_exception.h"
#include "cloud/documents/rule_terms.h"
#include "cloud/documents/rule_context.h"

namespace features::parameters {

namespace {

using namespace cloud::rule_terms;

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
    // One document per product ("global"), read by its id: no list filters or sorts its many
    // fields, so none of them earns index rows on every save.
    registry.addIndexHint({QStringLiteral("organization_settings"), {}, {}});
}

} // namespace features::parameters
