#include "cloud/firestore/access_rules.h"

#include "cloud/firebase_exception.h"
#include "cloud/firestore/firestore_constants.h"
#include "cloud/firestore/rule_context.h"

#include <QMap>
#include <QUrl>

#include <algorithm>

#include <map>
#include <set>

namespace cloud {

namespace {

using Vars = QMap<QString, QString>;

// A refusal, or a permission with an optional narrowing of the result.
struct ListOutcome {
    bool allowed = false;
    ListRestriction restriction;
};

struct Write {
    const StoredDocument *before = nullptr; // null when the document does not exist yet
    const StoredDocument *after = nullptr;  // null when the write deletes it
};

// A get rule sees the stored document, or null when it is missing (or unknown: a refused write
// asks whether the caller may learn about the path at all).
using ReadRule = std::function<bool(RuleContext &, const Vars &, const StoredDocument *)>;
using ListRule = std::function<ListOutcome(RuleContext &, const Vars &, const QueryDefinition &)>;
using WriteRule = std::function<bool(RuleContext &, const Vars &, const Write &)>;

// One row of the table: a path pattern and who may do what there. Segments in braces bind a
// variable; "{rest=**}" at the end matches one or more further segments. A missing rule denies.
struct Rule {
    const char *pattern;
    ReadRule get;
    ListRule list;
    WriteRule create;
    WriteRule update;
    WriteRule remove;
};

const Value *fieldOf(const StoredDocument *doc, const char *key)
{
    if (!doc)
        return nullptr;
    const auto it = doc->fields.find(QString::fromLatin1(key));
    return it == doc->fields.end() ? nullptr : &it->second;
}

QString stringField(const StoredDocument *doc, const char *key)
{
    const Value *v = fieldOf(doc, key);
    return v && v->isString() ? v->toString() : QString();
}

// The fields whose presence or value differ between the two documents.
std::set<QString> changedFields(const StoredDocument *before, const StoredDocument *after)
{
    std::set<QString> changed;
    static const MapValue kEmpty;
    const MapValue &a = before ? before->fields : kEmpty;
    const MapValue &b = after ? after->fields : kEmpty;
    for (const auto &[key, value] : a) {
        const auto it = b.find(key);
        if (it == b.end() || !(it->second == value))
            changed.insert(key);
    }
    for (const auto &entry : b) {
        if (!a.count(entry.first))
            changed.insert(entry.first);
    }
    return changed;
}

bool unchanged(const Write &w, std::initializer_list<const char *> keys)
{
    const std::set<QString> changed = changedFields(w.before, w.after);
    for (const char *key : keys) {
        if (changed.count(QString::fromLatin1(key)))
            return false;
    }
    return true;
}

ListOutcome allowIf(bool allowed)
{
    return ListOutcome{allowed, {}};
}

// The founder of a new tenant writes its first documents before its own global user record
// exists: only while it has no tenant, and only in the company its own write created.
bool foundingWrite(RuleContext &ctx, const QString &company)
{
    return ctx.hasNoTenant() && ctx.createdCompany(company);
}

// An account that made companies/{company} and has not yet verified its address may take back
// what it wrote there (a sign-up that could not be completed); a verified founder may not.
bool unverifiedFounder(RuleContext &ctx, const QString &company)
{
    if (ctx.emailVerified())
        return false;
    const auto doc = ctx.get(ResourcePath::collection(QStringLiteral("companies")).child(company));
    return doc && doc->createdBy == ctx.uid();
}

// ---------------------------------------------------------------------------------------------
// User records. The rules mirror what user administration lets a person do: everyone edits its
// own name and photo; managers edit other users but not the root, and a manager's flags only
// when they are the root; flags, e-mail and root status never change through one's own record.
// ---------------------------------------------------------------------------------------------

const QStringList &permissionKeys()
{
    static const QStringList keys = {QStringLiteral("viewAllRecords"), QStringLiteral("viewFinancialRecords"), QStringLiteral("createQuotes"),
                                     QStringLiteral("createOrders"),   QStringLiteral("approveOrders"),        QStringLiteral("enterProductionStages"),
                                     QStringLiteral("enterAssemblyAndDelivery")};
    return keys;
}

bool isFlagKey(const QString &key)
{
    return key == QLatin1String("isRoot") || key == QLatin1String("isManager") || key == QLatin1String("mustChangePassword") || permissionKeys().contains(key);
}

bool flagOf(const StoredDocument *doc, const QString &key)
{
    const Value *v = fieldOf(doc, key.toLatin1().constData());
    return v && v->isBoolean() && v->toBool();
}

// What the application reads from a user field: a missing flag is false and a missing photo is
// none, so writing the default into an older record changes nothing (the full-map write-backs of
// the user list do exactly that).
Value userFieldMeaning(const StoredDocument *doc, const QString &key)
{
    const Value *v = doc ? fieldOf(doc, key.toLatin1().constData()) : nullptr;
    if (v)
        return *v;
    if (isFlagKey(key))
        return Value(false);
    return Value();
}

std::set<QString> changedUserFields(const StoredDocument *before, const StoredDocument *after)
{
    std::set<QString> changed;
    for (const QString &key : changedFields(before, after)) {
        // The record's id is its path; a write-back that puts the path's id into a stale "id"
        // field changes nothing the application reads.
        if (key == QLatin1String("id") && after && stringField(after, "id") == after->path.lastSegment() && fieldOf(after, "id")->isString())
            continue;
        if (!(userFieldMeaning(before, key) == userFieldMeaning(after, key)))
            changed.insert(key);
    }
    return changed;
}

bool subsetOf(const std::set<QString> &changed, const std::function<bool(const QString &)> &allowed)
{
    for (const QString &key : changed) {
        if (!allowed(key))
            return false;
    }
    return true;
}

// A photo address every screen may fetch: http or https with a host, never a local file or
// another handler's scheme.
bool isWebAddress(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

// A stored photo is the application's prepared JPEG in standard Base64: text that does not
// decode, or decodes to anything but a whole JPEG, would leave every avatar of the user blank.
bool isJpegBase64(const QString &text)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    const QByteArray &bytes = decoded.decoded;
    return bytes.size() >= 4 && bytes.startsWith(QByteArrayLiteral("\xFF\xD8\xFF")) && bytes.endsWith(QByteArrayLiteral("\xFF\xD9"));
}

// Types and sizes of the fields a user record may be written with; a record that does not read
// would keep its firm from listing its users.
bool validUserField(const StoredDocument *doc, const QString &key)
{
    const Value *v = fieldOf(doc, key.toLatin1().constData());
    if (!v)
        return !(key == QLatin1String("name") || key == QLatin1String("email") || key == QLatin1String("id"));
    if (key == QLatin1String("name"))
        return v->isString() && !v->toString().trimmed().isEmpty() && v->toString().size() <= AccessRules::kMaxUserNameLength;
    if (key == QLatin1String("email"))
        return v->isString() && v->toString().size() <= AccessRules::kMaxUserEmailLength;
    if (key == QLatin1String("id"))
        return v->isString() && v->toString() == doc->path.lastSegment();
    if (key == QLatin1String("profilePhotoUrl"))
        return v->isNull() || (v->isString() && v->toString().size() <= AccessRules::kMaxPhotoUrlLength && isWebAddress(v->toString()));
    if (key == QLatin1String("profilePhotoBase64"))
        return v->isNull() || (v->isString() && v->toString().size() <= AccessRules::kMaxPhotoBase64Length && isJpegBase64(v->toString()));
    if (isFlagKey(key))
        return v->isBoolean();
    return true;
}

bool validUserFields(const StoredDocument *doc, const std::set<QString> &keys)
{
    for (const QString &key : keys) {
        if (!validUserField(doc, key))
            return false;
    }
    return true;
}

bool validNewUser(const StoredDocument *doc)
{
    std::set<QString> keys = {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("email")};
    for (const auto &entry : doc->fields)
        keys.insert(entry.first);
    return validUserFields(doc, keys);
}

// The repair that every reader of the user list writes back: a manager's record gains the
// permissions that being a manager implies, and nothing else changes.
bool managerPermissionRepair(const Write &w, const std::set<QString> &changed)
{
    if (!flagOf(w.before, QStringLiteral("isManager")) || !flagOf(w.after, QStringLiteral("isManager")))
        return false;
    return subsetOf(changed, [&](const QString &key) { return permissionKeys().contains(key) && flagOf(w.after, key); });
}

// The holder of the verified root-administrator address marks its own record as the root with
// every right (the root migration of the user list).
bool rootAddressPromotion(RuleContext &ctx, const Write &w, const std::set<QString> &changed)
{
    if (!ctx.hasRootAddress())
        return false;
    return subsetOf(changed, [&](const QString &key) {
        return (key == QLatin1String("isRoot") || key == QLatin1String("isManager") || permissionKeys().contains(key)) && flagOf(w.after, key);
    });
}

// The password-change flag goes from set to clear only once the account has a password newer
// than the record that asked for it (nobody sets the flag on an existing record).
bool clearsPasswordFlagAfterChange(RuleContext &ctx, const Write &w)
{
    if (!flagOf(w.before, QStringLiteral("mustChangePassword")) || flagOf(w.after, QStringLiteral("mustChangePassword")))
        return false;
    return ctx.passwordChangedAtMs() * 1000 > w.before->createTime.microsecondsSinceEpoch();
}

// After the write, the company still has a manager, unless it had none.
bool keepsAManager(RuleContext &ctx, const QString &c)
{
    QueryDefinition managers;
    managers.collection = ResourcePath::collection(QStringLiteral("companies/%1/users").arg(c));
    managers.filters.push_back({FieldPath({QStringLiteral("isManager")}), QueryDefinition::Operator::Equal, Value(true)});
    for (const StoredDocument &doc : ctx.reader().query(QueryMatcher(managers), {})) {
        const auto after = ctx.getAfter(doc.path);
        if (after && flagOf(&*after, QStringLiteral("isManager")))
            return true;
    }
    return false;
}

bool userCreate(RuleContext &ctx, const Vars &v, const Write &w)
{
    const QString c = v[QStringLiteral("c")];
    // The founder's own first record is the tenant's root.
    if (foundingWrite(ctx, c) && ctx.uid() == v[QStringLiteral("uid")])
        return validNewUser(w.after);
    // A record under the root-administrator address makes its verified holder root, so only the
    // root hands that address out.
    if (ctx.isRootRecord(w.after) && !ctx.isRoot(c))
        return false;
    return ctx.isManagerOrRoot(c) && !flagOf(w.after, QStringLiteral("isRoot")) && validNewUser(w.after);
}

bool userUpdate(RuleContext &ctx, const Vars &v, const Write &w)
{
    const QString c = v[QStringLiteral("c")];
    const QString target = v[QStringLiteral("uid")];
    const bool self = ctx.uid() == target;
    if (foundingWrite(ctx, c) && self)
        return validNewUser(w.after);
    if (!ctx.isMember(c))
        return false;
    const std::set<QString> changed = changedUserFields(w.before, w.after);
    if (changed.empty())
        return true;
    if (!validUserFields(w.after, changed))
        return false;
    if (managerPermissionRepair(w, changed))
        return true;
    if (self) {
        if (rootAddressPromotion(ctx, w, changed))
            return true;
        static const std::set<QString> kSelfEditable = {QStringLiteral("name"), QStringLiteral("profilePhotoUrl"),
                                                        QStringLiteral("profilePhotoBase64"), QStringLiteral("mustChangePassword")};
        if (!subsetOf(changed, [](const QString &key) { return kSelfEditable.count(key) > 0; }))
            return false;
        return !changed.count(QStringLiteral("mustChangePassword")) || clearsPasswordFlagAfterChange(ctx, w);
    }
    // Someone else's record: a manager or the root, never on the root's record.
    if (!ctx.isManagerOrRoot(c) || ctx.isRootRecord(w.before))
        return false;
    for (const char *fixed : {"id", "email", "isRoot", "mustChangePassword"}) {
        if (changed.count(QString::fromLatin1(fixed)))
            return false;
    }
    const bool flagsChange = changed.count(QStringLiteral("isManager")) > 0
        || std::any_of(permissionKeys().begin(), permissionKeys().end(), [&](const QString &key) { return changed.count(key) > 0; });
    if (!flagsChange)
        return true;
    // Only the root changes a manager's rights, and never takes the last manager away.
    if (flagOf(w.before, QStringLiteral("isManager")) && !ctx.isRoot(c))
        return false;
    return flagOf(w.after, QStringLiteral("isManager")) || !flagOf(w.before, QStringLiteral("isManager")) || keepsAManager(ctx, c);
}

bool userDelete(RuleContext &ctx, const Vars &v, const Write &w)
{
    const QString c = v[QStringLiteral("c")];
    if (unverifiedFounder(ctx, c) && ctx.uid() == v[QStringLiteral("uid")])
        return true;
    return ctx.isManagerOrRoot(c) && ctx.uid() != v[QStringLiteral("uid")] && !ctx.isRootRecord(w.before);
}

// ---------------------------------------------------------------------------------------------
// A user's seat and session history. The user itself; others only as a manager or the root, and
// then never on their own behalf nor on the root's (the same test as revoking a session).
// ---------------------------------------------------------------------------------------------

bool canRevokeSession(RuleContext &ctx, const QString &c, const QString &target)
{
    if (!ctx.isManagerOrRoot(c) || ctx.uid() == target)
        return false;
    const auto record = ctx.userRecord(c, target);
    return !ctx.isRootRecord(record ? &*record : nullptr);
}

bool ownerOf(RuleContext &ctx, const Vars &v)
{
    return ctx.isMember(v[QStringLiteral("c")]) && ctx.uid() == v[QStringLiteral("uid")];
}

bool sessionRead(RuleContext &ctx, const Vars &v, const StoredDocument * = nullptr)
{
    return ownerOf(ctx, v) || canRevokeSession(ctx, v[QStringLiteral("c")], v[QStringLiteral("uid")]);
}

ListOutcome sessionList(RuleContext &ctx, const Vars &v, const QueryDefinition &)
{
    return allowIf(sessionRead(ctx, v));
}

bool revokedMarker(const StoredDocument *doc)
{
    return stringField(doc, "deviceId") == QLatin1String("__revoked__") && stringField(doc, "sessionId") == QLatin1String("__revoked__");
}

// The holder claims, refreshes and releases its seat; an administrator only revokes it.
bool seatWrite(RuleContext &ctx, const Vars &v, const Write &w)
{
    if (ownerOf(ctx, v))
        return true;
    return w.after && revokedMarker(w.after) && canRevokeSession(ctx, v[QStringLiteral("c")], v[QStringLiteral("uid")]);
}

// The history is append-only: the user's own events, and an administrator's revocation entry.
bool sessionEventCreate(RuleContext &ctx, const Vars &v, const Write &w)
{
    if (ownerOf(ctx, v))
        return true;
    return stringField(w.after, "type") == QLatin1String("admin_revoked") && stringField(w.after, "initiatedByUserId") == ctx.uid()
        && canRevokeSession(ctx, v[QStringLiteral("c")], v[QStringLiteral("uid")]);
}

// Inbox, push tokens, notification preferences and read receipts: the owner's alone.
bool ownerWrite(RuleContext &ctx, const Vars &v, const Write &)
{
    return ownerOf(ctx, v);
}

bool ownerRead(RuleContext &ctx, const Vars &v, const StoredDocument *)
{
    return ownerOf(ctx, v);
}

ListOutcome ownerList(RuleContext &ctx, const Vars &v, const QueryDefinition &)
{
    return allowIf(ownerOf(ctx, v));
}

bool memberRead(RuleContext &ctx, const Vars &v, const StoredDocument * = nullptr)
{
    return ctx.isMember(v[QStringLiteral("c")]);
}

ListOutcome memberList(RuleContext &ctx, const Vars &v, const QueryDefinition &)
{
    return allowIf(ctx.isMember(v[QStringLiteral("c")]));
}

bool managerWrite(RuleContext &ctx, const Vars &v, const Write &)
{
    const QString c = v[QStringLiteral("c")];
    return ctx.isManagerOrRoot(c) || foundingWrite(ctx, c);
}

bool globalUserUpdate(RuleContext &ctx, const Vars &v, const Write &w)
{
    const QString target = v[QStringLiteral("uid")];
    if (ctx.uid() == target)
        return unchanged(w, {"companyId", "isActive", "emailVerificationRequired", "email"});
    const QString company = stringField(w.before, "companyId");
    if (company.isEmpty() || !ctx.isManagerOrRoot(company) || stringField(w.after, "companyId") != company)
        return false;
    // Switching an account off or on follows the rule of revoking its session.
    return unchanged(w, {"isActive"}) || canRevokeSession(ctx, company, target);
}

// ---------------------------------------------------------------------------------------------
// Configurator templates: read by every member, created and deleted by managers and the root,
// never changed in place. A document is named by its geometry and holds that geometry within
// the configurator's limits; a firm keeps at most kMaxConfiguratorTemplates of them.
// ---------------------------------------------------------------------------------------------

bool wholeWithin(const StoredDocument *doc, const char *key, int max)
{
    const Value *v = fieldOf(doc, key);
    return v && v->isInteger() && v->toInteger() >= 0 && v->toInteger() <= max;
}

bool flagField(const StoredDocument *doc, const char *key, bool &out)
{
    const Value *v = fieldOf(doc, key);
    if (!v || !v->isBoolean())
        return false;
    out = v->toBool();
    return true;
}

bool validConfiguratorTemplate(RuleContext &ctx, const StoredDocument *doc)
{
    bool aHalf = false;
    bool bHalf = false;
    bool hHalf = false;
    if (!flagField(doc, "aHalf", aHalf) || !flagField(doc, "bHalf", bHalf) || !flagField(doc, "hHalf", hHalf))
        return false;
    if (!wholeWithin(doc, "aFull", 20) || !wholeWithin(doc, "bFull", 20) || !wholeWithin(doc, "hFull", hHalf ? 3 : 4))
        return false;
    const qint64 a = fieldOf(doc, "aFull")->toInteger();
    const qint64 b = fieldOf(doc, "bFull")->toInteger();
    const qint64 h = fieldOf(doc, "hFull")->toInteger();
    if ((a < 1 && !aHalf) || (b < 1 && !bHalf) || (h < 1 && !hHalf))
        return false;
    const QString id = QStringLiteral("a%1_%2_b%3_%4_h%5_%6").arg(a).arg(aHalf ? 1 : 0).arg(b).arg(bHalf ? 1 : 0).arg(h).arg(hHalf ? 1 : 0);
    if (doc->path.lastSegment() != id)
        return false;
    const Value *description = fieldOf(doc, "description");
    if (!description || !description->isString() || description->toString().trimmed().size() > AccessRules::kMaxTemplateDescriptionLength)
        return false;
    return stringField(doc, "createdBy") == ctx.uid() && stringField(doc, "updatedBy") == ctx.uid();
}

bool configuratorTemplateCreate(RuleContext &ctx, const Vars &v, const Write &w)
{
    return ctx.isManagerOrRoot(v[QStringLiteral("c")]) && validConfiguratorTemplate(ctx, w.after);
}

bool configuratorTemplateDelete(RuleContext &ctx, const Vars &v, const Write &)
{
    return ctx.isManagerOrRoot(v[QStringLiteral("c")]);
}

// ---------------------------------------------------------------------------------------------
// Offers. A member sees the offers it made (its uid in "createdByUserId") and the ones that name
// it in "visibleToUserIds"; the root, managers and the holders of a right that shows every
// record see them all. Lists of anyone else are narrowed to what they see, so no query (and no
// listener) hands out another member's offer. Offers are made and priced only by the back end's
// functions, which work the price out again and never replace an offer by a new one: no client
// creates an offer or writes a price field, managers and the root included. Only who may manage
// an offer's access list changes it; only managers and the root delete.
// ---------------------------------------------------------------------------------------------

bool callerFlag(RuleContext &ctx, const QString &c, const char *key)
{
    const auto record = ctx.userRecord(c, ctx.uid());
    return flagOf(record ? &*record : nullptr, QString::fromLatin1(key));
}

// A member that sees every offer and order of its firm.
bool viewsAllRecords(RuleContext &ctx, const QString &c)
{
    if (!ctx.isMember(c))
        return false;
    if (ctx.isRoot(c))
        return true;
    for (const char *key : {"isManager", "viewAllRecords", "approveOrders", "enterProductionStages", "enterAssemblyAndDelivery"}) {
        if (callerFlag(ctx, c, key))
            return true;
    }
    return false;
}

bool listsUidIn(const StoredDocument *doc, const char *key, const QString &uid)
{
    const Value *ids = fieldOf(doc, key);
    if (!ids || !ids->isArray())
        return false;
    const ArrayValue &array = ids->toArray();
    return std::any_of(array.begin(), array.end(), [&](const Value &id) { return id.isString() && id.toString() == uid; });
}

bool listsUid(const StoredDocument *doc, const QString &uid)
{
    return listsUidIn(doc, "visibleToUserIds", uid);
}

// The offer is the caller's own or is granted to it.
bool offerSharedWith(const StoredDocument *doc, const QString &uid)
{
    return stringField(doc, "createdByUserId") == uid || listsUid(doc, uid);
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
        return allowIf(false);
    if (viewsAllRecords(ctx, c))
        return allowIf(true);
    // The hint names the two index entries one of which every offer in sight has, so the store
    // reads no other offer on its way to a page.
    const QString uid = ctx.uid();
    return ListOutcome{true,
                       ListRestriction{[uid](const StoredDocument &doc) { return offerSharedWith(&doc, uid); },
                                       {IndexHint::equals(QStringLiteral("createdByUserId"), uid),
                                        IndexHint::arrayContains(QStringLiteral("visibleToUserIds"), uid)}}};
}

// The archive stamp says that the firm's archive got the offer's PDF; only the back end's
// archive function, which mailed it, may write it. Nobody files or edits an offer into being
// archived, managers and the root included.
bool touchesArchiveStamp(const Write &w)
{
    if (!w.before) {
        const Value *stamp = fieldOf(w.after, "archiveEmailSentAt");
        return stamp && !stamp->isNull();
    }
    return !unchanged(w, {"archiveEmailSentAt"});
}

// New offers, revision offers included, are stored by the back end's "createOffer" alone.
bool offerCreate(RuleContext &, const Vars &, const Write &)
{
    return false;
}

bool canManageOfferAccess(RuleContext &ctx, const QString &c, const StoredDocument *stored)
{
    return ctx.isManagerOrRoot(c) || (ctx.isMember(c) && stringField(stored, "createdByUserId") == ctx.uid());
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
    std::set<QString> changed = changedFields(w.before, w.after);
    changed.erase(QStringLiteral("createdByUserId"));
    changed.erase(QStringLiteral("visibleToUserIds"));
    if (std::any_of(changed.begin(), changed.end(), offerPricingKey))
        return false;
    if (changed.empty() || ctx.isManagerOrRoot(c))
        return true;
    const bool quotes = callerFlag(ctx, c, "createQuotes");
    const bool orders = callerFlag(ctx, c, "createOrders");
    return subsetOf(changed, [&](const QString &key) {
        return (key == QLatin1String("contactName") || key == QLatin1String("contactPhone")) && (quotes || orders);
    });
}

bool offerUpdate(RuleContext &ctx, const Vars &v, const Write &w)
{
    const QString c = v[QStringLiteral("c")];
    if (!seesOffer(ctx, c, w.before) || touchesArchiveStamp(w))
        return false;
    if (!unchanged(w, {"createdByUserId"}) && !ctx.isManagerOrRoot(c))
        return false;
    if (!unchanged(w, {"visibleToUserIds"}) && !canManageOfferAccess(ctx, c, w.before))
        return false;
    return offerContentChangeAllowed(ctx, c, w);
}

bool offerDelete(RuleContext &ctx, const Vars &v, const Write &)
{
    return ctx.isManagerOrRoot(v[QStringLiteral("c")]);
}

// ---------------------------------------------------------------------------------------------
// The offer PDF's company profile and the archive e-mail settings. Every member reads the profile
// (each offer PDF carries it) and managers and the root write it; only the root reads and writes
// the archive settings. The SMTP password never stands in the readable settings: it is kept by the back end in
// a document of its own that no client reaches, and only the back end says whether one is set.
// The guard of an offer's archive sending is the back end's alone as well.
// ---------------------------------------------------------------------------------------------

bool managerOrRootWrite(RuleContext &ctx, const Vars &v, const Write &)
{
    return ctx.isManagerOrRoot(v[QStringLiteral("c")]);
}

bool rootRead(RuleContext &ctx, const Vars &v, const StoredDocument *)
{
    return ctx.isRoot(v[QStringLiteral("c")]);
}

ListOutcome rootList(RuleContext &ctx, const Vars &v, const QueryDefinition &)
{
    return allowIf(ctx.isRoot(v[QStringLiteral("c")]));
}

// The archive e-mail account is the root administrator's to set (the settings list it for the
// root alone); the password never travels through this document.
bool archiveConfigWrite(RuleContext &ctx, const Vars &v, const Write &w)
{
    if (!ctx.isRoot(v[QStringLiteral("c")]))
        return false;
    if (!w.after)
        return true;
    const Value *password = fieldOf(w.after, "smtpPassword");
    if (password && !(password->isNull() || (password->isString() && password->toString().isEmpty())))
        return false;
    return unchanged(w, {"smtpPasswordSet"});
}

// A collection whose size the back end bounds, checked on the store as the whole commit leaves
// it, so concurrent writers cannot pass the bound together.
struct CollectionCap {
    const char *pattern; // of a document in the collection
    int maxDocuments;
};

const CollectionCap kCollectionCaps[] = {
    {"companies/{c}/{product}/root/configurator_templates/{id}", AccessRules::kMaxConfiguratorTemplates},
};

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
    const QString status = stringField(doc, "status");
    return status != QLatin1String("completed") && status != QLatin1String("cancelled") && status != QLatin1String("rejected");
}

bool timestampField(const StoredDocument *doc, const char *key)
{
    const Value *v = fieldOf(doc, key);
    return v && v->isTimestamp();
}

// Someone the request may be addressed to: a manager or the root, by their record in the firm.
bool discountRequestManager(RuleContext &ctx, const QString &c, const QString &uid)
{
    if (uid.isEmpty())
        return false;
    const auto record = ctx.userRecord(c, uid);
    if (!record)
        return false;
    return flagOf(&*record, QStringLiteral("isManager")) || ctx.isRootRecord(&*record);
}

bool offerHasOtherPendingRequest(RuleContext &ctx, const StoredDocument *request)
{
    QueryDefinition pending;
    pending.collection = request->path.parent();
    pending.filters.push_back({FieldPath({QStringLiteral("offerId")}), QueryDefinition::Operator::Equal, Value(stringField(request, "offerId"))});
    for (const StoredDocument &doc : ctx.reader().query(QueryMatcher(pending), {})) {
        if (!(doc.path == request->path) && discountRequestPending(&doc))
            return true;
    }
    return false;
}

bool discountRequestParty(const StoredDocument *doc, const QString &uid)
{
    return stringField(doc, "requestedByUserId") == uid || stringField(doc, "assignedManagerUserId") == uid;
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
        return allowIf(false);
    if (ctx.isManagerOrRoot(c))
        return allowIf(true);
    for (const QueryDefinition::Filter &f : query.filters) {
        if (f.op != QueryDefinition::Operator::Equal || !f.value.isString() || f.value.toString() != ctx.uid())
            continue;
        if (f.field == FieldPath({QStringLiteral("requestedByUserId")}) || f.field == FieldPath({QStringLiteral("assignedManagerUserId")}))
            return allowIf(true);
    }
    return allowIf(false);
}

bool discountRequestCreate(RuleContext &ctx, const Vars &v, const Write &w)
{
    const QString c = v[QStringLiteral("c")];
    if (!ctx.isMember(c) || ctx.isManagerOrRoot(c) || !callerFlag(ctx, c, "createQuotes"))
        return false;
    if (stringField(w.after, "requestedByUserId") != ctx.uid() || stringField(w.after, "status") != QLatin1String("pending"))
        return false;
    for (const char *answer : {"completedAt", "completedByUserId", "rejectedAt", "rejectedByUserId", "rejectionReason"}) {
        if (fieldOf(w.after, answer))
            return false;
    }
    if (stringField(w.after, "offerId").isEmpty() || !discountReasonWithin(fieldOf(w.after, "reason")) || !timestampField(w.after, "requestedAt"))
        return false;
    if (!discountRequestManager(ctx, c, stringField(w.after, "assignedManagerUserId")))
        return false;
    // A request raised while its offer is being created comes before the offer; once the offer
    // is stored, it must be one the caller sees and one whose price can be worked out again.
    ResourcePath offerPath;
    try {
        offerPath = w.after->path.parent().parent().child(QStringLiteral("offers")).child(stringField(w.after, "offerId"));
    } catch (const FirebaseException &) {
        return false; // no id an offer could have
    }
    if (const auto offer = ctx.get(offerPath)) {
        if (!seesOffer(ctx, c, &*offer) || flagOf(&*offer, QStringLiteral("isRevision")) || !fieldOf(&*offer, "aFull"))
            return false;
    }
    return !offerHasOtherPendingRequest(ctx, w.after);
}

bool discountRequestUpdate(RuleContext &ctx, const Vars &v, const Write &w)
{
    const QString c = v[QStringLiteral("c")];
    if (!ctx.isMember(c) || !w.before || !w.after)
        return false;
    const std::set<QString> changed = changedFields(w.before, w.after);
    if (changed.empty())
        return true;
    if (!discountRequestPending(w.before))
        return false;
    const QString status = stringField(w.after, "status");
    const auto only = [&changed](std::initializer_list<const char *> keys) {
        return subsetOf(changed, [&keys](const QString &key) {
            return std::any_of(keys.begin(), keys.end(), [&key](const char *k) { return key == QLatin1String(k); });
        });
    };
    if (status == QLatin1String("cancelled"))
        return ctx.uid() == stringField(w.before, "requestedByUserId") && only({"status"});
    const bool answerer = ctx.isRoot(c) || (ctx.uid() == stringField(w.before, "assignedManagerUserId") && callerFlag(ctx, c, "isManager"));
    if (!answerer)
        return false;
    if (status == QLatin1String("completed")) {
        return only({"status", "completedAt", "completedByUserId"}) && timestampField(w.after, "completedAt")
            && stringField(w.after, "completedByUserId") == ctx.uid();
    }
    if (status == QLatin1String("rejected")) {
        return only({"status", "rejectedAt", "rejectedByUserId", "rejectionReason"}) && timestampField(w.after, "rejectedAt")
            && stringField(w.after, "rejectedByUserId") == ctx.uid() && discountReasonWithin(fieldOf(w.after, "rejectionReason"));
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Announcements. Managers and the root of a firm create them, pending and in their own name,
// within the compose form's limits, stamped with the back end's own time (a server timestamp):
// the firm's send cooldown counts from that moment on every screen, so no computer's clock may
// set it. Only the back end completes them. Managers and the root read
// them all; any other member only those that list it as a recipient, so a list of anyone else is
// narrowed to its own. A user's read receipts and notification preferences are the user's own and
// hold nothing but their fields; the inbox is written by the back end alone; push tokens are
// only ever removed by their owner.
// ---------------------------------------------------------------------------------------------

constexpr int kMaxAnnouncementTitleLength = 50;
constexpr int kMaxAnnouncementBodyLength = 500;
constexpr int kMaxAnnouncementUsers = 100;

bool onlyKeys(const StoredDocument *doc, std::initializer_list<const char *> keys)
{
    if (!doc)
        return false;
    for (const auto &entry : doc->fields) {
        if (std::none_of(keys.begin(), keys.end(), [&](const char *key) { return entry.first == QLatin1String(key); }))
            return false;
    }
    return true;
}

bool trimmedTextWithin(const Value *v, int max)
{
    if (!v || !v->isString())
        return false;
    const QString trimmed = v->toString().trimmed();
    return !trimmed.isEmpty() && v->toString() == trimmed && trimmed.size() <= max;
}

bool textListWithin(const Value *v, int max, const std::function<bool(const QString &)> &valid)
{
    if (!v || !v->isArray() || int(v->toArray().size()) > max)
        return false;
    return std::all_of(v->toArray().begin(), v->toArray().end(), [&](const Value &item) { return item.isString() && valid(item.toString()); });
}

bool validAnnouncementTargeting(const Value *targeting)
{
    if (!targeting || !targeting->isMap())
        return false;
    const MapValue &map = targeting->toMap();
    if (map.size() != 3)
        return false;
    const auto field = [&](const char *key) -> const Value * {
        const auto it = map.find(QString::fromLatin1(key));
        return it == map.end() ? nullptr : &it->second;
    };
    const Value *mode = field("mode");
    const Value *userIds = field("userIds");
    const Value *permissions = field("permissions");
    if (!mode || !mode->isString() || !userIds || !permissions)
        return false;
    const QString name = mode->toString();
    if (name == QLatin1String("all"))
        return userIds->isNull() && permissions->isNull();
    if (name == QLatin1String("users"))
        return permissions->isNull() && textListWithin(userIds, kMaxAnnouncementUsers, [](const QString &id) { return !id.isEmpty(); })
            && !userIds->toArray().empty();
    if (name == QLatin1String("permissions")) {
        const QStringList flags = permissionKeys() + QStringList{QStringLiteral("isManager")};
        return userIds->isNull() && textListWithin(permissions, 8, [&](const QString &flag) { return flags.contains(flag); })
            && !permissions->toArray().empty();
    }
    return false;
}

// The field holds the time of the commit that writes it, which is what a server timestamp
// resolves to.
bool stampedAtCommit(const StoredDocument *doc, const char *key)
{
    const Value *v = fieldOf(doc, key);
    return v && v->isTimestamp() && v->toTimestamp() == doc->updateTime;
}

bool announcementRead(RuleContext &ctx, const Vars &v, const StoredDocument *doc)
{
    const QString c = v[QStringLiteral("c")];
    if (ctx.isManagerOrRoot(c))
        return true;
    return doc && ctx.isMember(c) && listsUidIn(doc, "resolvedRecipientUids", ctx.uid());
}

ListOutcome announcementList(RuleContext &ctx, const Vars &v, const QueryDefinition &)
{
    const QString c = v[QStringLiteral("c")];
    if (ctx.isManagerOrRoot(c))
        return allowIf(true);
    if (!ctx.isMember(c))
        return allowIf(false);
    const QString uid = ctx.uid();
    return ListOutcome{true,
                       ListRestriction{[uid](const StoredDocument &doc) { return listsUidIn(&doc, "resolvedRecipientUids", uid); },
                                       {IndexHint::arrayContains(QStringLiteral("resolvedRecipientUids"), uid)}}};
}

bool announcementCreate(RuleContext &ctx, const Vars &v, const Write &w)
{
    const QString c = v[QStringLiteral("c")];
    if (!ctx.isManagerOrRoot(c))
        return false;
    const StoredDocument *doc = w.after;
    const Value *schema = fieldOf(doc, "schemaVersion");
    const Value *displayName = fieldOf(doc, "sentByDisplayName");
    return onlyKeys(doc, {"id", "title", "body", "status", "sentByUserId", "sentByDisplayName", "createdAt", "targeting", "schemaVersion"})
        && stringField(doc, "id") == v[QStringLiteral("id")] && stringField(doc, "status") == QLatin1String("pending")
        && stringField(doc, "sentByUserId") == ctx.uid() && displayName && displayName->isString()
        && trimmedTextWithin(fieldOf(doc, "title"), kMaxAnnouncementTitleLength)
        && trimmedTextWithin(fieldOf(doc, "body"), kMaxAnnouncementBodyLength) && stampedAtCommit(doc, "createdAt")
        && validAnnouncementTargeting(fieldOf(doc, "targeting")) && schema && schema->isInteger() && schema->toInteger() == 1;
}

bool announcementReadWrite(RuleContext &ctx, const Vars &v, const Write &w)
{
    return ownerOf(ctx, v) && onlyKeys(w.after, {"announcementId", "readAt"})
        && stringField(w.after, "announcementId") == v[QStringLiteral("doc")] && timestampField(w.after, "readAt");
}

bool notificationPreferencesWrite(RuleContext &ctx, const Vars &v, const Write &w)
{
    if (!ownerOf(ctx, v) || v[QStringLiteral("doc")] != QLatin1String("global"))
        return false;
    // A merge leaves what it does not name alone; the owner changes only the flags and the time.
    static const std::set<QString> editable = {QStringLiteral("orders"), QStringLiteral("orderRevisions"), QStringLiteral("productionStages"),
                                               QStringLiteral("orderCompletions"), QStringLiteral("updatedAt")};
    for (const QString &key : changedFields(w.before, w.after)) {
        if (!editable.count(key))
            return false;
    }
    for (const char *key : {"orders", "orderRevisions", "productionStages", "orderCompletions"}) {
        const Value *flag = fieldOf(w.after, key);
        if (flag && !flag->isBoolean())
            return false;
    }
    const Value *updatedAt = fieldOf(w.after, "updatedAt");
    return !updatedAt || updatedAt->isTimestamp();
}

// ---------------------------------------------------------------------------------------------
// The table. The first row whose pattern matches decides; later issues add rows for their own
// collections above the catch-all of a company's tree.
// ---------------------------------------------------------------------------------------------
const std::vector<Rule> &ruleTable()
{
    static const std::vector<Rule> table = {
        // The mapping of an account to its tenant, outside every tenant.
        Rule{
            "global_users/{uid}",
            /*get*/
            [](RuleContext &ctx, const Vars &v, const StoredDocument *) {
                if (ctx.uid() == v[QStringLiteral("uid")])
                    return true;
                const auto record = ctx.get(ResourcePath::collection(QStringLiteral("global_users")).child(v[QStringLiteral("uid")]));
                const QString company = record ? stringField(&*record, "companyId") : QString();
                return !company.isEmpty() && ctx.isManagerOrRoot(company);
            },
            /*list: only a query pinned to a company the caller manages*/
            [](RuleContext &ctx, const Vars &, const QueryDefinition &query) {
                for (const QueryDefinition::Filter &f : query.filters) {
                    if (f.op == QueryDefinition::Operator::Equal && f.field == FieldPath({QStringLiteral("companyId")}) && f.value.isString()
                        && ctx.isManagerOrRoot(f.value.toString())) {
                        return allowIf(true);
                    }
                }
                return allowIf(false);
            },
            /*create*/
            [](RuleContext &ctx, const Vars &v, const Write &w) {
                const QString company = stringField(w.after, "companyId");
                if (company.isEmpty())
                    return false;
                if (ctx.uid() == v[QStringLiteral("uid")]) {
                    // The founder's own record, under the address the account signed up with. An
                    // address the back end has not verified keeps the account at verification:
                    // nobody becomes a firm's root administrator on an address it has not shown
                    // it owns.
                    const Value *email = fieldOf(w.after, "email");
                    if (email && !(email->isString() && email->toString().trimmed().toLower() == ctx.callerEmail().trimmed().toLower()))
                        return false;
                    const Value *verification = fieldOf(w.after, "emailVerificationRequired");
                    const bool heldAtVerification = verification && verification->isBoolean() && verification->toBool();
                    return ctx.createdCompany(company) && (ctx.emailVerified() || heldAtVerification);
                }
                return ctx.isManagerOrRoot(company);
            },
            /*update*/ globalUserUpdate,
            /*delete: only the unverified founder's own record*/
            [](RuleContext &ctx, const Vars &v, const Write &w) {
                const QString company = stringField(w.before, "companyId");
                return ctx.uid() == v[QStringLiteral("uid")] && !company.isEmpty() && unverifiedFounder(ctx, company);
            },
        },
        // A tenant's company document: made once by an account without a tenant, never rewritten
        // from the application.
        Rule{
            "companies/{c}",
            [](RuleContext &ctx, const Vars &v, const StoredDocument *) {
                return ctx.isMember(v[QStringLiteral("c")]) || ctx.createdCompany(v[QStringLiteral("c")]);
            },
            /*list: a member sees its own company only; an account without a tenant may learn that
              there is no company at all, nothing more*/
            [](RuleContext &ctx, const Vars &, const QueryDefinition &) {
                const QString own = ctx.tenant();
                if (!own.isEmpty()) {
                    if (!ctx.isMember(own))
                        return allowIf(false);
                    return ListOutcome{true, ListRestriction{[own](const StoredDocument &doc) { return doc.path.lastSegment() == own; }, {}}};
                }
                return ListOutcome{true, {}}; // decided on the result, see checkList
            },
            /*create: an account without a tenant founds one firm, not a second beside it*/
            [](RuleContext &ctx, const Vars &v, const Write &) { return ctx.hasNoTenant() && !ctx.foundedAnotherCompany(v[QStringLiteral("c")]); },
            /*update*/ nullptr,
            /*delete*/ [](RuleContext &ctx, const Vars &v, const Write &) { return unverifiedFounder(ctx, v[QStringLiteral("c")]); },
        },
        Rule{"companies/{c}/users/{uid}", memberRead, memberList, userCreate, userUpdate, userDelete},
        Rule{"companies/{c}/users/{uid}/active_session/{doc}", sessionRead, sessionList, seatWrite, seatWrite, nullptr},
        Rule{"companies/{c}/users/{uid}/session_events/{doc}", sessionRead, sessionList, sessionEventCreate, nullptr, nullptr},
        Rule{"companies/{c}/users/{uid}/notification_inbox/{doc}", ownerRead, ownerList, nullptr, nullptr, nullptr},
        Rule{"companies/{c}/users/{uid}/notification_tokens/{doc}", ownerRead, ownerList, nullptr, nullptr, ownerWrite},
        Rule{"companies/{c}/users/{uid}/notification_preferences/{doc}", ownerRead, ownerList, notificationPreferencesWrite,
             notificationPreferencesWrite, nullptr},
        Rule{"companies/{c}/users/{uid}/announcement_reads/{doc}", ownerRead, ownerList, announcementReadWrite, announcementReadWrite, nullptr},
        // Anything else under a user belongs to nobody until a feature gives it a rule.
        Rule{"companies/{c}/users/{uid}/{rest=**}", nullptr, nullptr, nullptr, nullptr, nullptr},
        // The firm's shared prices and rates: read by every member, written by managers and the root.
        Rule{"companies/{c}/{product}/root/organization_settings/{doc}", memberRead, memberList, managerWrite, managerWrite,
             [](RuleContext &ctx, const Vars &v, const Write &w) { return managerWrite(ctx, v, w) || unverifiedFounder(ctx, v[QStringLiteral("c")]); }},
        Rule{"companies/{c}/{product}/root/configurator_templates/{id}", memberRead, memberList, configuratorTemplateCreate, nullptr,
             configuratorTemplateDelete},
        Rule{"companies/{c}/{product}/root/offers/{id}", offerRead, offerList, offerCreate, offerUpdate, offerDelete},
        Rule{"companies/{c}/{product}/root/discount_requests/{id}", discountRequestRead, discountRequestList, discountRequestCreate,
             discountRequestUpdate, managerOrRootWrite},
        Rule{"companies/{c}/announcements/{id}", announcementRead, announcementList, announcementCreate, nullptr, nullptr},
        Rule{"companies/{c}/offer_company_profile/{doc}", memberRead, memberList, managerOrRootWrite, managerOrRootWrite, managerOrRootWrite},
        Rule{"companies/{c}/offer_archive_config/{doc}", rootRead, rootList, archiveConfigWrite, archiveConfigWrite,
             archiveConfigWrite},
        Rule{"companies/{c}/offer_archive_secrets/{doc}", nullptr, nullptr, nullptr, nullptr, nullptr},
        Rule{"companies/{c}/{product}/root/offer_archive_sends/{id}", nullptr, nullptr, nullptr, nullptr, nullptr},
        // The numbers renumbered offers took, kept by the back end so no new offer takes one again.
        Rule{"companies/{c}/{product}/root/offer_number_claims/{id}", nullptr, nullptr, nullptr, nullptr, nullptr},
        // Everything else of a tenant: its members, and the founder's first batch.
        Rule{
            "companies/{c}/{rest=**}",
            memberRead,
            memberList,
            [](RuleContext &ctx, const Vars &v, const Write &) { return ctx.isMember(v[QStringLiteral("c")]) || foundingWrite(ctx, v[QStringLiteral("c")]); },
            [](RuleContext &ctx, const Vars &v, const Write &) { return ctx.isMember(v[QStringLiteral("c")]) || foundingWrite(ctx, v[QStringLiteral("c")]); },
            [](RuleContext &ctx, const Vars &v, const Write &) {
                return ctx.isMember(v[QStringLiteral("c")]) || unverifiedFounder(ctx, v[QStringLiteral("c")]);
            },
        },
    };
    return table;
}

// Matches `segments` (a document path; for a query, the collection path plus an empty id that
// stands for any document) against one pattern.
bool matchPattern(const char *pattern, const QStringList &segments, Vars &vars)
{
    const QStringList parts = QString::fromLatin1(pattern).split(QLatin1Char('/'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts[i];
        if (part.startsWith(QLatin1Char('{')) && part.endsWith(QLatin1String("=**}"))) {
            if (i >= segments.size())
                return false;
            vars.insert(part.mid(1, part.size() - 5), segments.mid(i).join(QLatin1Char('/')));
            return true;
        }
        if (i >= segments.size())
            return false;
        if (part.startsWith(QLatin1Char('{'))) {
            vars.insert(part.mid(1, part.size() - 2), segments[i]);
            continue;
        }
        if (segments[i] != part)
            return false;
    }
    return parts.size() == segments.size();
}

const Rule *findRule(const QStringList &segments, Vars &vars)
{
    for (const Rule &rule : ruleTable()) {
        vars.clear();
        if (matchPattern(rule.pattern, segments, vars))
            return &rule;
    }
    return nullptr;
}

[[noreturn]] void deny()
{
    throw FirebaseException(firestore::kPlugin, codes::kPermissionDenied, QStringLiteral("Missing or insufficient permissions."));
}

// Every capped collection that this commit adds documents to holds no more than its cap once the
// commit is applied. Runs after the rules have allowed every write, so a caller that may not
// write there learns nothing about how full the collection is.
void checkCollectionCaps(DocumentEngine::CommitView &view)
{
    std::map<ResourcePath, int> capOf;
    for (const DocumentEngine::PendingWrite &pending : view.writes()) {
        if (pending.before || !pending.after)
            continue;
        for (const CollectionCap &cap : kCollectionCaps) {
            Vars vars;
            if (matchPattern(cap.pattern, pending.path.segments(), vars))
                capOf[pending.path.parent()] = cap.maxDocuments;
        }
    }
    for (const auto &[collection, maxDocuments] : capOf) {
        QueryDefinition all;
        all.collection = collection;
        std::set<ResourcePath> present;
        for (const StoredDocument &doc : view.before().query(QueryMatcher(all), {}))
            present.insert(doc.path);
        for (const DocumentEngine::PendingWrite &pending : view.writes()) {
            if (pending.path.parent() != collection)
                continue;
            if (pending.after)
                present.insert(pending.path);
            else
                present.erase(pending.path);
        }
        if (int(present.size()) > maxDocuments) {
            throw FirebaseException(firestore::kPlugin, codes::kResourceExhausted,
                                    QStringLiteral("The collection %1 holds at most %2 documents.").arg(collection.toString()).arg(maxDocuments));
        }
    }
}

} // namespace

namespace {

bool allowsGet(const std::optional<CallerIdentity> &caller, DocumentEngine::Reader &reader, const ResourcePath &path, const StoredDocument *doc,
               const AccessRules::Settings &settings)
{
    RuleContext ctx(caller, reader, {}, settings.rootAdministratorEmail);
    if (!ctx.signedIn())
        return false;
    Vars vars;
    const Rule *rule = findRule(path.segments(), vars);
    return rule && rule->get && rule->get(ctx, vars, doc);
}

} // namespace

void AccessRules::checkGet(const std::optional<CallerIdentity> &caller, DocumentEngine::Reader &reader, const ResourcePath &path,
                           const std::optional<StoredDocument> &doc, const Settings &settings)
{
    if (!allowsGet(caller, reader, path, doc ? &*doc : nullptr, settings))
        deny();
}

bool AccessRules::mayLearnAbout(const std::optional<CallerIdentity> &caller, DocumentEngine::Reader &reader, const ResourcePath &path,
                                const Settings &settings)
{
    return allowsGet(caller, reader, path, nullptr, settings);
}

ListRestriction AccessRules::checkList(const std::optional<CallerIdentity> &caller, DocumentEngine::Reader &reader, const QueryDefinition &query,
                                         const Settings &settings)
{
    RuleContext ctx(caller, reader, {}, settings.rootAdministratorEmail);
    if (!ctx.signedIn())
        deny();
    QStringList segments = query.collection.segments();
    segments.append(QString());
    Vars vars;
    const Rule *rule = findRule(segments, vars);
    if (!rule || !rule->list)
        deny();
    ListOutcome outcome = rule->list(ctx, vars, query);
    if (!outcome.allowed)
        deny();
    if (query.collection.segments().size() == 1 && query.collection.lastSegment() == QLatin1String("companies") && !outcome.restriction.predicate) {
        // An account without a tenant may only learn that no company exists yet.
        QueryDefinition any;
        any.collection = query.collection;
        any.limit = 1;
        if (!reader.query(QueryMatcher(any), {}).empty())
            deny();
    }
    return outcome.restriction;
}

void AccessRules::checkCommit(const std::optional<CallerIdentity> &caller, DocumentEngine::CommitView &view, const Settings &settings)
{
    RuleContext ctx(caller, view.before(), [&view](const ResourcePath &path) { return view.after(path); }, settings.rootAdministratorEmail);
    if (!ctx.signedIn())
        deny();
    int companiesCreated = 0;
    for (const DocumentEngine::PendingWrite &pending : view.writes()) {
        Vars vars;
        const Rule *rule = findRule(pending.path.segments(), vars);
        if (!rule)
            deny();
        const Write write{pending.before ? &*pending.before : nullptr, pending.after ? &*pending.after : nullptr};
        const WriteRule &check = !write.before ? (write.after ? rule->create : rule->remove) : (write.after ? rule->update : rule->remove);
        if (!check || !check(ctx, vars, write))
            deny();
        if (!write.before && write.after && pending.path.segments().size() == 2 && pending.path.segments().first() == QLatin1String("companies"))
            ++companiesCreated;
    }
    // One firm per founder, also within one batch.
    if (companiesCreated > 1)
        deny();
    checkCollectionCaps(view);
}

} // namespace cloud
