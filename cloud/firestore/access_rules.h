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
    // Limits of the fields a user may write into a user record.
    static constexpr int kMaxUserNameLength = 200;
    static constexpr int kMaxUserEmailLength = 254;
    static constexpr int kMaxPhotoUrlLength = 2048;
    // The Base64 text of the largest profile photo the application prepares (750,000 bytes).
    static constexpr int kMaxPhotoBase64Length = 1'000'000;
    // A firm's configurator templates: how many, and the longest description (trimmed).
    static constexpr int kMaxConfiguratorTemplates = 50;
    static constexpr int kMaxTemplateDescriptionLength = 80;

    // What the rules take from the deployment.
    struct Settings {
        // The address whose verified holder is the root administrator of its firm; empty: nobody.
        QString rootAdministratorEmail;
    };

    // Reading one document (`doc` is the stored document, or nullopt when missing).
    static void checkGet(const std::optional<CallerIdentity> &caller, DocumentEngine::Reader &reader, const ResourcePath &path,
                         const std::optional<StoredDocument> &doc, const Settings &settings = {});
    // A query must be allowed as a whole. Some collections answer with a narrowed result instead:
    // the returned restriction's predicate (when set) is one more condition on every document.
    static ListRestriction checkList(const std::optional<CallerIdentity> &caller, DocumentEngine::Reader &reader, const QueryDefinition &query,
                                     const Settings &settings = {});
    // Every write of a commit, each against the store before and after the whole commit.
    static void checkCommit(const std::optional<CallerIdentity> &caller, DocumentEngine::CommitView &view, const Settings &settings = {});
    // Whether the caller may learn anything about `path` at all (its get rule, the document
    // missing): a refused write must not tell a missing document apart from a forbidden one.
    static bool mayLearnAbout(const std::optional<CallerIdentity> &caller, DocumentEngine::Reader &reader, const ResourcePath &path,
                              const Settings &settings = {});
};

} // namespace cloud
