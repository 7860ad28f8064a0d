#include "features/auth/backend/account_access_rules.h"
#include "features/auth/backend/account_field_schemas.h"

#include "cloud/back_end_exception.h"
#include "cloud/documents/rule_terms.h"
#include "cloud/documents/rule_context.h"
#include "core/localization/label_translation_table.h"
#include "features/auth/domain/app_user.h"

#include <QUrl>

#include <algorithm>
#include <set>

namespace features::auth {

const QStringList &AccountAccessRules::permissionKeys()
{
    static const QStringList keys = {QStringLiteral("viewAllRecords"), QStringLiteral("viewFinancialRecords"), QStringLiteral("createQuotes"),
                                     QStringLiteral("createOrders"),   QStringLiteral("approveOrders"),        QStringLiteral("enterProductionStages"),
                                     QStringLiteral("enterAssemblyAndDelivery")};
    return keys;
}

namespace {

using namespace cloud::rule_terms;

// ---------------------------------------------------------------------------------------------
// User records. The rules mirror what user administration lets a person do: everyone edits its
// own name and photo; managers edit other users but not the root, and a manager's flags only
// when they are the root; flags, e-mail and root status never change through one's own record.
// The interface language is the user's own: nobody else sets it, not even on a new record.
// ---------------------------------------------------------------------------------------------

const QStringList &permissionKeys()
{
    return AccountAccessRules::permissionKeys();
}

bool isLanguageKey(const QString &key)
{
    return key == QLatin1String(AppUser::kLanguageCodeKey);
}

bool isFlagKey(const QString &key)
{
    return key == QLatin1String("isRoot") || key == QLatin1String("isManager") || key == QLatin1String("mustChangePassword") || permissionKeys().contains(key);
}

// What the application reads from a user field: a missing flag is false and a missing photo is
// none, so writing the default into an older record changes nothing (the full-map write-backs of
// the user list do exactly that).
Value userFieldMeaning(const StoredDocument *doc, const QString &key)
{
    const Value *v = doc ? Checks::fieldOf(doc, key) : nullptr;
    if (v)
        return *v;
    if (isFlagKey(key))
        return Value(false);
    return Value();
}

std::set<QString> changedUserFields(const StoredDocument *before, const StoredDocument *after)
{
    std::set<QString> changed;
    for (const QString &key : Checks::changedFields(before, after)) {
        // The record's id is its path; a write-back that puts the path's id into a stale "id"
        // field changes nothing the application reads.
        if (key == QLatin1String("id") && after && Checks::stringField(after, "id") == after->path.lastSegment() && Checks::fieldOf(after, "id")->isString())
            continue;
        if (!(userFieldMeaning(before, key) == userFieldMeaning(after, key)))
            changed.insert(key);
    }
    return changed;
}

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
    const Value *v = Checks::fieldOf(doc, key);
    if (!v)
        return !(key == QLatin1String("name") || key == QLatin1String("email") || key == QLatin1String("id"));
    if (key == QLatin1String("name"))
        return v->isString() && !v->toString().trimmed().isEmpty() && v->toString().size() <= AccountAccessRules::kMaxUserNameLength;
    if (key == QLatin1String("email"))
        return v->isString() && v->toString().size() <= AccountAccessRules::kMaxUserEmailLength;
    if (key == QLatin1String("id"))
        return v->isString() && v->toString() == doc->path.lastSegment();
    if (key == QLatin1String("profilePhotoUrl"))
        return v->isNull() || (v->isString() && v->toString().size() <= AccountAccessRules::kMaxPhotoUrlLength && isWebAddress(v->toString()));
    if (key == QLatin1String("profilePhotoBase64"))
        return v->isNull() || (v->isString() && v->toString().size() <= AccountAccessRules::kMaxPhotoBase64Length && isJpegBase64(v->toString()));
    if (isFlagKey(key))
        return v->isBoolean();
    // The back end words the user's notifications in it: only a language the texts exist in.
    if (isLanguageKey(key))
        return v->isString() && core::LabelTranslationTable::instance().language(v->toString()) != nullptr;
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
    if (!Checks::flagOf(w.before, QStringLiteral("isManager")) || !Checks::flagOf(w.after, QStringLiteral("isManager")))
        return false;
    return Checks::subsetOf(changed, [&](const QString &key) { return permissionKeys().contains(key) && Checks::flagOf(w.after, key); });
}

// The holder of the verified root-administrator address marks its own record as the root with
// every right (the root migration of the user list).
bool rootAddressPromotion(RuleContext &ctx, const Write &w, const std::set<QString> &changed)
{
    if (!ctx.hasRootAddress())
        return false;
    return Checks::subsetOf(changed, [&](const QString &key) {
        return (key == QLatin1String("isRoot") || key == QLatin1String("isManager") || permissionKeys().contains(key)) && Checks::flagOf(w.after, key);
    });
}

// The password-change flag goes from set to clear only once the account has a password newer
// than the record that asked for it (nobody sets the flag on an existing record).
bool clearsPasswordFlagAfterChange(RuleContext &ctx, const Write &w)
{
    if (!Checks::flagOf(w.before, QStringLiteral("mustChangePassword")) || Checks::flagOf(w.after, QStringLiteral("mustChangePassword")))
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
        if (after && Checks::flagOf(&*after, QStringLiteral("isManager")))
            return true;
    }
    return false;
}

