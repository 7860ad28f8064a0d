#pragma once

#include "cloud/documents/access_rule_set.h"
#include "cloud/documents/rule_context.h"
#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"

#include <optional>

namespace features::orders {

// The caller as the order policies know a user: its record in `company` (none for a non-member),
// root as the back end sees it. The address plays no part, so no policy asks the process's own
// sign-in about it.
std::optional<auth::AppUser> orderRuleCaller(cloud::RuleContext &ctx, const QString &company);

// The back end's judgement of a client's update of an order document
// (companies/{c}/{product}/root/orders/{id}): allowed only when it is exactly one of the order's
// operations (reject, cancel, reactivate, hold, release, set or clear the assembly days,
// complete or revert a production stage, change the access list) whose policy holds for the
// caller on the order as stored before the write, and the write changes that operation's fields
// and nothing else, to the values the operation gives them. The caller's rights come from its
// user record in the firm, never from the request.
//
// Approval and the approval of a revision are the back end's functions alone: no client write
// approves an order, gives it a work-order number or rebuilds it from a revision offer, and none
// changes its source-offer pricing (the back end carries an offer's price into its orders). The
// source offer, its unit and the creator of an order never change; reactivation is refused while
// another order that is not cancelled holds the same unit.
bool orderUpdateAllowed(cloud::RuleContext &ctx, const cloud::AccessRuleSet::Vars &vars, const cloud::AccessRuleSet::Write &write);

} // namespace features::orders
