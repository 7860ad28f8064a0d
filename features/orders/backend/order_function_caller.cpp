/*
 * Finds the firm and the user record of a function's caller, and refuses with "permission-denied"
 * when either is missing. The order in of() matters: the account gives the firm's ids, paths()
 * builds the firm's paths from them, and the record read there becomes the user whose rights
 * count.
 */
#include "features/orders/backend/order_function_caller.h"

#include "cloud/back_end_exception.h"
#include "cloud/documents/document_snapshot.h"
#include "cloud/functions/functions_constants.h"
#include "core/utils/invalid_argument_error.h"
#include "features/offers/backend/offer_function_caller.h"

namespace features::orders {

namespace {

// Declared noreturn, so paths() needs no return value after its catch block.
[[noreturn]] void refuse(const QString &message)
{
    throw cloud::BackEndException(QString::fromLatin1(cloud::functions::kPlugin), QString::fromLatin1(cloud::codes::kPermissionDenied),
                                  message);
}

// Made outside the coroutine: GCC 12 mislays brace-initialised maps in coroutine frames.
auth::AppUser userOf(const QString &uid, cloud::MapValue fields)
{
    // The document's id replaces an id stored in the record, while try_emplace leaves a stored
    // name or email as it is.
    fields[QStringLiteral("id")] = cloud::Value(uid);
    // Rights decide here; a record without a name or an address still has them.
    fields.try_emplace(QStringLiteral("name"), cloud::Value(QString()));
    fields.try_emplace(QStringLiteral("email"), cloud::Value(QString()));
    return auth::AppUser::fromFirestore(fields).withEmail(QString());
}

} // namespace

core::FirestorePathResolver OrderFunctionCaller::paths(const cloud::DocumentStore &store) const
{
    // Ids the resolver rejects mean an account without a usable firm; other exceptions pass
    // through.
    try {
        return core::FirestorePathResolver(store, companyId, productId);
    } catch (const core::InvalidArgumentError &) {
        refuse(QStringLiteral("The caller belongs to no firm."));
    }
}

QCoro::Task<OrderFunctionCaller> OrderFunctionCaller::of(cloud::CallableRequest request)
{
    QCoro::Task<core::GlobalUser> finding = offers::activeCallerAccount(request);
    const core::GlobalUser account = co_await std::move(finding);
    OrderFunctionCaller caller;
    // Both ids must be set before paths() is called, since it reads them.
    caller.companyId = account.companyId();
    caller.productId = account.productId();
    const core::FirestorePathResolver firm = caller.paths(request.store);
    QCoro::Task<cloud::DocumentSnapshot> reading = firm.usersCollection().doc(request.caller.uid).get();
    const cloud::DocumentSnapshot record = co_await std::move(reading);
    if (!record.exists())
        refuse(QStringLiteral("The caller has no user record in its firm."));
    caller.user = userOf(request.caller.uid, record.data());
    co_return caller;
}

} // namespace features::orders