bool userCreate(RuleContext &ctx, const Vars &v, const Write &w)
{
    const QString c = v[QStringLiteral("c")];
    // The founder's own first record is the tenant's root.
    if (Checks::foundingWrite(ctx, c) && ctx.uid() == v[QStringLiteral("uid")])
        return validNewUser(w.after);
    // A record under the root-administrator address makes its verified holder root, so only the
    // root hands that address out.
    if (ctx.isRootRecord(w.after) && !ctx.isRoot(c))
        return false;
    return ctx.isManagerOrRoot(c) && !Checks::flagOf(w.after, QStringLiteral("isRoot"))
        && !Checks::fieldOf(w.after, AppUser::kLanguageCodeKey) && validNewUser(w.after);
}

bool userUpdate(RuleContext &ctx, const Vars &v, const Write &w)
{
    const QString c = v[QStringLiteral("c")];
    const QString target = v[QStringLiteral("uid")];
    const bool self = ctx.uid() == target;
    if (Checks::foundingWrite(ctx, c) && self)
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
                                                        QStringLiteral("profilePhotoBase64"), QStringLiteral("mustChangePassword"),
                                                        QString::fromLatin1(AppUser::kLanguageCodeKey)};
        if (!Checks::subsetOf(changed, [](const QString &key) { return kSelfEditable.count(key) > 0; }))
            return false;
        return !changed.count(QStringLiteral("mustChangePassword")) || clearsPasswordFlagAfterChange(ctx, w);
    }
    // Someone else's record: a manager or the root, never on the root's record.
    if (!ctx.isManagerOrRoot(c) || ctx.isRootRecord(w.before))
        return false;
    for (const char *fixed : {"id", "email", "isRoot", "mustChangePassword", AppUser::kLanguageCodeKey}) {
        if (changed.count(QString::fromLatin1(fixed)))
            return false;
    }
    const bool flagsChange = changed.count(QStringLiteral("isManager")) > 0
        || std::any_of(permissionKeys().begin(), permissionKeys().end(), [&](const QString &key) { return changed.count(key) > 0; });
    if (!flagsChange)
        return true;
    // Only the root changes a manager's rights, and never takes the last manager away.
    if (Checks::flagOf(w.before, QStringLiteral("isManager")) && !ctx.isRoot(c))
        return false;
    return Checks::flagOf(w.after, QStringLiteral("isManager")) || !Checks::flagOf(w.before, QStringLiteral("isManager")) || keepsAManager(ctx, c);
}

