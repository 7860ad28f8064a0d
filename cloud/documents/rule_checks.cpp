/*
 * Building blocks for access rules: reading a field of a stored document, comparing a document
 * before and after a write, and asking the RuleContext about the caller. The field readers accept
 * a null document and treat it like a missing field, so most checks can be called without testing
 * for existence first. The read, list and write checks at the end share the same caller tests,
 * with the list forms wrapping the answer in allowIf.
 */
#include "cloud/documents/rule_checks.h"

#include <algorithm>

namespace cloud {

const Value *RuleChecks::fieldOf(const StoredDocument *doc, const char *key)
{
    return fieldOf(doc, QString::fromUtf8(key));
}

// The pointer leads into the document's own fields, so it is good only while that document lives
// and is not changed.
const Value *RuleChecks::fieldOf(const StoredDocument *doc, const QString &key)
{
    if (!doc)
        return nullptr;
    const auto it = doc->fields.find(key);
    return it == doc->fields.end() ? nullptr : &it->second;
}

// A missing document, a missing field, a value of another type and an empty string all give the
// same empty result.
QString RuleChecks::stringField(const StoredDocument *doc, const char *key)
{
    const Value *v = fieldOf(doc, key);
    return v && v->isString() ? v->toString() : QString();
}

bool RuleChecks::flagOf(const StoredDocument *doc, const QString &key)
{
    const Value *v = fieldOf(doc, key);
    // Only a boolean true counts; a number 1 or the string "true" does not.
    return v && v->isBoolean() && v->toBool();
}

bool RuleChecks::timestampField(const StoredDocument *doc, const char *key)
{
    const Value *v = fieldOf(doc, key);
    return v && v->isTimestamp();
}

bool RuleChecks::listsUidIn(const StoredDocument *doc, const char *key, const QString &uid)
{
    const Value *ids = fieldOf(doc, key);
    if (!ids || !ids->isArray())
        return false;
    const ArrayValue &array = ids->toArray();
    // Elements that are not strings are passed over rather than failing the check.
    return std::any_of(array.begin(), array.end(), [&](const Value &id) { return id.isString() && id.toString() == uid; });
}

// The keys are the most a document may hold, not what it must hold. With the keys a and b, a
// document holding only a passes, one holding a and c fails, and one without fields passes.
bool RuleChecks::onlyKeys(const StoredDocument *doc, std::initializer_list<const char *> keys)
{
    if (!doc)
        return false;
    for (const auto &entry : doc->fields) {
        if (std::none_of(keys.begin(), keys.end(), [&](const char *key) { return entry.first == QString::fromUtf8(key); }))
            return false;
    }
    return true;
}

// A null side counts as having no fields, so a create or a delete changes every field of the
// document. From {a: 1, b: 2} to {a: 1, b: 3, c: 4} the result is b and c.
std::set<QString> RuleChecks::changedFields(const StoredDocument *before, const StoredDocument *after)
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
    // The first loop found removed and altered fields, so only added ones remain.
    for (const auto &entry : b) {
        if (!a.count(entry.first))
            changed.insert(entry.first);
    }
    return changed;
}

// A key absent on both sides counts as unchanged, but one set by a create or lost in a delete does
// not.
bool RuleChecks::unchanged(const Write &w, std::initializer_list<const char *> keys)
{
    const std::set<QString> changed = changedFields(w.before, w.after);
    for (const char *key : keys) {
        if (changed.count(QString::fromUtf8(key)))
            return false;
    }
    return true;
}

// An empty set passes without asking the predicate.
bool RuleChecks::subsetOf(const std::set<QString> &changed, const std::function<bool(const QString &)> &allowed)
{
    for (const QString &key : changed) {
        if (!allowed(key))
            return false;
    }
    return true;
}

bool RuleChecks::foundingWrite(RuleContext &ctx, const QString &company)
{
    return ctx.hasNoTenant() && ctx.createdCompany(company);
}

// False for a caller with a verified email, even the one who created the company, and the company
// document is then not loaded.
bool RuleChecks::unverifiedFounder(RuleContext &ctx, const QString &company)
{
    if (ctx.emailVerified())
        return false;
    const auto doc = ctx.companyDocument(company);
    return doc && doc->createdBy == ctx.uid();
}

bool RuleChecks::callerFlag(RuleContext &ctx, const QString &company, const char *key)
{
    const auto record = ctx.userRecord(company, ctx.uid());
    // A caller without a user record has no flags. The pointer into the local record is used only
    // within this call.
    return flagOf(record ? &*record : nullptr, QString::fromUtf8(key));
}

bool RuleChecks::memberRead(RuleContext &ctx, const Vars &v, const StoredDocument *)
{
    return ctx.isMember(v[QStringLiteral("c")]);
}

// The query is not looked at: the answer is the same for every filter and order.
RuleChecks::ListOutcome RuleChecks::memberList(RuleContext &ctx, const Vars &v, const QueryDefinition &)
{
    return allowIf(ctx.isMember(v[QStringLiteral("c")]));
}

bool RuleChecks::managerOrRootWrite(RuleContext &ctx, const Vars &v, const Write &)
{
    return ctx.isManagerOrRoot(v[QStringLiteral("c")]);
}

bool RuleChecks::rootRead(RuleContext &ctx, const Vars &v, const StoredDocument *)
{
    return ctx.isRoot(v[QStringLiteral("c")]);
}

RuleChecks::ListOutcome RuleChecks::rootList(RuleContext &ctx, const Vars &v, const QueryDefinition &)
{
    return allowIf(ctx.isRoot(v[QStringLiteral("c")]));
}

// The uid from the path must be the caller's, and the caller must also be a member, so a matching
// uid alone does not open the document.
bool RuleChecks::ownerOf(RuleContext &ctx, const Vars &v)
{
    return ctx.isMember(v[QStringLiteral("c")]) && ctx.uid() == v[QStringLiteral("uid")];
}

bool RuleChecks::ownerRead(RuleContext &ctx, const Vars &v, const StoredDocument *)
{
    return ownerOf(ctx, v);
}

RuleChecks::ListOutcome RuleChecks::ownerList(RuleContext &ctx, const Vars &v, const QueryDefinition &)
{
    return allowIf(ownerOf(ctx, v));
}

bool RuleChecks::ownerWrite(RuleContext &ctx, const Vars &v, const Write &)
{
    return ownerOf(ctx, v);
}

} // namespace cloud
