/*
 * Stores and reads global user records, one document per uid. An operation first passes a
 * connectivity or write guard, then wraps its request in a lambda that the retry helper can run
 * again. Writes merge into the document and stamp updatedAt with the server's time, so fields they
 * don't name are kept. The bulk status lookup differs from the rest: it starts many reads together
 * and treats some failures as an answer.
 */
#include "features/auth/repositories/firestore_global_user_repository.h"
#include "features/features_namespace.h"

#include "cloud/documents/field_value.h"
#include "core/firebase/firebase_service.h"
#include "core/firebase/firestore_path_resolver.h"
#include "core/services/firebase_connectivity_guard.h"
#include "core/services/firebase_write_guard.h"
#include "core/utils/caught.h"
#include "core/utils/firestore_retry.h"
#include "features/auth/domain/auth_constants.h"

#include <QSet>

namespace features::auth {

namespace {

const QString kUpdatedAt = QStringLiteral("updatedAt");

} // namespace

FirestoreGlobalUserRepository::FirestoreGlobalUserRepository()
    : firestore_(FirebaseService::instance().firestore())
{
}

cloud::DocumentReference FirestoreGlobalUserRepository::document(const QString &uid) const
{
    // The records live outside every tenant; the resolver's company and product play no part.
    return FirestorePathResolver(firestore_, QStringLiteral("global"), QString::fromLatin1(AuthConstants::kProductId))
        .globalUserDocument(uid);
}

QCoro::Task<void> FirestoreGlobalUserRepository::save(GlobalUser user)
{
    co_await FirebaseWriteGuard::requireWriteAccess();
    cloud::MapValue data = user.toFirestore();
    // Set after the conversion, so it replaces an updatedAt value that the user's own map may
    // carry.
    data[kUpdatedAt] = cloud::FieldValue::serverTimestamp();
    const cloud::DocumentReference ref = document(user.id());
    const auto write = [ref, data]() { return ref.set(data, cloud::SetOptions::merge()); };
    co_await FirestoreRetry::run(write);
}

QCoro::Task<std::optional<GlobalUser>> FirestoreGlobalUserRepository::getByAuthUid(QString uid)
{
    co_await FirebaseConnectivityGuard::requireAccess();
    const QString id = uid.trimmed();
    // The guard has already run, so even a blank uid fails while access is refused; otherwise it
    // simply finds nobody.
    if (id.isEmpty())
        co_return std::nullopt;
    const cloud::DocumentReference ref = document(id);
    const auto read = [ref]() { return ref.get(); };
    const cloud::DocumentSnapshot snapshot = co_await FirestoreRetry::run(read);
    // A document that exists but has no fields counts as no record.
    if (!snapshot.exists() || snapshot.data().empty())
        co_return std::nullopt;
    co_return GlobalUser::fromFirestore(id, snapshot.data());
}

QCoro::Task<void> FirestoreGlobalUserRepository::updateIsActive(QString uid, bool isActive)
{
    co_await FirebaseWriteGuard::requireWriteAccess();
    const QString id = uid.trimmed();
    if (id.isEmpty())
        co_return;
    const cloud::MapValue data{{QString::fromLatin1(GlobalUser::kIsActiveKey), isActive},
                               {kUpdatedAt, cloud::FieldValue::serverTimestamp()}};
    const cloud::DocumentReference ref = document(id);
    // A merging set, unlike an update, also succeeds when the document is missing and then creates
    // it with just these two fields.
    const auto write = [ref, data]() { return ref.set(data, cloud::SetOptions::merge()); };
    co_await FirestoreRetry::run(write);
}

QCoro::Task<QMap<QString, bool>> FirestoreGlobalUserRepository::getActiveStatusByAuthUids(QStringList uids)
{
    co_await FirebaseConnectivityGuard::requireAccess();
    QStringList ids;
    QSet<QString> seen;
    for (const QString &uid : uids) {
        const QString id = uid.trimmed();
        // Trims, drops blanks and removes duplicates while keeping first-seen order: " a", "b",
        // "a", "" becomes "a", "b". Results are therefore keyed by the trimmed uid.
        if (!id.isEmpty() && !seen.contains(id)) {
            seen.insert(id);
            ids.append(id);
        }
    }
    QMap<QString, bool> result;
    if (ids.isEmpty())
        co_return result;

    // Every read is started before the first is awaited, so they run side by side.
    std::vector<QCoro::Task<cloud::DocumentSnapshot>> reads;
    reads.reserve(ids.size());
    for (const QString &id : ids) {
        const cloud::DocumentReference ref = document(id);
        const auto read = [ref]() { return ref.get(); };
        // Pushed in the order of ids, so reads[i] belongs to ids[i] in the loop below.
        reads.push_back(FirestoreRetry::run(read));
    }
    std::exception_ptr failure;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        auto reading = caught(std::move(reads[size_t(i)]));
        const Caught<cloud::DocumentSnapshot> read = co_await std::move(reading);
        if (!read.error) {
            const cloud::DocumentSnapshot &snapshot = *read.value;
            const cloud::Value active = snapshot.get(QString::fromLatin1(GlobalUser::kIsActiveKey));
            // Only a stored boolean false makes a user inactive. A missing document, a missing or
            // null field, or a value of another type, such as the text "false", counts as active.
            result.insert(ids[i], !snapshot.exists() || active.isNull() || !active.isBoolean() ? true : active.toBool());
            continue;
        }
        try {
            std::rethrow_exception(read.error);
        } catch (const cloud::BackEndException &e) {
            // A record that may not be read or is not found says nothing against the user, so it
            // is reported as active instead of failing the whole lookup.
            if (e.code() == QLatin1String(cloud::codes::kPermissionDenied)
                || e.code() == QLatin1String(cloud::codes::kNotFound)) {
                result.insert(ids[i], true);
            } else if (!failure) {
                // Only the first such error is kept, and the loop goes on to await the remaining
                // reads. An exception that is not a BackEndException leaves the loop at once.
                failure = std::current_exception();
            }
        }
    }
    // A kept error discards the partial map: if the second of three reads fails this way, the
    // other two answers are not returned.
    if (failure)
        std::rethrow_exception(failure);
    co_return result;
}

} // namespace features::auth
