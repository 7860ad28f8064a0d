/*
 * Finds the active tenant's document and writes to it. save() goes through open(), which awaits
 * the guard and then resolves the source, and hands the document to merge().
 */
#include "core/services/firm_settings_document.h"

#include "cloud/documents/field_value.h"
#include "cloud/documents/set_options.h"
#include "core/firebase/firestore_scope.h"
#include "core/services/firebase_connectivity_guard.h"
#include "core/services/firebase_write_guard.h"

namespace core {

// The lambda captures only the member pointer, never a tenant, so each call asks for the active
// one again.
FirmDocument::FirmDocument(Locator locate)
    : source_([locate]() -> std::optional<cloud::DocumentReference> {
        const std::optional<FirestorePathResolver> resolver = FirestoreScope::tryActive();
        if (!resolver)
            return std::nullopt;
        return ((*resolver).*locate)();
    })
{
}

FirmDocument::FirmDocument(DocumentSource source)
    : source_(std::move(source))
{
}

std::optional<cloud::DocumentReference> FirmDocument::resolve() const
{
    return source_();
}

QCoro::Task<std::optional<cloud::DocumentReference>> FirmDocument::open(Access access) const
{
    if (access == Access::write) {
        auto guarding = FirebaseWriteGuard::requireWriteAccess();
        co_await guarding;
    } else {
        auto guarding = FirebaseConnectivityGuard::requireAccess();
        co_await guarding;
    }
    // Resolved after the guard, not before: a tenant change during the wait is seen here.
    co_return resolve();
}

QCoro::Task<void> FirmDocument::merge(cloud::DocumentReference document, cloud::MapValue data)
{
    // Replaces an "updatedAt" already in the data, so the server's time wins over the caller's.
    data.insert_or_assign(QStringLiteral("updatedAt"), cloud::FieldValue::serverTimestamp());
    auto writing = document.set(std::move(data), cloud::SetOptions::merge());
    co_await writing;
}

QCoro::Task<bool> FirmDocument::save(cloud::MapValue data, Access access) const
{
    auto opening = open(access);
    const std::optional<cloud::DocumentReference> document = co_await opening;
    if (!document)
        co_return false;
    auto merging = merge(*document, std::move(data));
    co_await merging;
    co_return true;
}

} // namespace core
