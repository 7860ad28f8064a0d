#pragma once

#include "cloud/caller_identity.h"
#include "cloud/cloud_export.h"
#include "cloud/back_end_exception.h"
#include "cloud/documents/collection_reference.h"
#include "cloud/documents/document_reference.h"
#include "cloud/documents/transaction.h"
#include "cloud/documents/write_batch.h"
#include "cloud/store_file.h"

#include <QCoroTask>
#include <QCoroTimer>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <memory>
#include <type_traits>

namespace cloud {

class DocumentEngine;
class AccessRuleSet;
class TriggerRegistry;

// The document database of the back end: collections of documents addressed by slash paths,
// queries, live listeners, batches and transactions, with the access rules applied to the
// caller that the identity source names at every call.
//
// The handle is cheap to copy; copies share one connection and one set of listeners. All calls
// belong to the thread that opened it; the asynchronous calls may complete at once.
class KORVALINE_CLOUD_EXPORT DocumentStore {
public:
    // Opens (or creates) the embedded store in `databaseFile`. Fails with StoreFileException ("unavailable"
    // when the file cannot be opened, "failed-precondition" when it is damaged or not a document
    // store), naming the file. `triggers`, when given, are the back end's triggers that run after
    // this handle's commits: the handle then belongs to the process that hosts the back end.
    // `rules` are the access rules the features registered, with the member model they ask
    // about; without them every call is refused.
    DocumentStore(const QString &databaseFile, std::shared_ptr<IdentitySource> identity,
                      const StoreFile::Options &options = {}, std::shared_ptr<TriggerRegistry> triggers = nullptr,
                      std::shared_ptr<const AccessRuleSet> rules = nullptr);
    static DocumentStore open(const QString &databaseFile, std::shared_ptr<IdentitySource> identity,
                                  const StoreFile::Options &options = {}, std::shared_ptr<TriggerRegistry> triggers = nullptr,
                                  std::shared_ptr<const AccessRuleSet> rules = nullptr);
    // A handle without access rules, for the back end's own maintenance and for tests. Nothing
    // the application module reaches through its channels hands this out.
    static DocumentStore openUnchecked(const QString &databaseFile, std::shared_ptr<TriggerRegistry> triggers = nullptr);
    // The same two over an engine already opened (StorageFactory), whatever engine it is.
    static DocumentStore open(std::unique_ptr<DocumentEngine> engine, std::shared_ptr<IdentitySource> identity,
                                  std::shared_ptr<TriggerRegistry> triggers = nullptr,
                                  std::shared_ptr<const AccessRuleSet> rules = nullptr);
    static DocumentStore openUnchecked(std::unique_ptr<DocumentEngine> engine,
                                           std::shared_ptr<TriggerRegistry> triggers = nullptr);
    // Over a backend already opened: the firm's server, or a store shared with other handles.
    explicit DocumentStore(std::shared_ptr<DocumentBackend> backend);

    CollectionReference collection(const QString &path) const;
    DocumentReference doc(const QString &path) const;
    WriteBatch batch() const;
    QString databaseFile() const;
    // The storage engine behind the handle (StorageFactory's name); empty over the firm's server.
    QString storageEngine() const;
    // Every document nested under `document` at any depth (not the document itself), in path
    // order: what the back end removes with a tenant or a user. Only the handle without access
    // rules lists them; any other fails with "permission-denied".
    QCoro::Task<std::vector<DocumentReference>> descendantsOf(DocumentReference document) const;

    // The store's log of writes, for the back end's own caches of what it read. `latest` numbers
    // the newest write; `paths` are the documents written after the number asked for, in the
    // order written. When the log no longer reaches back that far `complete` is false and
    // whatever was read before must be read again. Where the store reads the written documents
    // with its log (as of `latest`), `documents[i]` holds the fields of `paths[i]`, none for one
    // deleted; otherwise `documents` is empty and each is the reader's to read.
    struct ChangeLog {
        qint64 latest = 0;
        bool complete = true;
        std::vector<ResourcePath> paths;
        std::vector<std::optional<MapValue>> documents;
    };
    // Only the rule-free handle in the process that holds the store keeps the log; any other
    // (a rule-bound caller, a client of the firm's server) answers none: the log names documents
    // a caller may not see.
    std::optional<ChangeLog> changesSince(qint64 sequence) const;
    std::optional<qint64> latestSequence() const;
    // Whether other servers write the same store (their work in it leased, DocumentEngine::
    // workLeaseMs): what a run of another process holds may then still be under way. Only the
    // rule-free handle in the process that holds the store knows; any other answers false.
    bool sharedByServers() const;

    // Runs `body` until its writes commit without a conflict: a document it read changed before
    // the commit makes it run again, up to `maxAttempts` times, and then fail with "aborted".
    // Any other failure ends it at once; nothing of a failed attempt is written.
    template<typename T>
    QCoro::Task<T> runTransaction(std::function<QCoro::Task<T>(Transaction &)> body, int maxAttempts = 5) const;

private:
    template<typename T>
    static QCoro::Task<std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>>
    attemptTransaction(std::shared_ptr<Transaction> transaction, std::function<QCoro::Task<T>(Transaction &)> &body, std::exception_ptr &error);
    // Rethrows a failure that is not a conflict; after the last attempt fails "aborted".
    static void retryOrThrow(const std::exception_ptr &error, int attempt, int maxAttempts);
    // A random pause before attempt `attempt + 1`, its bound doubling with each conflict.
    static std::chrono::milliseconds retryPause(int attempt);

    std::shared_ptr<DocumentBackend> client_;
};

template<typename T>
QCoro::Task<T> DocumentStore::runTransaction(std::function<QCoro::Task<T>(Transaction &)> body, int maxAttempts) const
{
    // One attempt per helper call keeps the catch away from the retry loop, which GCC 12
    // miscompiles when a loop holds a try block around co_await.
    const std::shared_ptr<DocumentBackend> client = client_;
    for (int attempt = 1;; ++attempt) {
        std::exception_ptr error;
        // On the heap: GCC 12 mislays class objects held directly in these coroutine frames.
        const auto transaction = std::make_shared<Transaction>(client);
        if constexpr (std::is_void_v<T>) {
            co_await attemptTransaction(transaction, body, error);
            if (!error)
                co_return;
        } else {
            std::optional<T> result = co_await attemptTransaction(transaction, body, error);
            if (!error)
                co_return std::move(*result);
        }
        retryOrThrow(error, attempt, maxAttempts);
        // Computers that lost a race to the same document would otherwise all come back at once
        // and the fastest would win every round; a random pause gives each its turn.
        co_await QCoro::sleepFor(retryPause(attempt));
    }
}

template<typename T>
QCoro::Task<std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>>
DocumentStore::attemptTransaction(std::shared_ptr<Transaction> transaction, std::function<QCoro::Task<T>(Transaction &)> &body,
                                      std::exception_ptr &error)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await body(*transaction);
            co_await transaction->commit();
            co_return true;
        } else {
            std::optional<T> result(co_await body(*transaction));
            co_await transaction->commit();
            co_return result;
        }
    } catch (...) {
        error = std::current_exception();
    }
    co_return {};
}

} // namespace cloud
