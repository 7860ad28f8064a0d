#pragma once

#include "core/models/app_config.h"
#include "core/models/app_config_read_result.h"
#include "core/services/firm_settings_document.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace core {

// Reads and writes the active tenant's app configuration document. Stateless: the document is
// resolved at every call, so each read sees the current tenant and the current content.
class FirestoreAppConfigService {
public:
    using DocumentSource = FirmDocument::DocumentSource;
    static inline const QString kDefaultPlatform = QStringLiteral("windows");

    // The active tenant's document; StateError in the local-only mode.
    FirestoreAppConfigService();
    explicit FirestoreAppConfigService(DocumentSource documentSource);

    // The configuration, or none when there is no tenant, no document, a failed read or no
    // usable minimum. A blocked connectivity guard fails the call.
    QCoro::Task<std::optional<AppConfig>> fetch() const;
    // The same read, telling a confirmed absence apart from a read that failed.
    QCoro::Task<AppConfigReadResult> read() const;
    QCoro::Task<std::optional<QString>> fetchMinRequiredVersion(std::optional<QString> platform = std::nullopt) const;
    QCoro::Task<std::optional<QString>> fetchRecommendedVersion(std::optional<QString> platform = std::nullopt) const;
    // Merges the configuration and "updatedAt" into the document; nothing without a tenant.
    QCoro::Task<void> save(AppConfig config) const;

private:
    FirmSettingsDocument<AppConfig> document_;
};

} // namespace core
