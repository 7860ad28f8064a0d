/*
 * Keeps the dismissed version as one trimmed string in the local preferences and weighs a
 * recommended version against it; reading and writing trim alike, so stray spaces do not matter.
 */
#include "core/services/soft_update_dismiss_store.h"

#include "core/stores/local_preferences.h"
#include "core/utils/app_version_compare.h"

namespace core {

SoftUpdateDismissStore &SoftUpdateDismissStore::instance()
{
    static SoftUpdateDismissStore store;
    return store;
}

QCoro::Task<void> SoftUpdateDismissStore::dismissRecommendedVersion(QString version)
{
    const QString trimmed = version.trimmed();
    // A blank version is ignored, which leaves an earlier dismissal in place.
    if (!trimmed.isEmpty())
        LocalPreferences::instance().setString(kDismissedVersionKey, trimmed);
    co_return;
}

std::optional<QString> SoftUpdateDismissStore::readDismissedRecommendedVersion() const
{
    const std::optional<QString> stored = LocalPreferences::instance().getString(kDismissedVersionKey);
    // A blank stored value counts as no dismissal.
    if (!stored || stored->trimmed().isEmpty())
        return std::nullopt;
    return stored->trimmed();
}

bool SoftUpdateDismissStore::shouldPromptFor(const QString &recommendedVersion) const
{
    const QString recommended = recommendedVersion.trimmed();
    if (recommended.isEmpty())
        return false;
    const std::optional<QString> dismissed = readDismissedRecommendedVersion();
    if (!dismissed)
        return true;
    // With 2.1.0 dismissed, 2.1.0 is not prompted for again, while 2.2.0 is.
    return AppVersionCompare::isNewer(recommended, *dismissed);
}

} // namespace core
