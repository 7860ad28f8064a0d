/*
 * Connects the storage engine, the access rules and the listener hub. Reads fetch and check inside
 * one engine read; a commit is validated first, then checked by a guard handed to the engine, and
 * announced to the hub last. A null identity switches the rules off throughout.
 */
#include "cloud/firestore/firestore_client.h"

#include "cloud/firestore/access_rules.h"
#include "cloud/firestore/firestore_constants.h"
#include "cloud/firestore/mutation_applier.h"

namespace cloud {

FirestoreClient::FirestoreClient(std::unique_ptr<DocumentEngine> engine, std::shared_ptr<IdentitySource> identity)
    : engine_(std::move(engine))
    , identity_(std::move(identity))
    , hub_(std::make_unique<ListenerHub>(*this))
{
}

FirestoreClient::~FirestoreClient()
{
    // Listeners go before the engine they read from.
    hub_.reset();
}

std::optional<CallerIdentity> FirestoreClient::caller() const
{
    return identity_ ? identity_->currentCaller() : std::nullopt;
}

void FirestoreClient::checkGet(DocumentEngine::Reader &reader, const ResourcePath &path, const std::optional<StoredDocument> &doc)
{
    // No identity source and no current caller are different cases: when the source names nobody,
    // the rules still run, with an empty caller.
    if (identity_)
        AccessRules::checkGet(caller(), reader, path, doc);
}

DocumentPredicate FirestoreClient::checkList(DocumentEngine::Reader &reader, const QueryDefinition &query)
{
    return identity_ ? AccessRules::checkList(caller(), reader, query) : DocumentPredicate();
}

std::optional<StoredDocument> FirestoreClient::getDocument(const ResourcePath &path)
{
    std::optional<StoredDocument> result;
    engine_->read([&](DocumentEngine::Reader &reader) {
        result = reader.get(path);
        // Checked after the fetch because the rules take the stored document, or nullopt when it
        // is missing. A refusal throws, so the result never reaches the caller.
        checkGet(reader, path, result);
    });
    return result;
}

std::vector<StoredDocument> FirestoreClient::runQuery(const QueryDefinition &query)
{
    const QueryMatcher matcher(query);
    std::vector<StoredDocument> result;
    engine_->read([&](DocumentEngine::Reader &reader) {
        // A query that is refused outright throws here, before it runs. Otherwise the predicate
        // narrows the result inside the same read.
        const DocumentPredicate restriction = checkList(reader, query);
        result = reader.query(matcher, restriction);
    });
    return result;
}

void FirestoreClient::commit(const std::vector<Mutation> &mutations)
{
    if (int(mutations.size()) > firestore::kMaxWritesPerCommit) {
        throw FirebaseException(firestore::kPlugin, codes::kInvalidArgument,
                                QStringLiteral("A commit may hold at most %1 writes.").arg(firestore::kMaxWritesPerCommit));
    }
    // Validates the whole list before the engine is touched, so one malformed mutation stops the
    // commit with nothing written.
    for (const Mutation &mutation : mutations)
        MutationApplier::validate(mutation);
    if (mutations.empty())
        return;
    // Asked once and captured by value, so the rules and the uid given to the engine speak of the
    // same caller.
    const std::optional<CallerIdentity> who = caller();
    DocumentEngine::CommitGuard guard;
    if (identity_)
        guard = [who](DocumentEngine::CommitView &view) { AccessRules::checkCommit(who, view); };
    engine_->commit(mutations, who ? who->uid : QString(), guard);
    // Reached only when the engine's commit returns; a refused or failed commit throws past it and
    // listeners hear nothing.
    hub_->notifyLocalCommit();
}

} // namespace cloud
