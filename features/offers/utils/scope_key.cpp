/*
 * Joins the resolved company and the given user into one key, or gives none.
 */
#include "features/offers/utils/scope_key.h"
#include "features/features_namespace.h"

#include "core/firebase/company_context.h"

namespace features::offers {

std::optional<QString> scopeKey(const std::optional<auth::AppUser> &user)
{
    if (!user)
        return std::nullopt;
    const CompanyContext &context = CompanyContext::instance();
    if (!context.isResolved())
        return std::nullopt;
    // Checked even when resolved: an empty id would give a key like ":u1", which names no company.
    const QString companyId = context.companyId();
    if (companyId.isEmpty())
        return std::nullopt;
    return companyId + QLatin1Char(':') + user->id();
}

} // namespace features::offers
