#pragma once

#include "cloud/cloud_export.h"
#include "cloud/documents/access_rule_set.h"
#include "cloud/documents/rule_context.h"

#include <QString>

#include <functional>
#include <initializer_list>
#include <set>

namespace cloud {

// The pieces that the features' access rules are built from: reading fields of the documents a
// rule judges, what a write changes, and the usual answers about the caller within its firm.
// The checks named after a role read the firm from the variable "c" of the rule's pattern and,
// for a user's own documents, the user from "uid".
class KORVALINE_CLOUD_EXPORT RuleChecks {
public:
    using Vars = AccessRuleSet::Vars;
    using ListOutcome = AccessRuleSet::ListOutcome;
    using Write = AccessRuleSet::Write;

    // A field of the document, or nullptr when the document or the field is missing.
    static const Value *fieldOf(const StoredDocument *doc, const char *key);
    static const Value *fieldOf(const StoredDocument *doc, const QString &key);
    // The field's text; empty when it is missing or not text.
    static QString stringField(const StoredDocument *doc, const char *key);
    // The field holds true.
    static bool flagOf(const StoredDocument *doc, const QString &key);
    static bool timestampField(const StoredDocument *doc, const char *key);
    // The array in the field holds `uid`.
    static bool listsUidIn(const StoredDocument *doc, const char *key, const QString &uid);
    // The document holds no field but these.
    static bool onlyKeys(const StoredDocument *doc, std::initializer_list<const char *> keys);

    // The fields whose presence or value differ between the two documents.
    static std::set<QString> changedFields(const StoredDocument *before, const StoredDocument *after);
    // None of `keys` changes.
    static bool unchanged(const Write &w, std::initializer_list<const char *> keys);
    static bool subsetOf(const std::set<QString> &changed, const std::function<bool(const QString &)> &allowed);

    static ListOutcome allowIf(bool allowed) { return ListOutcome{allowed, {}}; }

    // The founder of a new tenant writes its first documents before its own global user record
    // exists: only while it has no tenant, and only in the company its own write created.
    static bool foundingWrite(RuleContext &ctx, const QString &company);
    // An account that made companies/{company} and has not yet verified its address may take back
    // what it wrote there (a sign-up that could not be completed); a verified founder may not.
    static bool unverifiedFounder(RuleContext &ctx, const QString &company);
    // A flag of the caller's own user record in the firm.
    static bool callerFlag(RuleContext &ctx, const QString &company, const char *key);

    // Rules in the form a registered rule takes them.
    static bool memberRead(RuleContext &ctx, const Vars &v, const StoredDocument * = nullptr);
    static ListOutcome memberList(RuleContext &ctx, const Vars &v, const QueryDefinition &);
    static bool managerOrRootWrite(RuleContext &ctx, const Vars &v, const Write &);
    static bool rootRead(RuleContext &ctx, const Vars &v, const StoredDocument *);
    static ListOutcome rootList(RuleContext &ctx, const Vars &v, const QueryDefinition &);
    // A member of firm "c" whose own uid is "uid": the user's own documents.
    static bool ownerOf(RuleContext &ctx, const Vars &v);
    static bool ownerRead(RuleContext &ctx, const Vars &v, const StoredDocument *);
    static ListOutcome ownerList(RuleContext &ctx, const Vars &v, const QueryDefinition &);
    static bool ownerWrite(RuleContext &ctx, const Vars &v, const Write &);
};

} // namespace cloud