bool userDelete(RuleContext &ctx, const Vars &v, const Write &w)
{
    const QString c = v[QStringLiteral("c")];
    if (Checks::unverifiedFounder(ctx, c) && ctx.uid() == v[QStringLiteral("uid")])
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

bool sessionRead(RuleContext &ctx, const Vars &v, const StoredDocument * = nullptr)
{
    return Checks::ownerOf(ctx, v) || canRevokeSession(ctx, v[QStringLiteral("c")], v[QStringLiteral("uid")]);
}

ListOutcome sessionList(RuleContext &ctx, const Vars &v, const QueryDefinition &)
{
    return Checks::allowIf(sessionRead(ctx, v));
}

bool revokedMarker(const StoredDocument *doc)
{
    return Checks::stringField(doc, "deviceId") == QLatin1String("__revoked__") && Checks::stringField(doc, "sessionId") == QLatin1String("__revoked__");
}

// The holder claims, refreshes and releases its seat; an administrator only revokes it.
bool seatWrite(RuleContext &ctx, const Vars &v, const Write &w)
{
    if (Checks::ownerOf(ctx, v))
        return true;
    return w.after && revokedMarker(w.after) && canRevokeSession(ctx, v[QStringLiteral("c")], v[QStringLiteral("uid")]);
}

// The history is append-only: the user's own events, and an administrator's revocation entry.
bool sessionEventCreate(RuleContext &ctx, const Vars &v, const Write &w)
{
    if (Checks::ownerOf(ctx, v))
        return true;
    return Checks::stringField(w.after, "type") == QLatin1String("admin_revoked") && Checks::stringField(w.after, "initiatedByUserId") == ctx.uid()
        && canRevokeSession(ctx, v[QStringLiteral("c")], v[QStringLiteral("uid")]);
}

// Inbox, push tokens, notification preferences and read receipts: the owner's alone.
bool globalUserUpdate(RuleContext &ctx, const Vars &v, const Write &w)
{
    const QString target = v[QStringLiteral("uid")];
    if (ctx.uid() == target)
        return Checks::unchanged(w, {"companyId", "isActive", "emailVerificationRequired", "email"});
    const QString company = Checks::stringField(w.before, "companyId");
    if (company.isEmpty() || !ctx.isManagerOrRoot(company) || Checks::stringField(w.after, "companyId") != company)
        return false;
    // Switching an account off or on follows the rule of revoking its session.
    return Checks::unchanged(w, {"isActive"}) || canRevokeSession(ctx, company, target);
}

// The founder's first batch lays out the firm's product root; the firm's members keep it.
bool productRootWrite(RuleContext &ctx, const Vars &v, const Write &)
{
    return ctx.isMember(v[QStringLiteral("c")]) || Checks::foundingWrite(ctx, v[QStringLiteral("c")]);
}

bool productRootDelete(RuleContext &ctx, const Vars &v, const Write &)
{
    return ctx.isMember(v[QStringLiteral("c")]) || Checks::unverifiedFounder(ctx, v[QStringLiteral("c")]);
}

} // namespace

