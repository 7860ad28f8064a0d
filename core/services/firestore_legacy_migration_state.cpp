/*
 * Keeps one boolean preference per company; both methods take the key from completionKey, so they
 * agree on it however the id is padded.
 */
#include "core/services/firestore_legacy_migration_state.h"

#include "core/services/firestore_legacy_migration_constants.h"
#include "core/stores/local_preferences.h"

namespace core {

bool FirestoreLegacyMigrationState::isComplete(const QString &companyId)
{
    // A blank id would otherwise use the bare key prefix, which belongs to no company.
    if (companyId.trimmed().isEmpty())
        return false;
    return LocalPreferences::instance()
        .getBool(FirestoreLegacyMigrationConstants::completionKey(companyId))
        .value_or(false);
}

QCoro::Task<void> FirestoreLegacyMigrationState::markComplete(QString companyId)
{
    if (!companyId.trimmed().isEmpty())
        LocalPreferences::instance().setBool(FirestoreLegacyMigrationConstants::completionKey(companyId), true);
    co_return;
}

} // namespace core
