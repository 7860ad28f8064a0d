#pragma once

#include <QString>

namespace core {

// Fixed names of the copy of the older single-firm layout into a tenant's tree.
class FirestoreLegacyMigrationConstants {
public:
    // The tenant the older layout belonged to; no other tenant has anything to copy.
    static inline const QString kLegacyCompanyId = QStringLiteral("company");
    // Targets always lie under this product, whatever the tenant's own product is.
    static inline const QString kTargetProductId = QStringLiteral("modular_tank");
    static constexpr int kBatchSize = 400;

    // "legacy_migration_complete_" followed by the trimmed company id.
    static QString completionKey(const QString &companyId);
};

} // namespace core
