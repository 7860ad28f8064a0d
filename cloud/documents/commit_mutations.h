#pragma once

#include "cloud/cloud_export.h"
#include "cloud/documents/document_engine.h"
#include "cloud/documents/timestamp.h"

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace cloud {

// A commit's mutations applied to the documents they name, the same way on every engine, before
// the engine stores anything: the preconditions checked, transforms and merges resolved at the
// commit's time, deletes made, and what each document becomes.
class KORVALINE_CLOUD_EXPORT CommitMutations {
public:
    using State = std::map<ResourcePath, std::optional<StoredDocument>>;
    using Loader = std::function<std::optional<StoredDocument>(const ResourcePath &)>;

    // How long the outcome of a commit id is kept. A client asks about a commit cut off by a lost
    // connection as soon as it reaches the server again; a week covers a server that was down
    // over a long weekend and a laptop put to sleep in the middle of a commit.
    static constexpr qint64 kRecordKeepMs = 7LL * 24 * 60 * 60 * 1000;

    // Whether a commit id the store recorded as `recorded` was applied already, so nothing is
    // applied again. Fails "failed-precondition" for an id settled as not saved.
    static bool alreadyApplied(const std::optional<bool> &recorded, const QString &commitId);
    // The time of a commit: now, and later than the previous commit of the same handle.
    static qint64 commitMicros(qint64 lastCommitMicros);

    // Applies `mutations` in order. `state` holds documents the engine read already (none where
    // a path holds none); any other is read through `load`. Fails "aborted" when a Verify finds a
    // document changed since it was read, and as MutationApplier fails ("not-found" for an update
    // of a missing document).
    CommitMutations(const std::vector<Mutation> &mutations, const QString &caller, Timestamp commitTime, State state = {}, const Loader &load = {});

    // Every write, as the commit guard sees it.
    const std::vector<DocumentEngine::PendingWrite> &writes() const { return writes_; }
    // What every document the commit names becomes.
    const State &finalState() const { return state_; }

    // Calls `write(path, before, after)` once per written document, in the order first touched:
    // only its final state is stored. A document that neither was nor is gets none.
    template <class Write>
    void forEachWrite(Write &&write) const
    {
        for (const ResourcePath &path : order_) {
            const auto before = initial_.find(path);
            if (before == initial_.end())
                continue; // only verified
            const std::optional<StoredDocument> &after = state_.at(path);
            if (!before->second && !after)
                continue;
            write(path, before->second, after);
        }
    }

private:
    State state_;
    std::vector<ResourcePath> order_;
    std::vector<DocumentEngine::PendingWrite> writes_;
    // Each written document as it was before the commit.
    State initial_;
};

} // namespace cloud
