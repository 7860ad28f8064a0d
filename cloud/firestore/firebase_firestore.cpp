/*
 * Opens the document store and hands out collection, document and batch handles that share one
 * client. The opening paths with access rules meet in the engine overload of open, which insists
 * on an identity source; the unchecked ones build a client with a null identity instead. The file
 * also holds the decision whether a failed transaction attempt may be repeated.
 */
#include "cloud/firestore/firebase_firestore.h"

#include "cloud/firestore/firestore_backend.h"
#include "cloud/firestore/firestore_client.h"
#include "cloud/firestore/firestore_constants.h"
#include "cloud/firestore/document_engine.h"
#include "cloud/storage_factory.h"

namespace cloud {

FirebaseFirestore::FirebaseFirestore(const QString &databaseFile, std::shared_ptr<IdentitySource> identity,
                                     const StoreFile::Options &options, const QString &rootAdministratorEmail,
                                     std::shared_ptr<TriggerRegistry> triggers, std::shared_ptr<const AccessRuleSet> rules)
    : FirebaseFirestore(open(StorageFactory::documentEngine(QString::fromLatin1(StorageFactory::kEmbeddedEngine), databaseFile, options),
                             std::move(identity), rootAdministratorEmail, std::move(triggers), std::move(rules)))
{
}

FirebaseFirestore::FirebaseFirestore(std::shared_ptr<FirestoreBackend> client)
    : client_(std::move(client))
{
}

FirebaseFirestore FirebaseFirestore::open(const QString &databaseFile, std::shared_ptr<IdentitySource> identity,
                                          const StoreFile::Options &options, const QString &rootAdministratorEmail,
                                          std::shared_ptr<TriggerRegistry> triggers, std::shared_ptr<const AccessRuleSet> rules)
{
    return FirebaseFirestore(databaseFile, std::move(identity), options, rootAdministratorEmail, std::move(triggers), std::move(rules));
}

FirebaseFirestore FirebaseFirestore::openUnchecked(const QString &databaseFile, std::shared_ptr<TriggerRegistry> triggers)
{
    return openUnchecked(StorageFactory::documentEngine(QString::fromLatin1(StorageFactory::kEmbeddedEngine), databaseFile),
                         std::move(triggers));
}

FirebaseFirestore FirebaseFirestore::open(std::unique_ptr<DocumentEngine> engine, std::shared_ptr<IdentitySource> identity,
                                          const QString &rootAdministratorEmail, std::shared_ptr<TriggerRegistry> triggers,
                                          std::shared_ptr<const AccessRuleSet> rules)
{
    // The client skips the access rules when its identity is null, so a null slipping through here
    // would silently open the store without them. The engine was already created by then and is
    // released as the exception leaves.
    if (!identity) {
        throw FirebaseException(firestore::kPlugin, codes::kInvalidArgument,
                                QStringLiteral("The document store needs an identity source to know its callers."));
    }
    return FirebaseFirestore(
        std::make_shared<FirestoreClient>(std::move(engine), std::move(identity), rootAdministratorEmail, std::move(triggers), std::move(rules)));
}

FirebaseFirestore FirebaseFirestore::openUnchecked(std::unique_ptr<DocumentEngine> engine, std::shared_ptr<TriggerRegistry> triggers)
{
    // The null identity is what turns rule checking off; with no caller to name, commits carry an
    // empty uid.
    return FirebaseFirestore(std::make_shared<FirestoreClient>(std::move(engine), nullptr, QString(), std::move(triggers)));
}

CollectionReference FirebaseFirestore::collection(const QString &path) const
{
    return CollectionReference(client_, ResourcePath::collection(path));
}

DocumentReference FirebaseFirestore::doc(const QString &path) const
{
    return DocumentReference(client_, ResourcePath::document(path));
}

WriteBatch FirebaseFirestore::batch() const
{
    return WriteBatch(client_);
}

// Takes the document by value because the coroutine can suspend: a reference to the caller's
// object might dangle by the time it resumes.
QCoro::Task<std::vector<DocumentReference>> FirebaseFirestore::descendantsOf(DocumentReference document) const
{
    // Copied before the co_await so that the rest of the body does not depend on this handle still
    // existing. The references found share the same client.
    const std::shared_ptr<FirestoreBackend> client = client_;
    std::vector<DocumentReference> found;
    const std::vector<ResourcePath> paths = co_await client->descendants(document.resourcePath());
    for (const ResourcePath &path : paths)
        found.emplace_back(client, path);
    co_return found;
}

QString FirebaseFirestore::databaseFile() const
{
    return client_->location();
}

QString FirebaseFirestore::storageEngine() const
{
    return client_->engineName();
}

// Call it with the failure of the attempt just made, counted from 1; error must not be null. A
// normal return means "run the body again", while a throw ends the transaction. With maxAttempts
// 5, aborted attempts 1 to 4 return and attempt 5 throws.
void FirebaseFirestore::retryOrThrow(const std::exception_ptr &error, int attempt, int maxAttempts)
{
    try {
        // Rethrowing is the way to look inside an exception_ptr. Exceptions of other types than
        // FirebaseException match no handler and pass to the caller unchanged.
        std::rethrow_exception(error);
    } catch (const FirebaseException &e) {
        if (e.code() != QLatin1String(codes::kAborted))
            throw;
        if (attempt >= maxAttempts) {
            // Keeps the aborted code, so callers can still recognise a conflict, and puts the last
            // failure's message into the new text.
            throw FirebaseException(firestore::kPlugin, codes::kAborted,
                                    QStringLiteral("The transaction gave up after %1 attempts: %2").arg(attempt).arg(e.message()));
        }
    }
}

} // namespace cloud
