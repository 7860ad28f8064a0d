/*
 * Opens the document database and hands out collections, references and batches that share its
 * backend pointer. Opening by file name first gets an engine from StorageFactory, then joins the
 * overloads that take an engine, which wrap it in a LocalDocumentBackend with or without an
 * identity source. The change log calls reach past the backend to the engine itself, which only a
 * rule-free local handle allows. The last two functions serve the transaction loop in the header:
 * after a failed attempt it calls retryOrThrow, then sleeps for retryPause.
 */
#include "cloud/documents/document_store.h"

#include "cloud/documents/document_backend.h"
#include "cloud/documents/local_document_backend.h"
#include "cloud/documents/document_constants.h"
#include "cloud/documents/document_engine.h"
#include "cloud/storage_factory.h"

#include <QRandomGenerator>

#include <algorithm>

namespace cloud {

// Delegates to the engine overload of open(), so the identity check there covers this constructor
// too. The engine is opened before that check runs.
DocumentStore::DocumentStore(const QString &databaseFile, std::shared_ptr<IdentitySource> identity,
                                     const StoreFile::Options &options, std::shared_ptr<TriggerRegistry> triggers, std::shared_ptr<const AccessRuleSet> rules)
    : DocumentStore(open(StorageFactory::documentEngine(QString::fromLatin1(StorageFactory::kEmbeddedEngine), databaseFile, options),
                             std::move(identity), std::move(triggers), std::move(rules)))
{
}

DocumentStore::DocumentStore(std::shared_ptr<DocumentBackend> client)
    : client_(std::move(client))
{
}

DocumentStore DocumentStore::open(const QString &databaseFile, std::shared_ptr<IdentitySource> identity,
                                          const StoreFile::Options &options, std::shared_ptr<TriggerRegistry> triggers,
                                          std::shared_ptr<const AccessRuleSet> rules)
{
    return DocumentStore(databaseFile, std::move(identity), options, std::move(triggers), std::move(rules));
}

DocumentStore DocumentStore::openUnchecked(const QString &databaseFile, std::shared_ptr<TriggerRegistry> triggers)
{
    return openUnchecked(StorageFactory::documentEngine(QString::fromLatin1(StorageFactory::kEmbeddedEngine), databaseFile),
                         std::move(triggers));
}

DocumentStore DocumentStore::open(std::unique_ptr<DocumentEngine> engine, std::shared_ptr<IdentitySource> identity,
                                          std::shared_ptr<TriggerRegistry> triggers, std::shared_ptr<const AccessRuleSet> rules)
{
    // openUnchecked passes a null identity to the same backend constructor on purpose, so a caller
    // who merely forgot one must be stopped here.
    if (!identity) {
        throw BackEndException(documents::kPlugin, codes::kInvalidArgument,
                                QStringLiteral("The document store needs an identity source to know its callers."));
    }
    return DocumentStore(
        std::make_shared<LocalDocumentBackend>(std::move(engine), std::move(identity), std::move(triggers), std::move(rules)));
}

DocumentStore DocumentStore::openUnchecked(std::unique_ptr<DocumentEngine> engine, std::shared_ptr<TriggerRegistry> triggers)
{
    return DocumentStore(std::make_shared<LocalDocumentBackend>(std::move(engine), nullptr, std::move(triggers)));
}

CollectionReference DocumentStore::collection(const QString &path) const
{
    return CollectionReference(client_, ResourcePath::collection(path));
}

DocumentReference DocumentStore::doc(const QString &path) const
{
    return DocumentReference(client_, ResourcePath::document(path));
}

WriteBatch DocumentStore::batch() const
{
    return WriteBatch(client_);
}

QCoro::Task<std::vector<DocumentReference>> DocumentStore::descendantsOf(DocumentReference document) const
{
    // Keeps the backend alive across the co_await even if this handle is destroyed meanwhile;
    // `document` is taken by value for the same reason.
    const std::shared_ptr<DocumentBackend> client = client_;
    std::vector<DocumentReference> found;
    const std::vector<ResourcePath> paths = co_await client->descendants(document.resourcePath());
    for (const ResourcePath &path : paths)
        found.emplace_back(client, path);
    co_return found;
}

namespace {

// The engine behind a rule-free handle in this process; none for any other handle.
DocumentEngine *maintenanceEngine(const std::shared_ptr<DocumentBackend> &client)
{
    // The cast yields null for any other kind of backend. The returned engine is borrowed, so it
    // may be used only while `client` lives.
    auto *local = dynamic_cast<LocalDocumentBackend *>(client.get());
    return local && !local->enforcesRules() ? &local->engine() : nullptr;
}

} // namespace

std::optional<DocumentStore::ChangeLog> DocumentStore::changesSince(qint64 sequence) const
{
    DocumentEngine *engine = maintenanceEngine(client_);
    if (!engine)
        return std::nullopt;
    DocumentEngine::ChangeSet changes = engine->changesSince(sequence);
    std::vector<std::optional<MapValue>> documents;
    documents.reserve(changes.documents.size());
    // Keeps each entry at its index, with an empty one for a deleted document, so that
    // `documents[i]` still matches `paths[i]`. If the engine supplied no documents, the list stays
    // empty.
    for (std::optional<StoredDocument> &doc : changes.documents)
        documents.push_back(doc ? std::optional<MapValue>(std::move(doc->fields)) : std::nullopt);
    return ChangeLog{changes.latest, changes.complete, std::move(changes.paths), std::move(documents)};
}

std::optional<qint64> DocumentStore::latestSequence() const
{
    DocumentEngine *engine = maintenanceEngine(client_);
    if (!engine)
        return std::nullopt;
    return engine->latestSequence();
}

bool DocumentStore::sharedByServers() const
{
    const DocumentEngine *engine = maintenanceEngine(client_);
    // A lease time of zero means that no other server shares the store.
    return engine && engine->workLeaseMs() > 0;
}

QString DocumentStore::databaseFile() const
{
    return client_->location();
}

QString DocumentStore::storageEngine() const
{
    return client_->engineName();
}

// Returns only when another attempt is due. With maxAttempts 5, conflicts on attempts 1 to 4
// return and the fifth throws; with a limit of 1 or less the first conflict is final.
void DocumentStore::retryOrThrow(const std::exception_ptr &error, int attempt, int maxAttempts)
{
    try {
        // Rethrowing is the way to look inside an exception_ptr. Exceptions of other types match
        // no handler and pass straight to the caller.
        std::rethrow_exception(error);
    } catch (const BackEndException &e) {
        if (e.code() != QLatin1String(codes::kAborted))
            throw;
        if (attempt >= maxAttempts) {
            throw BackEndException(documents::kPlugin, codes::kAborted,
                                    QStringLiteral("The transaction gave up after %1 attempts: %2").arg(attempt).arg(e.message()));
        }
    }
}

std::chrono::milliseconds DocumentStore::retryPause(int attempt)
{
    constexpr int kFirstBoundMs = 8;
    constexpr int kLargestBoundMs = 500;
    // Attempt 1 gives a bound of 8 ms, attempt 4 gives 64, and attempt 7 reaches 512, cut to 500.
    // Capping the shift at 6 keeps a long run of conflicts from overflowing the int. Attempts
    // count from 1, as a negative shift is undefined.
    const int bound = std::min(kLargestBoundMs, kFirstBoundMs << std::min(attempt - 1, 6));
    // bounded() excludes its upper limit, so the added 1 lets the bound itself be drawn: 0 to 8 ms
    // after the first attempt.
    return std::chrono::milliseconds(QRandomGenerator::global()->bounded(bound + 1));
}

} // namespace cloud
