#include "cloud/documents/access_rules.h"

#include "cloud/back_end_exception.h"
#include "cloud/documents/document_constants.h"
#include "cloud/documents/rule_context.h"

#include <map>
#include <set>

namespace cloud {

namespace {

using Vars = AccessRuleSet::Vars;

const MemberModel *membersOf(const AccessRules::Settings &settings)
{
    return settings.rules ? settings.rules->memberModel() : nullptr;
}

const AccessRuleSet::Rule *findRule(const AccessRules::Settings &settings, const QStringList &segments, Vars &vars)
{
    return settings.rules ? settings.rules->find(segments, vars) : nullptr;
}

// A refusal, unless the store failed under the rule: a rule that could not read what it needed
// has not said no, and the caller hears the store's failure ("unavailable" while the database
// is away), never a refused right.
[[noreturn]] void deny(const RuleContext &ctx)
{
    if (ctx.storeFailure())
        throw *ctx.storeFailure();
    throw BackEndException(documents::kPlugin, codes::kPermissionDenied, QStringLiteral("Missing or insufficient permissions."));
}

[[noreturn]] void deny()
{
    throw BackEndException(documents::kPlugin, codes::kPermissionDenied, QStringLiteral("Missing or insufficient permissions."));
}

// Every capped collection that this commit adds documents to holds no more than
// its cap once the commit is applied. Runs after the rules have allowed every
// write, so a caller that may not write there learns nothing about how full the
// collection is.
void checkCollectionCaps(DocumentEngine::CommitView &view, const AccessRules::Settings &settings)
{
    if (!settings.rules)
        return;
    std::map<ResourcePath, int> capOf;
    for (const DocumentEngine::PendingWrite &pending : view.writes()) {
        if (pending.before || !pending.after)
            continue;
        for (const AccessRuleSet::CollectionCap &cap : settings.rules->collectionCaps()) {
            Vars vars;
            if (AccessRuleSet::matches(cap.pattern, pending.path.segments(), vars))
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
            throw BackEndException(documents::kPlugin, codes::kResourceExhausted,
                QStringLiteral("The collection %1 holds at most %2 documents.").arg(collection.toString()).arg(maxDocuments));
        }
    }
}

bool allowsGet(const std::optional<CallerIdentity> &caller, DocumentEngine::Reader &reader, const ResourcePath &path, const StoredDocument *doc,
    const AccessRules::Settings &settings)
{
    RuleContext ctx(caller, reader, {}, membersOf(settings));
    if (!ctx.signedIn())
        return false;
    Vars vars;
    const AccessRuleSet::Rule *rule = findRule(settings, path.segments(), vars);
    if (rule && rule->get && rule->get(ctx, vars, doc))
        return true;
    if (ctx.storeFailure())
        deny(ctx);
    return false;
}

} // namespace

void AccessRules::checkGet(const std::optional<CallerIdentity> &caller, DocumentEngine::Reader &reader, const ResourcePath &path,
    const std::optional<StoredDocument> &doc, const Settings &settings)
{
    if (!allowsGet(caller, reader, path, doc ? &*doc : nullptr, settings))
        deny();
}

bool AccessRules::mayLearnAbout(
    const std::optional<CallerIdentity> &caller, DocumentEngine::Reader &reader, const ResourcePath &path, const Settings &settings)
{
    return allowsGet(caller, reader, path, nullptr, settings);
}

ListRestriction AccessRules::checkList(
    const std::optional<CallerIdentity> &caller, DocumentEngine::Reader &reader, const QueryDefinition &query, const Settings &settings)
{
    RuleContext ctx(caller, reader, {}, membersOf(settings));
    if (!ctx.signedIn())
        deny(ctx);
    QStringList segments = query.collection.segments();
    segments.append(QString());
    Vars vars;
    const AccessRuleSet::Rule *rule = findRule(settings, segments, vars);
    if (!rule || !rule->list)
        deny(ctx);
    AccessRuleSet::ListOutcome outcome = rule->list(ctx, vars, query);
    if (!outcome.allowed)
        deny(ctx);
    return outcome.restriction;
}

void AccessRules::checkCommit(const std::optional<CallerIdentity> &caller, DocumentEngine::CommitView &view, const Settings &settings)
{
    RuleContext ctx(caller, view.before(), [&view](const ResourcePath &path) { return view.after(path); }, membersOf(settings));
    if (!ctx.signedIn())
        deny(ctx);
    int companiesCreated = 0;
    for (const DocumentEngine::PendingWrite &pending : view.writes()) {
        Vars vars;
        const AccessRuleSet::Rule *rule = findRule(settings, pending.path.segments(), vars);
        if (!rule)
            deny(ctx);
        const AccessRuleSet::Write write{pending.before ? &*pending.before : nullptr, pending.after ? &*pending.after : nullptr};
        const AccessRuleSet::WriteRule &check
            = !write.before ? (write.after ? rule->create : rule->remove) : (write.after ? rule->update : rule->remove);
        if (!check)
            deny(ctx);
        // The fields first: the checks then read only fields of the kinds they expect.
        if (write.after) {
            const FieldSchema *fields = settings.rules->fieldSchemaOf(*rule);
            if (!fields || !fields->acceptsDocument(write.after->fields, write.before ? &write.before->fields : nullptr))
                deny(ctx);
        }
        if (!check(ctx, vars, write))
            deny(ctx);
        if (!write.before && write.after && pending.path.segments().size() == 2 && pending.path.segments().first() == QLatin1String("companies"))
            ++companiesCreated;
    }
    // One firm per founder, also within one batch: tenancy is the back end's own.
    if (companiesCreated > 1)
        deny(ctx);
    checkCollectionCaps(view, settings);
}

} // namespace cloud
