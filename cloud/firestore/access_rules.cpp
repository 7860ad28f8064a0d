#include "cloud/firestore/access_rules.h"

#include "cloud/firebase_exception.h"
#include "cloud/firestore/firestore_constants.h"
#include "cloud/firestore/rule_context.h"

#include <QMap>

#include <set>

namespace cloud {

namespace {

using Vars = QMap<QString, QString>;

// A refusal, or a permission with an optional narrowing of the result.
struct ListOutcome {
    bool allowed = false;
    DocumentPredicate restriction;
};

struct Write {
    const StoredDocument *before = nullptr; // null when the document does not exist yet
    const StoredDocument *after = nullptr;  // null when the write deletes it
};

using ReadRule = std::function<bool(RuleContext &, const Vars &)>;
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

bool ownSessionWrite(RuleContext &ctx, const Vars &v, const Write &)
{
    return (ctx.isMember(v[QStringLiteral("c")]) && ctx.uid() == v[QStringLiteral("uid")]) || ctx.isManagerOrRoot(v[QStringLiteral("c")]);
}

// A seat and its history name the computer and public address the user works from: only the
// user and the tenant's managers see them.
bool ownSessionRead(RuleContext &ctx, const Vars &v)
{
    return ownSessionWrite(ctx, v, Write{});
}

ListOutcome ownSessionList(RuleContext &ctx, const Vars &v, const QueryDefinition &)
{
    return allowIf(ownSessionRead(ctx, v));
}

bool memberRead(RuleContext &ctx, const Vars &v)
{
    return ctx.isMember(v[QStringLiteral("c")]);
}

ListOutcome memberList(RuleContext &ctx, const Vars &v, const QueryDefinition &)
{
    return allowIf(ctx.isMember(v[QStringLiteral("c")]));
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
            [](RuleContext &ctx, const Vars &v) {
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
                    // The founder's own record. An address the back end has not verified keeps
                    // the account at verification: nobody becomes a firm's root administrator on
                    // an address it has not shown it owns.
                    const Value *verification = fieldOf(w.after, "emailVerificationRequired");
                    const bool heldAtVerification = verification && verification->isBoolean() && verification->toBool();
                    return ctx.createdCompany(company) && (ctx.emailVerified() || heldAtVerification);
                }
                return ctx.isManagerOrRoot(company);
            },
            /*update*/
            [](RuleContext &ctx, const Vars &v, const Write &w) {
                if (ctx.uid() == v[QStringLiteral("uid")])
                    return unchanged(w, {"companyId", "isActive", "emailVerificationRequired"});
                const QString company = stringField(w.before, "companyId");
                return !company.isEmpty() && ctx.isManagerOrRoot(company) && stringField(w.after, "companyId") == company;
            },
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
            [](RuleContext &ctx, const Vars &v) { return ctx.isMember(v[QStringLiteral("c")]) || ctx.createdCompany(v[QStringLiteral("c")]); },
            /*list: a member sees its own company only; an account without a tenant may learn that
              there is no company at all, nothing more*/
            [](RuleContext &ctx, const Vars &, const QueryDefinition &) {
                const QString own = ctx.tenant();
                if (!own.isEmpty()) {
                    if (!ctx.isMember(own))
                        return allowIf(false);
                    return ListOutcome{true, [own](const StoredDocument &doc) { return doc.path.lastSegment() == own; }};
                }
                return ListOutcome{true, nullptr}; // decided on the result, see checkList
            },
            /*create*/ [](RuleContext &ctx, const Vars &, const Write &) { return ctx.hasNoTenant(); },
            /*update*/ nullptr,
            /*delete*/ [](RuleContext &ctx, const Vars &v, const Write &) { return unverifiedFounder(ctx, v[QStringLiteral("c")]); },
        },
        // A tenant's user records: the user edits only its name, photo and the password-change flag.
        Rule{
            "companies/{c}/users/{uid}",
            memberRead,
            memberList,
            [](RuleContext &ctx, const Vars &v, const Write &) {
                const QString c = v[QStringLiteral("c")];
                return ctx.isManagerOrRoot(c) || (foundingWrite(ctx, c) && ctx.uid() == v[QStringLiteral("uid")]);
            },
            [](RuleContext &ctx, const Vars &v, const Write &w) {
                const QString c = v[QStringLiteral("c")];
                if (ctx.isManagerOrRoot(c) || (foundingWrite(ctx, c) && ctx.uid() == v[QStringLiteral("uid")]))
                    return true;
                if (!ctx.isMember(c))
                    return false;
                const std::set<QString> changed = changedFields(w.before, w.after);
                if (changed.empty())
                    return true;
                if (ctx.uid() != v[QStringLiteral("uid")])
                    return false;
                static const std::set<QString> kSelfEditable = {QStringLiteral("name"), QStringLiteral("profilePhotoUrl"),
                                                                QStringLiteral("profilePhotoBase64"), QStringLiteral("mustChangePassword")};
                for (const QString &key : changed) {
                    if (!kSelfEditable.count(key))
                        return false;
                }
                if (changed.count(QStringLiteral("mustChangePassword"))) {
                    const Value *flag = fieldOf(w.after, "mustChangePassword");
                    return flag && flag->isBoolean() && !flag->toBool();
                }
                return true;
            },
            [](RuleContext &ctx, const Vars &v, const Write &) {
                const QString c = v[QStringLiteral("c")];
                return ctx.isManagerOrRoot(c) || (unverifiedFounder(ctx, c) && ctx.uid() == v[QStringLiteral("uid")]);
            },
        },
        // A user's seat and its history: the user itself, or a manager or root of the tenant.
        Rule{"companies/{c}/users/{uid}/active_session/{doc}", ownSessionRead, ownSessionList, ownSessionWrite, ownSessionWrite, ownSessionWrite},
        Rule{"companies/{c}/users/{uid}/session_events/{doc}", ownSessionRead, ownSessionList, ownSessionWrite, ownSessionWrite, ownSessionWrite},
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

} // namespace

