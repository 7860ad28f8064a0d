#pragma once

#include "cloud/caller_identity.h"
#include "cloud/cloud_export.h"
#include "cloud/firebase_exception.h"
#include "cloud/firestore/collection_reference.h"
#include "cloud/firestore/document_reference.h"
#include "cloud/firestore/transaction.h"
#include "cloud/firestore/write_batch.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <type_traits>

namespace cloud {

// The document database of the back end: collections of documents addressed by slash paths,
// queries, live listeners, batches and transactions, with the access rules applied to the
// caller that the identity source names at every call.
//
// The handle is cheap to copy; copies share one connection and one set of listeners. All calls
// belong to the thread that opened it; the asynchronous calls may complete at once.
class KORVALINE_CLOUD_EXPORT FirebaseFirestore {
public:
    // Opens (or creates) the store in `databaseFile`. Fails with "unavailable" when the file
    // cannot be opened and "failed-precondition" when it is damaged or not a document store.
    FirebaseFirestore(const QString &databaseFile, std::shared_ptr<IdentitySource> identity);
    static FirebaseFirestore open(const QString &databaseFile, std::shared_ptr<IdentitySource> identity);
    // A handle without access rules, for the back end's own maintenance and for tests. Nothing
    // the application module reaches through its channels hands this out.
    static FirebaseFirestore openUnchecked(const QString &databaseFile);

    CollectionReference collection(const QString &path) const;
    DocumentReference doc(const QString &path) const;
    WriteBatch batch() const;
    QString databaseFile() const;

    // Runs `body` until its writes commit without a conflict: a document it read changed before
    // the commit makes it run again, up to `maxAttempts` times, and then fail with "aborted".
    // Any other failure ends it at once; nothing of a failed attempt is written.
    template<typename T>
    QCoro::Task<T> runTransaction(std::function<QCoro::Task<T>(Transaction &)> body, int maxAttempts = 5) const;

private:
    explicit FirebaseFirestore(std::shared_ptr<FirestoreClient> client);
    [[noreturn]] static void throwAborted(int attempts, const FirebaseException &last);

    std::shared_ptr<FirestoreClient> client_;
};

template<typename T>
QCoro::Task<T> FirebaseFirestore::runTransaction(std::function<QCoro::Task<T>(Transaction &)> body, int maxAttempts) const
{
    const std::shared_ptr<FirestoreClient> client = client_;
    for (int attempt = 1;; ++attempt) {
        Transaction transaction(client);
        std::optional<FirebaseException> conflict;
        try {
            if constexpr (std::is_void_v<T>) {
                co_await body(transaction);
                transaction.commit();
                co_return;
            } else {
                T result = co_await body(transaction);
                transaction.commit();
                co_return result;
            }
        } catch (const FirebaseException &e) {
            if (e.code() != QLatin1String(codes::kAborted))
                throw;
            conflict = e;
        }
        if (attempt >= maxAttempts)
            throwAborted(attempt, *conflict);
    }
}

} // namespace cloud
