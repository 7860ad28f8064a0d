#pragma once

#include "cloud/functions/callable_request.h"
#include "core/firebase/firestore_path_resolver.h"
#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"

#include <QCoroTask>
#include <QString>

namespace features::orders {

// Who calls one of the orders feature's functions, as the firm's own records say: the firm the
// caller's account names and its user record there. The rights on that record alone decide; the
// back end has no sign-in of its own to weigh an address by.
struct OrderFunctionCaller {
    QString companyId;
    QString productId;
    auth::AppUser user{QString(), QString(), QString()};

    // The caller's firm in `store` (the back end's own, or the caller's view of it).
    core::FirestorePathResolver paths(const cloud::DocumentStore &store) const;

    // Fails "permission-denied" for a caller without an active account of a firm or without a
    // user record in it.
    static QCoro::Task<OrderFunctionCaller> of(cloud::CallableRequest request);
};

} // namespace features::orders
