#pragma once

#include "cloud/caller_identity.h"
#include "cloud/firestore/document_engine.h"
#include "cloud/firestore/query_matcher.h"

#include <optional>

namespace cloud {

// Who may read and write what, decided inside the store for every call. The rules themselves
// are one table in access_rules.cpp; this class matches a path against it and runs the row.
// A refusal fails with "permission-denied".
class AccessRules {
public:
    // Reading one document (`doc` is the stored document, or nullopt when missing).
    static void checkGet(const std::optional<CallerIdentity> &caller, DocumentEngine::Reader &reader, const ResourcePath &path,
                         const std::optional<StoredDocument> &doc);
    // A query must be allowed as a whole. Some collections answer with a narrowed result instead:
    // the returned predicate (when set) is one more condition on every document.
    static DocumentPredicate checkList(const std::optional<CallerIdentity> &caller, DocumentEngine::Reader &reader, const QueryDefinition &query);
    // Every write of a commit, each against the store before and after the whole commit.
    static void checkCommit(const std::optional<CallerIdentity> &caller, DocumentEngine::CommitView &view);
};

} // namespace cloud
