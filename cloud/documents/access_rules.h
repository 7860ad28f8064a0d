#pragma once

#include "cloud/caller_identity.h"
#include "cloud/documents/access_rule_set.h"
#include "cloud/documents/document_engine.h"
#include "cloud/documents/query_matcher.h"

#include <memory>
#include <optional>

namespace cloud {

// Who may read and write what, decided inside the store for every call. The rules themselves
// are registered by the features into an AccessRuleSet; this class matches a path against it
// and runs the rule. A path no rule matches is refused, and so is every call without a
// signed-in caller. A refusal fails with "permission-denied".
class AccessRules {
public:
    // What the rules take from the process that hosts the back end.
    struct Settings {
        // The registered rules, with the member model they ask about; none: everything is refused.
        std::shared_ptr<const AccessRuleSet> rules;
    };

    // Reading one document (`doc` is the stored document, or nullopt when missing).
    static void checkGet(const std::optional<CallerIdentity> &caller, DocumentEngine::Reader &reader, const ResourcePath &path,
                         const std::optional<StoredDocument> &doc, const Settings &settings);
    // A query must be allowed as a whole. Some collections answer with a narrowed result instead:
    // the returned restriction's predicate (when set) is one more condition on every document.
    static ListRestriction checkList(const std::optional<CallerIdentity> &caller, DocumentEngine::Reader &reader, const QueryDefinition &query,
                                     const Settings &settings);
    // Every write of a commit, each against the store before and after the whole commit.
    static void checkCommit(const std::optional<CallerIdentity> &caller, DocumentEngine::CommitView &view, const Settings &settings);
    // Whether the caller may learn anything about `path` at all (its get rule, the document
    // missing): a refused write must not tell a missing document apart from a forbidden one.
    static bool mayLearnAbout(const std::optional<CallerIdentity> &caller, DocumentEngine::Reader &reader, const ResourcePath &path,
                              const Settings &settings);
};

} // namespace cloud
