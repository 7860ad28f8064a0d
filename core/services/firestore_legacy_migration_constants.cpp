/*
 * Trims the id, so "company" and " company " share one key.
 */
#include "core/services/firestore_legacy_migration_constants.h"

namespace core {

QString FirestoreLegacyMigrationConstants::completionKey(const QString &companyId)
{
    return QStringLiteral("legacy_migration_complete_") + companyId.trimmed();
}

} // namespace core
