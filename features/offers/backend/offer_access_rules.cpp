#include "features/offers/backend/offer_access_rules.h"
#include "features/offers/backend/offer_field_schemas.h"

#include "cloud/back_end_exception.h"
#include "cloud/documents/rule_terms.h"
#include "cloud/documents/rule_context.h"
#include "features/offers/domain/offer_list_keys.h"

#include <algorithm>
#include <set>

namespace features::offers {

namespace {

using namespace cloud::rule_terms;

// ---------------------------------------------------------------------------------------------
// Offers. A member sees the offers it made (its uid in "createdByUserId") and the ones that name
// it in "visibleToUserIds"; the root, managers and the holders of a right that shows every
// record see them all. Lists of anyone else are narrowed to what they see, so no query (and no
// listener) hands out another member's offer. Offers are made and priced only by the back end's
// functions, which work the price out again and never replace an offer by a new one: no client
// creates an offer or writes a price field, managers and the root included. Only who may manage
// an offer's access list changes it; only managers and the root delete, and only an offer no
// order names.
// ---------------------------------------------------------------------------------------------

// A member that sees every offer and order of its firm.
bool viewsAllRecords(RuleContext &ctx, const QString &c)
{
    if (!ctx.isMember(c))
        return false;
    if (ctx.isRoot(c))
        return true;
    for (const char *key : {"isManager", "viewAllRecords", "approveOrders", "enterProductionStages", "enterAssemblyAndDelivery"}) {
        if (Checks::callerFlag(ctx, c, key))
            return true;
    }
    return false;
}

bool listsUid(const StoredDocument *doc, const QString &uid)
{
    return Checks::listsUidIn(doc, "visibleToUserIds", uid);
}

// The offer is the caller's own or is granted to it.
bool offerSharedWith(const StoredDocument *doc, const QString &uid)
{
    return Checks::stringField(doc, "createdByUserId") == uid || listsUid(doc, uid);
}

bool seesOffer(RuleContext &ctx, const QString &c, const StoredDocument *doc)
{
    return viewsAllRecords(ctx, c) || (ctx.isMember(c) && offerSharedWith(doc, ctx.uid()));
}

// Whether an offer is there may be learnt by every member: the offer's number is no secret,
// its content is.
bool offerRead(RuleContext &ctx, const Vars &v, const StoredDocument *doc)
{
    const QString c = v[QStringLiteral("c")];
    return doc ? seesOffer(ctx, c, doc) : ctx.isMember(c);
}

ListOutcome offerList(RuleContext &ctx, const Vars &v, const QueryDefinition &)
{
    const QString c = v[QStringLiteral("c")];
    if (!ctx.isMember(c))
        return Checks::allowIf(false);
    if (viewsAllRecords(ctx, c))
        return Checks::allowIf(true);
    // The hint names the two index entries one of which every offer in sight has, so the store
    // reads no other offer on its way to a page.
    // The two conditions are the predicate itself, so a count reads their rows alone.
    const QString uid = ctx.uid();
    return ListOutcome{true,
                       ListRestriction{[uid](const StoredDocument &doc) { return offerSharedWith(&doc, uid); },
                                       {IndexHint::equals(QStringLiteral("createdByUserId"), uid),
                                        IndexHint::arrayContains(QStringLiteral("visibleToUserIds"), uid)},
                                       true}};
}

// The archive stamp says that the firm's archive got the offer's PDF; only the back end's
// archive function, which mailed it, may write it. Nobody files or edits an offer into being
// archived, managers and the root included.
bool touchesArchiveStamp(const Write &w)
{
    if (!w.before) {
        const Value *stamp = Checks::fieldOf(w.after, "archiveEmailSentAt");
        return stamp && !stamp->isNull();
    }
    return !Checks::unchanged(w, {"archiveEmailSentAt"});
}

// New offers, revision offers included, are stored by the back end's "createOffer" alone.
bool offerCreate(RuleContext &, const Vars &, const Write &)
{
    return false;
}

bool canManageOfferAccess(RuleContext &ctx, const QString &c, const StoredDocument *stored)
{
    return ctx.isManagerOrRoot(c) || (ctx.isMember(c) && Checks::stringField(stored, "createdByUserId") == ctx.uid());
}

// What a stored offer's later writes may change, and who may: the price by nobody (the back
// end's "updateOfferPricing" writes it), the missing contact details by who makes orders from it.
// Everything else describes what was offered and stays, except for managers and the root (the
// archive stamp aside, see touchesArchiveStamp).
bool offerPricingKey(const QString &key)
{
    static const std::set<QString> keys = {
        QStringLiteral("currency"), QStringLiteral("priceExclVat"), QStringLiteral("priceInclVat"), QStringLiteral("isShippingExcluded"),
        QStringLiteral("isAssemblyExcluded"), QStringLiteral("paymentType"), QStringLiteral("paymentTypeAdjustmentPercent"),
        QStringLiteral("exchangeRate"), QStringLiteral("discountPercent"), QStringLiteral("discountAmountInclVat"),
        QStringLiteral("additionalMarginPercent"), QStringLiteral("additionalAmountInclVat"), QStringLiteral("revisionOperationalCostInclVat"),
        QStringLiteral("lastEditedAt"), QStringLiteral("lastEditedByUserId"), QStringLiteral("lastEditReason"), QStringLiteral("offerNumber")};
    return keys.count(key) > 0;
}

bool offerContentChangeAllowed(RuleContext &ctx, const QString &c, const Write &w)
{
    std::set<QString> changed = Checks::changedFields(w.before, w.after);
    changed.erase(QStringLiteral("createdByUserId"));
    changed.erase(QStringLiteral("visibleToUserIds"));
    if (std::any_of(changed.begin(), changed.end(), offerPricingKey))
        return false;
    if (changed.empty() || ctx.isManagerOrRoot(c))
        return true;
    const bool quotes = Checks::callerFlag(ctx, c, "createQuotes");
    const bool orders = Checks::callerFlag(ctx, c, "createOrders");
    return Checks::subsetOf(changed, [&](const QString &key) {
        return (key == QLatin1String("contactName") || key == QLatin1String("contactPhone")) && (quotes || orders);
    });
}

bool offerUpdate(RuleContext &ctx, const Vars &v, const Write &w)
{
    const QString c = v[QStringLiteral("c")];
    // Whether an active order names the offer is the back end's to say (its orders' trigger).
    if (!seesOffer(ctx, c, w.before) || touchesArchiveStamp(w) || !Checks::unchanged(w, {"hasActiveOrder"}))
        return false;
    if (!Checks::unchanged(w, {"createdByUserId"}) && !ctx.isManagerOrRoot(c))
        return false;
    if (!Checks::unchanged(w, {"visibleToUserIds"}) && !canManageOfferAccess(ctx, c, w.before))
        return false;
    return offerContentChangeAllowed(ctx, c, w);
}

// Whether an order of the firm names the offer, as made from it or as the offer in force, in any
// status: such an offer stays, for the documents and reports that read it.
bool offerHasOrders(RuleContext &ctx, const ResourcePath &offerPath)
{
    const ResourcePath orders = offerPath.parent().parent().child(QStringLiteral("orders"));
    for (const char *field : {"sourceOfferId", "activeSourceOfferId"}) {
        QueryDefinition naming;
        naming.collection = orders;
        naming.filters.push_back({FieldPath({QString::fromLatin1(field)}), QueryDefinition::Operator::Equal, Value(offerPath.lastSegment())});
        naming.limit = 1;
        if (!ctx.reader().query(QueryMatcher(naming), {}).empty())
            return true;
    }
    return false;
}

bool offerDelete(RuleContext &ctx, const Vars &v, const Write &w)
{
    // An offer that is not there has nothing to keep.
    return ctx.isManagerOrRoot(v[QStringLiteral("c")]) && (!w.before || !offerHasOrders(ctx, w.before->path));
}

// ---------------------------------------------------------------------------------------------
// The offer PDF's company profile and the archive e-mail settings. Every member reads the profile
// (each offer PDF carries it) and managers and the root write it; only the root reads and writes
// the archive settings. The SMTP password never stands in the readable settings: it is kept by the back end in
// a document of its own that no client reaches, and only the back end says whether one is set.
// The guard of an offer's archive sending is the back end's alone as well.
// ---------------------------------------------------------------------------------------------

// The archive e-mail account is the root administrator's to set (the settings list it for the
// root alone); the password never travels through this document.
bool archiveConfigWrite(RuleContext &ctx, const Vars &v, const Write &w)
{
    if (!ctx.isRoot(v[QStringLiteral("c")]))
        return false;
    if (!w.after)
        return true;
    const Value *password = Checks::fieldOf(w.after, "smtpPassword");
    if (password && !(password->isNull() || (password->isString() && password->toString().isEmpty())))
        return false;
    return Checks::unchanged(w, {"smtpPasswordSet"});
}

// ---------------------------------------------------------------------------------------------
// Discount requests. A request carries its requester's reason, so it is read by the requester,
// the manager it names, and the firm's managers and root, nobody else; a list of anyone else must
// name the caller as requester or as manager, so no query hands out a colleague's request.
// A sales member who may quote but not decide discounts files one in its own name, pending,
// addressed to a manager or the root of the same firm, for an offer it sees that has no other
// pending request. A pending request is then answered once: withdrawn by its requester alone,
// or completed or rejected by the root or the manager it names, each writing only its own
// fields. Nothing leaves an answered or withdrawn request, and no write moves a request to
// another requester, offer or manager. Nobody but managers and the root removes one.
// ---------------------------------------------------------------------------------------------

const int kMaxDiscountReasonLength = 500;

bool discountReasonWithin(const Value *v)
{
    if (!v || !v->isString())
        return false;
    const QString trimmed = v->toString().trimmed();
    return !trimmed.isEmpty() && v->toString() == trimmed && trimmed.size() <= kMaxDiscountReasonLength;
}

// Read as the application reads it: a missing or unknown status is pending.
bool discountRequestPending(const StoredDocument *doc)
{
    const QString status = Checks::stringField(doc, "status");
    return status != QLatin1String("completed") && status != QLatin1String("cancelled") && status != QLatin1String("rejected");
}

// Someone the request may be addressed to: a manager or the root, by their record in the firm.
bool discountRequestManager(RuleContext &ctx, const QString &c, const QString &uid)
{
    if (uid.isEmpty())
        return false;
    const auto record = ctx.userRecord(c, uid);
    if (!record)
        return false;
    return Checks::flagOf(&*record, QStringLiteral("isManager")) || ctx.isRootRecord(&*record);
}

bool offerHasOtherPendingRequest(RuleContext &ctx, const StoredDocument *request)
{
    QueryDefinition pending;
    pending.collection = request->path.parent();
    pending.filters.push_back({FieldPath({QStringLiteral("offerId")}), QueryDefinition::Operator::Equal, Value(Checks::stringField(request, "offerId"))});
    for (const StoredDocument &doc : ctx.reader().query(QueryMatcher(pending), {})) {
        if (!(doc.path == request->path) && discountRequestPending(&doc))
            return true;
    }
    return false;
}

bool discountRequestParty(const StoredDocument *doc, const QString &uid)
{
    return Checks::stringField(doc, "requestedByUserId") == uid || Checks::stringField(doc, "assignedManagerUserId") == uid;
}

// Whether a request is there may be learnt by every member (its id is a random UUID); its
// content only by its parties, managers and the root.
bool discountRequestRead(RuleContext &ctx, const Vars &v, const StoredDocument *doc)
{
    const QString c = v[QStringLiteral("c")];
    if (!ctx.isMember(c))
        return false;
    return !doc || ctx.isManagerOrRoot(c) || discountRequestParty(doc, ctx.uid());
}

ListOutcome discountRequestList(RuleContext &ctx, const Vars &v, const QueryDefinition &query)
{
    const QString c = v[QStringLiteral("c")];
    if (!ctx.isMember(c))
        return Checks::allowIf(false);
    if (ctx.isManagerOrRoot(c))
        return Checks::allowIf(true);
    for (const QueryDefinition::Filter &f : query.filters) {
        if (f.op != QueryDefinition::Operator::Equal || !f.value.isString() || f.value.toString() != ctx.uid())
            continue;
        if (f.field == FieldPath({QStringLiteral("requestedByUserId")}) || f.field == FieldPath({QStringLiteral("assignedManagerUserId")}))
            return Checks::allowIf(true);
    }
    return Checks::allowIf(false);
}

bool discountRequestCreate(RuleContext &ctx, const Vars &v, const Write &w)
{
    const QString c = v[QStringLiteral("c")];
    if (!ctx.isMember(c) || ctx.isManagerOrRoot(c) || !Checks::callerFlag(ctx, c, "createQuotes"))
        return false;
    if (Checks::stringField(w.after, "requestedByUserId") != ctx.uid() || Checks::stringField(w.after, "status") != QLatin1String("pending"))
        return false;
    for (const char *answer : {"completedAt", "completedByUserId", "rejectedAt", "rejectedByUserId", "rejectionReason"}) {
        if (Checks::fieldOf(w.after, answer))
            return false;
    }
    if (Checks::stringField(w.after, "offerId").isEmpty() || !discountReasonWithin(Checks::fieldOf(w.after, "reason")) || !Checks::timestampField(w.after, "requestedAt"))
        return false;
    if (!discountRequestManager(ctx, c, Checks::stringField(w.after, "assignedManagerUserId")))
        return false;
    // A request raised while its offer is being created comes before the offer; once the offer
    // is stored, it must be one the caller sees and one whose price can be worked out again.
    ResourcePath offerPath;
    try {
        offerPath = w.after->path.parent().parent().child(QStringLiteral("offers")).child(Checks::stringField(w.after, "offerId"));
    } catch (const BackEndException &) {
        return false; // no id an offer could have
    }
    if (const auto offer = ctx.get(offerPath)) {
        if (!seesOffer(ctx, c, &*offer) || Checks::flagOf(&*offer, QStringLiteral("isRevision")) || !Checks::fieldOf(&*offer, "aFull"))
            return false;
    }
    return !offerHasOtherPendingRequest(ctx, w.after);
}

bool discountRequestUpdate(RuleContext &ctx, const Vars &v, const Write &w)
{
    const QString c = v[QStringLiteral("c")];
    if (!ctx.isMember(c) || !w.before || !w.after)
        return false;
    const std::set<QString> changed = Checks::changedFields(w.before, w.after);
    if (changed.empty())
        return true;
    if (!discountRequestPending(w.before))
        return false;
    const QString status = Checks::stringField(w.after, "status");
    const auto only = [&changed](std::initializer_list<const char *> keys) {
        return Checks::subsetOf(changed, [&keys](const QString &key) {
            return std::any_of(keys.begin(), keys.end(), [&key](const char *k) { return key == QLatin1String(k); });
        });
    };
    if (status == QLatin1String("cancelled"))
        return ctx.uid() == Checks::stringField(w.before, "requestedByUserId") && only({"status"});
    const bool answerer = ctx.isRoot(c) || (ctx.uid() == Checks::stringField(w.before, "assignedManagerUserId") && Checks::callerFlag(ctx, c, "isManager"));
    if (!answerer)
        return false;
    if (status == QLatin1String("completed")) {
        return only({"status", "completedAt", "completedByUserId"}) && Checks::timestampField(w.after, "completedAt")
            && Checks::stringField(w.after, "completedByUserId") == ctx.uid();
    }
    if (status == QLatin1String("rejected")) {
        return only({"status", "rejectedAt", "rejectedByUserId", "rejectionReason"}) && Checks::timestampField(w.after, "rejectedAt")
            && Checks::stringField(w.after, "rejectedByUserId") == ctx.uid() && discountReasonWithin(Checks::fieldOf(w.after, "rejectionReason"));
    }
    return false;
}

} // namespace

void OfferAccessRules::registerIn(cloud::BackEndRegistry &registry)
{
    cloud::AccessRuleSet &rules = registry.rules();
    for (Rule rule : std::initializer_list<Rule>{
             Rule{"companies/{c}/{product}/root/offers/{id}", offerRead, offerList, offerCreate, offerUpdate, offerDelete},
             Rule{"companies/{c}/{product}/root/discount_requests/{id}", discountRequestRead, discountRequestList, discountRequestCreate,
                 discountRequestUpdate, Checks::managerOrRootWrite},
             Rule{"companies/{c}/offer_company_profile/{doc}", Checks::memberRead, Checks::memberList, Checks::managerOrRootWrite,
                 Checks::managerOrRootWrite, Checks::managerOrRootWrite},
             Rule{"companies/{c}/offer_archive_config/{doc}", Checks::rootRead, Checks::rootList, archiveConfigWrite, archiveConfigWrite,
                 archiveConfigWrite},
             // Kept by the back end's functions alone; named so that no wider rule ever reaches them.
             Rule{"companies/{c}/offer_archive_secrets/{doc}", nullptr, nullptr, nullptr, nullptr, nullptr},
             Rule{"companies/{c}/{product}/root/offer_archive_sends/{id}", nullptr, nullptr, nullptr, nullptr, nullptr},
             // The numbers renumbered offers took, kept by the back end so no new offer takes one again.
             Rule{"companies/{c}/{product}/root/offer_number_claims/{id}", nullptr, nullptr, nullptr, nullptr, nullptr},
         }) {
        rules.add(std::move(rule));
    }
    OfferFieldSchemas::registerIn(rules);
    // Owners' and shared offers; the rules' hint for members who see only those. The list reads
    // its pages in its own order (OfferListKeys::kListOrder), walked on that key's rows; for a
    // member who sees only its own and granted offers, on the two pairs of its hint, one range
    // each. Its period filters are ranges of the date; its search looks in the substring index of
    // the folded texts, its "approved" filter at the back end's mark of an active order.
    using Pair = cloud::IndexPlan::Pair;
    using Computed = cloud::IndexPlan::Computed;
    cloud::IndexPlan::Collection offers{QStringLiteral("offers"),
                                        {QStringLiteral("createdByUserId"), QStringLiteral("visibleToUserIds"), QStringLiteral("date"),
                                         OfferListKeys::kListOrder, OfferListKeys::kHasActiveOrder},
                                        {Pair{QStringLiteral("createdByUserId"), OfferListKeys::kListOrder, Pair::Match::Equals},
                                         Pair{QStringLiteral("visibleToUserIds"), OfferListKeys::kListOrder, Pair::Match::ArrayContains}}};
    offers.computed = {Computed{OfferListKeys::kListOrder, OfferListKeys::kVersion, OfferListKeys::listOrder},
                       Computed{OfferListKeys::kSearch, OfferListKeys::kVersion, OfferListKeys::searchTexts}};
    offers.textField = OfferListKeys::kSearch;
    registry.addIndexHint(offers);
    // The badge list (status in, optionally one requester) and an offer's requests.
    registry.addIndexHint(
        {QStringLiteral("discount_requests"), {QStringLiteral("status"), QStringLiteral("requestedByUserId"), QStringLiteral("offerId")}, {}});
    // The company's single "settings" documents, read by id only.
    for (const char *settings : {"offer_company_profile", "offer_archive_config", "offer_archive_secrets"})
        registry.addIndexHint({QString::fromLatin1(settings), {}, {}});
}

} // namespace features::offers
