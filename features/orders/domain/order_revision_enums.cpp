/*
 * Turns the revision enums into the texts they are stored as, and reads those texts back. Each
 * reader runs its list of enumerators through its own storageValue, so the names are spelled in
 * one place and both directions agree. Reading does not fail: a text that matches no name becomes
 * a default, and a missing value becomes that default too, except for the cost bearer, where it
 * stays empty. Label keys are built from the stored names, so renaming a stored text also changes
 * the translation key it needs.
 */
#include "features/orders/domain/order_revision_enums.h"
#include "features/features_namespace.h"

namespace features::orders {

namespace {

// Compares the text with the name of each listed enumerator, exactly and case-sensitively, and
// returns the first match. An enumerator left out of `all` would still be written but read back as
// the caller's default, and the compiler does not check the list.
template <class E>
std::optional<E> named(const QString &value, std::initializer_list<E> all, QString (*name)(E))
{
    for (E item : all) {
        if (name(item) == value)
            return item;
    }
    return std::nullopt;
}

} // namespace

QString OrderRevisionStatusStorage::storageValue(OrderRevisionStatus status)
{
    switch (status) {
    case OrderRevisionStatus::pendingOffer: return QStringLiteral("pendingOffer");
    case OrderRevisionStatus::pendingCustomerApproval: return QStringLiteral("pendingCustomerApproval");
    case OrderRevisionStatus::approved: return QStringLiteral("approved");
    case OrderRevisionStatus::rejected: return QStringLiteral("rejected");
    case OrderRevisionStatus::cancelled: return QStringLiteral("cancelled");
    }
    // Reached only by a value outside the enumerators, such as a bad cast. With no default case,
    // compilers can warn when a new enumerator is not handled.
    return QStringLiteral("pendingOffer");
}

OrderRevisionStatus OrderRevisionStatusStorage::fromStorageValue(const std::optional<QString> &value)
{
    if (!value)
        return OrderRevisionStatus::pendingOffer;
    // This older text has to be caught before the lookup: it is no enumerator's name, so named()
    // would miss it and the revision would read as pendingOffer.
    if (*value == QLatin1String("pendingCommercial"))
        return OrderRevisionStatus::pendingCustomerApproval;
    // "pendingTechnical" matches nothing here and gets its meaning from the fallback, so changing
    // the fallback changes how those records are read.
    return named(*value,
                 {OrderRevisionStatus::pendingOffer, OrderRevisionStatus::pendingCustomerApproval,
                  OrderRevisionStatus::approved, OrderRevisionStatus::rejected, OrderRevisionStatus::cancelled},
                 &storageValue)
        .value_or(OrderRevisionStatus::pendingOffer);
}

// A status not named here counts as not pending, so a new waiting status must be added to this
// test as well.
bool OrderRevisionStatusStorage::isPending(OrderRevisionStatus status)
{
    return status == OrderRevisionStatus::pendingOffer || status == OrderRevisionStatus::pendingCustomerApproval;
}

QString OrderRevisionReasonStorage::storageValue(OrderRevisionReason reason)
{
    switch (reason) {
    case OrderRevisionReason::assemblySpace: return QStringLiteral("assemblySpace");
    case OrderRevisionReason::siteConstraint: return QStringLiteral("siteConstraint");
    case OrderRevisionReason::customerRequest: return QStringLiteral("customerRequest");
    case OrderRevisionReason::productionError: return QStringLiteral("productionError");
    case OrderRevisionReason::other: return QStringLiteral("other");
    }
    return QStringLiteral("other");
}

OrderRevisionReason OrderRevisionReasonStorage::fromStorageValue(const std::optional<QString> &value)
{
    if (!value)
        return OrderRevisionReason::other;
    return named(*value,
                 {OrderRevisionReason::assemblySpace, OrderRevisionReason::siteConstraint,
                  OrderRevisionReason::customerRequest, OrderRevisionReason::productionError, OrderRevisionReason::other},
                 &storageValue)
        .value_or(OrderRevisionReason::other);
}

QString OrderRevisionReasonStorage::labelKey(OrderRevisionReason reason)
{
    return QStringLiteral("order_revision_reason_") + storageValue(reason);
}

QString OrderRevisionOperationalCostBearerStorage::storageValue(OrderRevisionOperationalCostBearer bearer)
{
    switch (bearer) {
    case OrderRevisionOperationalCostBearer::customer: return QStringLiteral("customer");
    case OrderRevisionOperationalCostBearer::manufacturer: return QStringLiteral("manufacturer");
    case OrderRevisionOperationalCostBearer::thirdParty: return QStringLiteral("thirdParty");
    }
    return QStringLiteral("customer");
}

std::optional<OrderRevisionOperationalCostBearer>
OrderRevisionOperationalCostBearerStorage::fromStorageValue(const std::optional<QString> &value)
{
    if (!value)
        return std::nullopt;
    // The fallback fills the optional, so an unknown text gives customer; only the missing value
    // above gives an empty result.
    return named(*value,
                 {OrderRevisionOperationalCostBearer::customer, OrderRevisionOperationalCostBearer::manufacturer,
                  OrderRevisionOperationalCostBearer::thirdParty},
                 &storageValue)
        .value_or(OrderRevisionOperationalCostBearer::customer);
}

QString OrderRevisionOperationalCostBearerStorage::labelKey(OrderRevisionOperationalCostBearer bearer)
{
    return QStringLiteral("order_revision_cost_bearer_") + storageValue(bearer);
}

} // namespace features::orders
