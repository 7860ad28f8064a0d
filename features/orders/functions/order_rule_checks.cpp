/*
 * Answers questions about a caller's rights and an order's stored fields, working on raw documents
 * and caller flags instead of parsed orders. The access checks combine membership, role and flags
 * with the order's creator and access list where a particular order matters. The pricing check
 * stands apart: it rebuilds the pricing that the order's offer implies and accepts an update only
 * if the stored result equals it.
 */
#include "features/orders/functions/order_rule_checks.h"

#include "features/offers/models/offer.h"
#include "features/orders/repositories/order_store_fields.h"
#include "features/orders/utils/order_source_offer_pricing_snapshot.h"

namespace features::orders {

using namespace cloud::rule_terms;

bool OrderRuleChecks::hasAnyFlag(RuleContext &ctx, const QString &c, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        if (Checks::callerFlag(ctx, c, key))
            return true;
    }
    return false;
}

bool OrderRuleChecks::viewsAllOrders(RuleContext &ctx, const QString &c)
{
    if (!ctx.isMember(c))
        return false;
    // Any one of these flags is enough, so a member with only a production or assembly right sees
    // every order too.
    return ctx.isRoot(c) || hasAnyFlag(ctx, c, {"isManager", "viewAllRecords", "approveOrders", "enterProductionStages", "enterAssemblyAndDelivery"});
}

bool OrderRuleChecks::orderSharedWith(const StoredDocument *order, const QString &uid)
{
    // Membership is not tested here; the caller has to do that, as seesOrder does.
    return Checks::stringField(order, "createdByUserId") == uid || Checks::listsUidIn(order, "visibleToUserIds", uid);
}

bool OrderRuleChecks::seesOrder(RuleContext &ctx, const QString &c, const StoredDocument *order)
{
    // Without an order the answer is no, even for root.
    return order && (viewsAllOrders(ctx, c) || (ctx.isMember(c) && orderSharedWith(order, ctx.uid())));
}

bool OrderRuleChecks::managesOrderAccess(RuleContext &ctx, const QString &c, const StoredDocument *order)
{
    // Being named in visibleToUserIds lets a member see the order but not manage its access.
    return ctx.isManagerOrRoot(c) || (ctx.isMember(c) && Checks::stringField(order, "createdByUserId") == ctx.uid());
}

bool OrderRuleChecks::approvesOrders(RuleContext &ctx, const QString &c)
{
    return ctx.isManagerOrRoot(c) || (ctx.isMember(c) && Checks::callerFlag(ctx, c, "approveOrders"));
}

bool OrderRuleChecks::seesFinancialRecords(RuleContext &ctx, const QString &c)
{
    return ctx.isManagerOrRoot(c) || (ctx.isMember(c) && Checks::callerFlag(ctx, c, "viewAllRecords"));
}

cloud::ResourcePath OrderRuleChecks::orderPathBeside(const StoredDocument *doc, const QString &orderId)
{
    // Two steps up from a document is the parent of its collection, so root/financial_records/x
    // leads to root/orders/<orderId>. The document must not be null.
    return doc->path.parent().parent().child(QStringLiteral("orders")).child(orderId);
}

namespace {

bool sameValue(const Value *stored, const std::optional<Value> &expected)
{
    // Where no value is expected, a missing field and a stored null both match.
    if (!expected)
        return !stored || stored->isNull();
    if (!stored)
        return false;
    // Numbers are compared by value, so a stored integer 100 equals an expected 100.0.
    if (expected->isNumber() && stored->isNumber())
        return stored->toDouble() == expected->toDouble();
    return *stored == *expected;
}

} // namespace

bool OrderRuleChecks::pricingFollowsSourceOffer(RuleContext &ctx, const StoredDocument *before, const StoredDocument *after)
{
    if (!before || !after)
        return false;
    const QStringList &keys = OrderStoreFields::sourceOfferPricingKeys();
    // One changed field outside the pricing keys refuses the whole update.
    if (!Checks::subsetOf(Checks::changedFields(before, after), [&keys](const QString &key) { return keys.contains(key); }))
        return false;
    // The active offer takes precedence, and the original source offer is used only when none is
    // set.
    QString offerId = Checks::stringField(before, "activeSourceOfferId");
    if (offerId.isEmpty())
        offerId = Checks::stringField(before, "sourceOfferId");
    if (offerId.isEmpty())
        return false;
    std::optional<StoredDocument> offerDoc;
    try {
        // Reads the offer as this commit leaves it, so a new offer price and its copy in the order
        // can be written together.
        offerDoc = ctx.getAfter(before->path.parent().parent().child(QStringLiteral("offers")).child(offerId));
    } catch (const BackEndException &) {
        return false;
    }
    if (!offerDoc)
        return false;
    OrderSourceOfferPricingSnapshot snapshot;
    try {
        snapshot = OrderSourceOfferPricingSnapshot::fromOffer(offers::Offer::fromFirestore(offerId, offerDoc->fields));
    } catch (const std::exception &) {
        return false;
    }
    // Values are matched to keys by position: this array must keep the length and order of
    // sourceOfferPricingKeys, or a field is compared with the wrong value.
    const std::optional<Value> expected[] = {
        Value(snapshot.currency),
        Value(snapshot.isVatFree),
        Value(snapshot.unitPriceExclVat),
        Value(snapshot.unitPriceInclVat),
        Value(snapshot.isShippingExcluded),
        Value(snapshot.isAssemblyExcluded),
        Value(snapshot.paymentType),
        snapshot.exchangeRate ? std::optional<Value>(Value(*snapshot.exchangeRate)) : std::nullopt,
    };
    // Every pricing key is compared, not just the changed ones, so an update that corrects the
    // unit price but leaves an outdated currency is refused.
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const auto field = after->fields.find(keys[i]);
        const Value *stored = field == after->fields.end() ? nullptr : &field->second;
        if (!sameValue(stored, expected[i]))
            return false;
    }
    return true;
}

} // namespace features::orders
