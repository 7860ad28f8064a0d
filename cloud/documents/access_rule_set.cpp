/*
 * Keeps the access rules and picks the one that governs a path. A pattern is split into segments
 * once, when it is registered, and a lookup matches every stored split against the path and keeps
 * the most specific match. A field schema hangs on a rule that is already registered, so the rule
 * must be added first. Caps are kept in a list of their own, apart from the rules.
 */
#include "cloud/documents/access_rule_set.h"

#include "cloud/back_end_exception.h"
#include "cloud/documents/document_constants.h"

namespace cloud {

namespace {

bool isRest(const QString &part)
{
    return part.startsWith(QLatin1Char('{')) && part.endsWith(QLatin1String("=**}"));
}

bool isVariable(const QString &part)
{
    return part.startsWith(QLatin1Char('{')) && part.endsWith(QLatin1Char('}'));
}

// 0 for a fixed name, 1 for a variable, 2 for "**": lower is more specific.
int looseness(const QString &part)
{
    // A rest segment also passes isVariable(), so it has to be tested first.
    return isRest(part) ? 2 : isVariable(part) ? 1 : 0;
}

// -1 when `a` is more specific than `b`, 1 when less, 0 when they are alike in
// every segment.
int compareSpecificity(const QStringList &a, const QStringList &b)
{
    // The leftmost segment that differs in looseness decides: a/{x} against {y}/b compares 0 with
    // 1, so a/{x} wins although its second segment is the looser one.
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i) {
        const int la = looseness(a[i]);
        const int lb = looseness(b[i]);
        if (la != lb)
            return la < lb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() > b.size() ? -1 : 1);
}

// A pattern's segments against a path's; the variables bound on the way go to `vars`.
bool matchParts(const QStringList &parts, const QStringList &segments, AccessRuleSet::Vars &vars)
{
    // Most patterns differ from the path in length or in a fixed name: they fail before anything
    // is bound.
    if (parts.isEmpty() || (!isRest(parts.constLast()) && parts.size() != segments.size()))
        return false;
    for (qsizetype i = 0; i < parts.size() && i < segments.size(); ++i) {
        if (!isVariable(parts[i]) && segments[i] != parts[i])
            return false;
    }
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts[i];
        if (isRest(part)) {
            // The rest must take at least one segment: a/{r=**} matches a/b and a/b/c, but not a.
            if (i >= segments.size())
                return false;
            // Cuts the opening brace and the closing "=**}", five characters in all: {path=**} has
            // nine, so mid(1, 4) leaves "path".
            vars.insert(part.mid(1, part.size() - 5), segments.mid(i).join(QLatin1Char('/')));
            return true;
        }
        // Reached when a pattern ending in a rest is longer than the path, as a/b/{r=**} against
        // a.
        if (i >= segments.size())
            return false;
        if (isVariable(part))
            vars.insert(part.mid(1, part.size() - 2), segments[i]);
    }
    return parts.size() == segments.size();
}

[[noreturn]] void badPattern(const QString &pattern, const char *why)
{
    throw BackEndException(
        documents::kPlugin, codes::kInvalidArgument, QStringLiteral("The access rule pattern %1 %2.").arg(pattern, QString::fromLatin1(why)));
}

} // namespace

// Checks every segment before touching the list, so a bad pattern throws and leaves the set
// unchanged.
void AccessRuleSet::add(Rule rule)
{
    const QStringList parts = rule.pattern.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (parts[i].isEmpty())
            badPattern(rule.pattern, "has an empty segment");
        if (isRest(parts[i]) && i + 1 != parts.size())
            badPattern(rule.pattern, "has \"**\" before its last segment");
    }
    for (Entry &entry : rules_) {
        if (entry.rule.pattern == rule.pattern) {
            // Only the rule is replaced: the entry keeps its place in the list, its split pattern
            // and any field schema already attached.
            entry.rule = std::move(rule);
            return;
        }
    }
    rules_.push_back(Entry{std::move(rule), parts, nullptr});
}

void AccessRuleSet::setFieldSchema(const QString &pattern, FieldSchema schema)
{
    for (Entry &entry : rules_) {
        if (entry.rule.pattern == pattern) {
            entry.fields = std::make_shared<const FieldSchema>(std::move(schema));
            return;
        }
    }
    badPattern(pattern, "names no registered rule");
}

const FieldSchema *AccessRuleSet::fieldSchemaOf(const Rule &rule) const
{
    for (const Entry &entry : rules_) {
        // Compares addresses, not patterns: a copy of a rule gives null, just as a rule without a
        // schema does.
        if (&entry.rule == &rule)
            return entry.fields.get();
    }
    return nullptr;
}

QStringList AccessRuleSet::writableWithoutSchema() const
{
    QStringList patterns;
    for (const Entry &entry : rules_) {
        if ((entry.rule.create || entry.rule.update) && !entry.fields)
            patterns << entry.rule.pattern;
    }
    return patterns;
}

void AccessRuleSet::addCollectionCap(QString pattern, int maxDocuments)
{
    // One cap per pattern: a second call for the same text overwrites the limit.
    for (CollectionCap &cap : caps_) {
        if (cap.pattern == pattern) {
            cap.maxDocuments = maxDocuments;
            return;
        }
    }
    caps_.push_back(CollectionCap{std::move(pattern), maxDocuments});
}

void AccessRuleSet::addSignInEnder(SignInEnder ender)
{
    signInEnders_.push_back(std::move(ender));
}

void AccessRuleSet::setMemberModel(std::shared_ptr<const MemberModel> members)
{
    members_ = std::move(members);
}

void AccessRuleSet::requireMemberModel() const
{
    // A set without rules passes even when no member model was given.
    if (!rules_.empty() && !members_)
        throw BackEndException(documents::kPlugin, codes::kFailedPrecondition,
                               QStringLiteral("The access rules are registered without a member model: the back end cannot tell who belongs to a firm."));
}

bool AccessRuleSet::matches(const QString &pattern, const QStringList &segments, Vars &vars)
{
    return matchParts(pattern.split(QLatin1Char('/')), segments, vars);
}

// The result points into the stored list, so don't hold it across a later add(), which can replace
// the rule or grow the list.
const AccessRuleSet::Rule *AccessRuleSet::find(const QStringList &segments, Vars &vars) const
{
    const Entry *best = nullptr;
    Vars bestVars;
    for (const Entry &entry : rules_) {
        // A failed match can leave variables bound, so each pattern starts with an empty map.
        Vars candidate;
        if (!matchParts(entry.parts, segments, candidate))
            continue;
        // Only a strictly more specific pattern takes over; between equals, such as a/{x} and
        // a/{y}, the earlier entry stays.
        if (!best || compareSpecificity(entry.parts, best->parts) < 0) {
            best = &entry;
            bestVars = std::move(candidate);
        }
    }
    // Overwrites whatever the caller passed in; without a match the map ends up empty.
    vars = std::move(bestVars);
    return best ? &best->rule : nullptr;
}

} // namespace cloud