void AccessRules::checkGet(const std::optional<CallerIdentity> &caller, DocumentEngine::Reader &reader, const ResourcePath &path,
                           const std::optional<StoredDocument> &)
{
    RuleContext ctx(caller, reader);
    if (!ctx.signedIn())
        deny();
    Vars vars;
    const Rule *rule = findRule(path.segments(), vars);
    if (!rule || !rule->get || !rule->get(ctx, vars))
        deny();
}

DocumentPredicate AccessRules::checkList(const std::optional<CallerIdentity> &caller, DocumentEngine::Reader &reader, const QueryDefinition &query)
{
    RuleContext ctx(caller, reader);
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
    if (query.collection.segments().size() == 1 && query.collection.lastSegment() == QLatin1String("companies") && !outcome.restriction) {
        // An account without a tenant may only learn that no company exists yet.
        QueryDefinition any;
        any.collection = query.collection;
        any.limit = 1;
        if (!reader.query(QueryMatcher(any), nullptr).empty())
            deny();
    }
    return outcome.restriction;
}

void AccessRules::checkCommit(const std::optional<CallerIdentity> &caller, DocumentEngine::CommitView &view)
{
    RuleContext ctx(caller, view.before(), [&view](const ResourcePath &path) { return view.after(path); });
    if (!ctx.signedIn())
        deny();
    for (const DocumentEngine::PendingWrite &pending : view.writes()) {
        Vars vars;
        const Rule *rule = findRule(pending.path.segments(), vars);
        if (!rule)
            deny();
        const Write write{pending.before ? &*pending.before : nullptr, pending.after ? &*pending.after : nullptr};
        const WriteRule &check = !write.before ? (write.after ? rule->create : rule->remove) : (write.after ? rule->update : rule->remove);
        if (!check || !check(ctx, vars, write))
            deny();
    }
}

} // namespace cloud
