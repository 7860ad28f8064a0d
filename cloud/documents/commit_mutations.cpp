/*
 * Replays a commit's mutations in memory, one after another, on a working map of documents. Each
 * mutation sees what the earlier ones left, so several writes to one path build on each other, and
 * a failure throws out of the constructor before any result can be used.
 */
#include "cloud/documents/commit_mutations.h"

#include "cloud/back_end_exception.h"
#include "cloud/documents/document_constants.h"
#include "cloud/documents/mutation_applier.h"

#include <set>

namespace cloud {

bool CommitMutations::alreadyApplied(const std::optional<bool> &recorded, const QString &commitId)
{
    if (!recorded)
        return false;
    // Three states: no record means the id is new, true means it was applied, false means it can
    // no longer be applied.
    if (!*recorded) {
        throw BackEndException(documents::kPlugin, codes::kFailedPrecondition,
                                QStringLiteral("The commit %1 was already settled as not saved.").arg(commitId));
    }
    return true;
}

qint64 CommitMutations::commitMicros(qint64 lastCommitMicros)
{
    // If the clock stands still or steps back, time still advances: with a last commit at 1000 and
    // a clock at 990, the result is 1001.
    const qint64 micros = Timestamp::now().microsecondsSinceEpoch();
    return micros <= lastCommitMicros ? lastCommitMicros + 1 : micros;
}

CommitMutations::CommitMutations(const std::vector<Mutation> &mutations, const QString &caller, Timestamp commitTime, State state, const Loader &load)
    : state_(std::move(state))
{
    // Documents the engine read already are in the state before the commit touches them; the
    // order of the others is the order they are read in.
    const bool preloaded = !state_.empty();
    std::set<ResourcePath> touched;
    const auto current = [&](const ResourcePath &path) -> std::optional<StoredDocument> & {
        auto it = state_.find(path);
        if (it == state_.end()) {
            it = state_.emplace(path, load ? load(path) : std::nullopt).first;
            order_.push_back(path);
            // Without this, a second mutation of a path loaded here would take the branch below
            // and list it in order_ twice.
            if (preloaded)
                touched.insert(path);
        } else if (preloaded && touched.insert(path).second) {
            order_.push_back(path);
        }
        return it->second;
    };

    for (const Mutation &mutation : mutations) {
        std::optional<StoredDocument> &doc = current(mutation.path);
        if (mutation.kind == Mutation::Kind::Verify) {
            // A missing document counts as version 0, so expecting 0 verifies that it is still
            // absent.
            const qint64 seen = doc ? doc->version : 0;
            if (seen != mutation.expectedVersion) {
                throw BackEndException(documents::kPlugin, codes::kAborted,
                                        QStringLiteral("The document %1 changed after the transaction read it.").arg(mutation.path.toString()));
            }
            continue;
        }
        std::optional<MapValue> fields = MutationApplier::apply(doc ? &doc->fields : nullptr, mutation, commitTime);
        DocumentEngine::PendingWrite write{mutation.path, doc, std::nullopt};
        if (fields) {
            StoredDocument next;
            next.path = mutation.path;
            next.fields = std::move(*fields);
            // A document deleted earlier in the same commit is empty here, so writing it again
            // gives it a new creation time and creator.
            next.createTime = doc ? doc->createTime : commitTime;
            next.updateTime = commitTime;
            next.version = doc ? doc->version : 0;
            next.createdBy = doc ? doc->createdBy : caller;
            write.after = std::move(next);
        }
        // Only the first write of a path is kept: for A to B to C, initial_ holds A, while writes_
        // lists both steps.
        initial_.try_emplace(mutation.path, write.before);
        doc = write.after;
        writes_.push_back(std::move(write));
    }
}

} // namespace cloud
