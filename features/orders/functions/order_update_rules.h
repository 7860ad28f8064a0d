#pragma once

#include "cloud/documents/rule_terms.h"
#include "features/features_namespace.h"

namespace features::orders {

// Which change of a stored order a client may write. Every change an order's lifecycle makes
// is judged here, so the whole answer for a client update stands in one place.
bool orderUpdateAllowed(cloud::RuleContext &ctx, const cloud::AccessRuleSet::Vars &vars, const cloud::StoredDocument *before,
                        const cloud::StoredDocument *after);

} // namespace features::orders
