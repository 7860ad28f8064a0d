/*
 * Builds the current firm's cache key and, in the same call, removes other firms' keys under that
 * base.
 */
#include "core/stores/firm_cache_key.h"

#include "core/firebase/company_context.h"
#include "core/stores/local_preferences.h"

#include <QStringList>

namespace core {

namespace {

void removeFirmKeys(const QString &base, const std::optional<QString> &keep)
{
    // The slash is part of the prefix, so base "orders" matches "orders/..." but not
    // "orders2/...".
    const QString prefix = base + QLatin1Char('/');
    LocalPreferences &prefs = LocalPreferences::instance();
    QStringList stale;
    for (const QString &stored : prefs.keys()) {
        // An empty keep differs from every string, so clearAll drops all keys with the prefix.
        if (stored.startsWith(prefix) && stored != keep)
            stale << stored;
    }
    if (!stale.isEmpty())
        prefs.remove(stale);
}

} // namespace

std::optional<QString> FirmCacheKey::forCurrentFirm(const QString &base)
{
    const CompanyContext &context = CompanyContext::instance();
    if (!context.isResolved())
        return std::nullopt;
    const QString key = base + QLatin1Char('/') + context.companyId() + QLatin1Char('/') + context.productId();
    removeFirmKeys(base, key);
    return key;
}

void FirmCacheKey::clearAll(const QString &base)
{
    removeFirmKeys(base, std::nullopt);
}

} // namespace core
