/*
 * Sorts back-end failures by their code and rethrows the ones that the retry loop must not absorb.
 */
#include "core/utils/firestore_retry.h"

namespace core {

bool FirestoreRetry::isTransient(const cloud::BackEndException &error)
{
    const QString &code = error.code();
    return code == QLatin1String(cloud::codes::kUnavailable)
        || code == QLatin1String(cloud::codes::kDeadlineExceeded)
        || code == QLatin1String(cloud::codes::kResourceExhausted)
        || code == QLatin1String(cloud::codes::kAborted);
}

void FirestoreRetry::rethrowUnlessRetried(const std::exception_ptr &error, int attempt)
{
    try {
        std::rethrow_exception(error);
    } catch (const cloud::BackEndException &failure) {
        // With three attempts, a transient failure on attempt 1 or 2 returns normally and the loop
        // goes on; on attempt 3 it leaves.
        if (!isTransient(failure) || attempt >= kMaxAttempts)
            throw;
    }
}

} // namespace core
