/*
 * Joins the store held by the Firebase singleton with the ids held by the company context into one
 * resolver. The optional variant asks the context first, then takes the same path.
 */
#include "core/firebase/firestore_scope.h"

#include "core/firebase/company_context.h"
#include "core/firebase/firebase_service.h"

namespace core {

FirestorePathResolver FirestoreScope::active()
{
    FirebaseService::requireInitialized();
    cloud::DocumentStore firestore = FirebaseService::instance().firestore();
    const CompanyContext &context = CompanyContext::instance();
    return FirestorePathResolver(std::move(firestore), context.companyId(), context.productId());
}

std::optional<FirestorePathResolver> FirestoreScope::tryActive()
{
    if (!CompanyContext::instance().isResolved())
        return std::nullopt;
    return active();
}

} // namespace core
