#pragma once

#include "cloud/back_end_exception.h"
#include "cloud/documents/access_rule_set.h"
#include "cloud/documents/rule_checks.h"
#include "cloud/documents/rule_context.h"

// The words every feature's access rules are written in, so that a rules file opens with one
// `using namespace cloud::rule_terms;` rather than a page of declarations.
namespace cloud::rule_terms {

using Checks = cloud::RuleChecks;
using cloud::ArrayValue;
using cloud::BackEndException;
using cloud::FieldPath;
using cloud::IndexHint;
using cloud::ListRestriction;
using cloud::MapValue;
using cloud::QueryDefinition;
using cloud::QueryMatcher;
using cloud::ResourcePath;
using cloud::RuleContext;
using cloud::StoredDocument;
using cloud::Value;
using Vars = cloud::AccessRuleSet::Vars;
using ListOutcome = cloud::AccessRuleSet::ListOutcome;
using Write = cloud::AccessRuleSet::Write;
using Rule = cloud::AccessRuleSet::Rule;

} // namespace cloud::rule_terms
