#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace core {

// Remembers, per device, the recommended version whose optional-update prompt the user
// dismissed, so the same version is not offered again; a later one is.
class SoftUpdateDismissStore {
public:
    static inline const QString kDismissedVersionKey = QStringLiteral("soft_update_dismissed_recommended_version");

    static SoftUpdateDismissStore &instance();

    QCoro::Task<void> dismissRecommendedVersion(QString version);
    std::optional<QString> readDismissedRecommendedVersion() const;
    bool shouldPromptFor(const QString &recommendedVersion) const;
};

} // namespace core
