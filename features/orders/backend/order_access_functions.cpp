/*
 * Brings the access lists of an order's offers in line with the order's own list, as one callable
 * of the back end. A request passes its checks in a fixed order: the caller, the arguments, the
 * stored order, the right to manage its access. Then the offer ids are gathered from the order and
 * its revisions, and each offer is read, compared and updated by itself. The small helpers turn
 * loosely typed request and document values into Qt texts and lists and back.
 */
#include "features/orders/backend/order_access_functions.h"
#include "features/features_namespace.h"

#include "cloud/back_end_exception.h"
#include "cloud/documents/collection_reference.h"
#include "cloud/documents/query_snapshot.h"
#include "cloud/documents/resource_path.h"
#include "cloud/functions/functions_constants.h"
#include "features/auth/domain/app_user.h"
#include "features/orders/backend/order_function_caller.h"
#include "features/offers/domain/record_access_policy.h"
#include "features/orders/domain/order_json.h"
#include "features/orders/domain/rules/order_record_access_policy.h"

namespace features::orders {

namespace {

// Throws and never returns, so the code after a failed check can rely on what was checked.
[[noreturn]] void fail(const char *code, const QString &message)
{
    throw cloud::BackEndException(QString::fromLatin1(cloud::functions::kPlugin), QString::fromLatin1(code), message);
}

// A missing key and a value that is not text both come back as an empty string, so the caller
// needs one emptiness test for all of them.
QString textArgument(const cloud::MapValue &data, const QString &key)
{
    const auto it = data.find(key);
    return it != data.end() && it->second.isString() ? it->second.toString().trimmed() : QString();
}

// Takes a null or non-array value as an empty list and passes over elements that are not text.
QStringList textList(const cloud::Value *value)
{
    QStringList list;
    if (!value || !value->isArray())
        return list;
    for (const cloud::Value &element : value->toArray()) {
        if (element.isString())
            list << element.toString();
    }
    return list;
}

cloud::ArrayValue arrayOf(const QStringList &texts)
{
    cloud::ArrayValue array;
    for (const QString &text : texts)
        array.emplace_back(text);
    return array;
}

// Made outside the coroutine: GCC 12 mislays brace-initialised maps in coroutine frames.
cloud::MapValue answerOf(const QStringList &offerIds)
{
    return cloud::MapValue{{QString::fromLatin1("offerIds"), cloud::Value(arrayOf(offerIds))}};
}

QCoro::Task<cloud::MapValue> syncOrderOfferChainAccess(cloud::CallableRequest request)
{
    QCoro::Task<OrderFunctionCaller> identifying = OrderFunctionCaller::of(request);
    const OrderFunctionCaller identified = co_await std::move(identifying);
    const QString orderId = textArgument(request.data, QString::fromLatin1("orderId"));
    const QString mode = textArgument(request.data, QString::fromLatin1("mode"));
    if (orderId.isEmpty() || (mode != OrderAccessFunctions::kModeWhole && mode != OrderAccessFunctions::kModeAddMissing))
        fail(cloud::codes::kInvalidArgument, QString::fromLatin1("An order id and a mode are needed."));
    // The id becomes part of a document path below, so it is checked first; a refusal is answered
    // as an invalid argument.
    try {
        cloud::ResourcePath::validateId(orderId);
    } catch (const cloud::BackEndException &) {
        fail(cloud::codes::kInvalidArgument, QString::fromLatin1("No order has this id."));
    }
    // The order, its revisions and its offers are all looked up under this one root, which comes
    // from the identified caller.
    const QString root = identified.paths(request.store).productRootDocument().path();
    const auth::AppUser caller = identified.user;

    const QString orderPath = root + QString::fromLatin1("/orders/") + orderId;
    const cloud::DocumentSnapshot stored = co_await request.store.doc(orderPath).get();
    if (!stored.exists())
        fail(cloud::codes::kNotFound, QString::fromLatin1("No such order."));
    const Order order = OrderJson::fromDocument(stored);
    if (!OrderRecordAccessPolicy::canManageOrderAccess(order, caller))
        fail(cloud::codes::kPermissionDenied, QString::fromLatin1("The caller may not manage this order's access."));

    QStringList offerIds;
    // Drops blanks and repeats and keeps the order of first mention, which is also the order of
    // the answer: source offer A, active source B and revisions naming B and C give A, B, C.
    const auto collect = [&offerIds](const QString &id) {
        const QString trimmed = id.trimmed();
        if (!trimmed.isEmpty() && !offerIds.contains(trimmed))
            offerIds << trimmed;
    };
    collect(order.sourceOfferId);
    collect(order.activeSourceOfferId.value_or(QString()));
    const cloud::Query revisionsOfOrder = request.store.collection(root + QString::fromLatin1("/order_revisions"))
                                              .whereEqualTo(QString::fromLatin1("orderId"), cloud::Value(orderId));
    const cloud::QuerySnapshot revisions = co_await revisionsOfOrder.get();
    for (const cloud::DocumentSnapshot &revision : revisions.docs()) {
        // Revisions count whatever their status; one without a revision offer adds nothing.
        const cloud::Value offerId = revision.get(QString::fromLatin1("revisionOfferId"));
        if (offerId.isString())
            collect(offerId.toString());
    }

    const QStringList granted = offers::RecordAccessPolicy::normalizeUserIds(order.visibleToUserIds);
    QStringList written;
    for (const QString &offerId : offerIds) {
        // An id that cannot name a document is passed over, as is an offer that is gone, so the
        // remaining offers are still handled.
        try {
            cloud::ResourcePath::validateId(offerId);
        } catch (const cloud::BackEndException &) {
            continue;
        }
        const cloud::DocumentReference offer = request.store.doc(root + QString::fromLatin1("/offers/") + offerId);
        const cloud::DocumentSnapshot current = co_await offer.get();
        if (!current.exists())
            continue;
        const cloud::Value existing = current.get(QString::fromLatin1("visibleToUserIds"));
        const QStringList before = textList(&existing);
        // With a and b granted and an offer listing b and c, "whole" gives a, b, while
        // "addMissing" gives b, c, a.
        QStringList list = granted;
        if (mode == OrderAccessFunctions::kModeAddMissing) {
            list = before;
            for (const QString &id : granted) {
                if (!list.contains(id))
                    list << id;
            }
        }
        // Every opening of the order asks for this: an offer that already lists everybody is
        // left as it is, so opening an order never touches its offers' change times.
        if (list == before && existing.isArray())
            continue;
        cloud::MapValue update;
        update[QString::fromLatin1("visibleToUserIds")] = cloud::Value(arrayOf(list));
        co_await offer.update(std::move(update));
        written << offerId;
    }
    const cloud::MapValue answer = answerOf(written);
    co_return answer;
}

} // namespace

void OrderAccessFunctions::registerIn(cloud::FunctionRegistry &registry)
{
    registry.registerCallable(kSyncOrderOfferChainAccess, syncOrderOfferChainAccess);
}

} // namespace features::orders