void AccountAccessRules::registerIn(cloud::BackEndRegistry &registry)
{
    cloud::AccessRuleSet &rules = registry.rules();
    for (Rule rule : std::initializer_list<Rule>{
             // The mapping of an account to its tenant, outside every tenant.
             Rule{
                 "global_users/{uid}",
                 /*get*/
                 [](RuleContext &ctx, const Vars &v, const StoredDocument *) {
                     if (ctx.uid() == v[QStringLiteral("uid")])
                         return true;
                     const auto record = ctx.get(ResourcePath::collection(QStringLiteral("global_users")).child(v[QStringLiteral("uid")]));
                     const QString company = record ? Checks::stringField(&*record, "companyId") : QString();
                     return !company.isEmpty() && ctx.isManagerOrRoot(company);
                 },
                 /*list: only a query pinned to a company the caller manages*/
                 [](RuleContext &ctx, const Vars &, const QueryDefinition &query) {
                     for (const QueryDefinition::Filter &f : query.filters) {
                         if (f.op == QueryDefinition::Operator::Equal && f.field == FieldPath({QStringLiteral("companyId")}) && f.value.isString()
                             && ctx.isManagerOrRoot(f.value.toString())) {
                             return Checks::allowIf(true);
                         }
                     }
                     return Checks::allowIf(false);
                 },
                 /*create*/
                 [](RuleContext &ctx, const Vars &v, const Write &w) {
                     const QString company = Checks::stringField(w.after, "companyId");
                     if (company.isEmpty())
                         return false;
                     if (ctx.uid() == v[QStringLiteral("uid")]) {
                         // The founder's own record, under the address the account signed up with. An
                         // address the back end has not verified keeps the account at verification:
                         // nobody becomes a firm's root administrator on an address it has not shown
                         // it owns.
                         const Value *email = Checks::fieldOf(w.after, "email");
                         if (email && !(email->isString() && email->toString().trimmed().toLower() == ctx.callerEmail().trimmed().toLower()))
                             return false;
                         const Value *verification = Checks::fieldOf(w.after, "emailVerificationRequired");
                         const bool heldAtVerification = verification && verification->isBoolean() && verification->toBool();
                         return ctx.createdCompany(company) && (ctx.emailVerified() || heldAtVerification);
                     }
                     return ctx.isManagerOrRoot(company);
                 },
                 /*update*/ globalUserUpdate,
                 /*delete: only the unverified founder's own record*/
                 [](RuleContext &ctx, const Vars &v, const Write &w) {
                     const QString company = Checks::stringField(w.before, "companyId");
                     return ctx.uid() == v[QStringLiteral("uid")] && !company.isEmpty() && Checks::unverifiedFounder(ctx, company);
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
                             return Checks::allowIf(false);
                         return ListOutcome{true, ListRestriction{[own](const StoredDocument &doc) { return doc.path.lastSegment() == own; }, {}}};
                     }
                     // An account without a tenant may only learn that no company exists yet.
                     QueryDefinition any;
                     any.collection = ResourcePath::collection(QStringLiteral("companies"));
                     any.limit = 1;
                     return Checks::allowIf(ctx.reader().query(cloud::QueryMatcher(any), {}).empty());
                 },
                 /*create: an account without a tenant founds one firm, not a second beside it*/
                 [](RuleContext &ctx, const Vars &v, const Write &) {
                     return ctx.hasNoTenant() && !ctx.foundedAnotherCompany(v[QStringLiteral("c")]);
                 },
                 /*update*/ nullptr,
                 /*delete*/ [](RuleContext &ctx, const Vars &v, const Write &) { return Checks::unverifiedFounder(ctx, v[QStringLiteral("c")]); },
             },
             Rule{"companies/{c}/{product}/root", Checks::memberRead, Checks::memberList, productRootWrite, productRootWrite, productRootDelete},
             Rule{"companies/{c}/users/{uid}", Checks::memberRead, Checks::memberList, userCreate, userUpdate, userDelete},
             Rule{"companies/{c}/users/{uid}/active_session/{doc}", sessionRead, sessionList, seatWrite, seatWrite, nullptr},
             Rule{"companies/{c}/users/{uid}/session_events/{doc}", sessionRead, sessionList, sessionEventCreate, nullptr, nullptr},
             // Anything else under a user belongs to nobody until a feature gives it a rule; this
             // also keeps a user's subtree out of the product tree's rules ("{product}" = "users").
             Rule{"companies/{c}/users/{uid}/{rest=**}", nullptr, nullptr, nullptr, nullptr, nullptr},
         }) {
        rules.add(std::move(rule));
    }
    AccountFieldSchemas::registerIn(rules);
    // An administrator's revocation of a seat ends the user's sign-ins too, so a client that
    // ignores the revoked marker is cut off all the same.
    rules.addSignInEnder([](const cloud::DocumentEngine::PendingWrite &write) {
        cloud::AccessRuleSet::Vars vars;
        if (!write.after || !cloud::AccessRuleSet::matches(QStringLiteral("companies/{c}/users/{uid}/active_session/{doc}"), write.path.segments(), vars))
            return QString();
        return revokedMarker(&*write.after) ? vars[QStringLiteral("uid")] : QString();
    });
    // A company's managers.
    registry.addIndexHint({QStringLiteral("users"), {QStringLiteral("isManager")}, {}});
    // Accounts of one company (the deletion function and the managers' list).
    registry.addIndexHint({QStringLiteral("global_users"), {QStringLiteral("companyId"), QStringLiteral("tenant_company_id")}, {}});
    // A user's one "current" session, read by id only.
    registry.addIndexHint({QStringLiteral("active_session"), {}, {}});
}

} // namespace features::auth
