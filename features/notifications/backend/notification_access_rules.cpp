/*
 * Registers who may read and change a user's inbox, push tokens and notification preferences. Most
 * of the rules are ready-made owner checks; writes to the preferences go through a check of their
 * own that limits the document, the fields and the value types. The preferences also get a field
 * schema and an index hint.
 */
#include "features/notifications/backend/notification_access_rules.h"

#include "cloud/back_end_exception.h"
#include "cloud/documents/rule_terms.h"
#include "cloud/documents/rule_context.h"
#include "features/notifications/domain/notification_preferences.h"

#include <set>

namespace features::notifications {

namespace {

using namespace cloud::rule_terms;

// A new flag has to be added to the editable set, to the type check below and to the schema in
// registerIn; left out of the set, any owner's write that changes it is refused.
bool notificationPreferencesWrite(RuleContext &ctx, const Vars &v, const Write &w)
{
    if (!Checks::ownerOf(ctx, v) || v[QStringLiteral("doc")] != QLatin1String("global"))
        return false;
    // A merge leaves what it does not name alone; the owner changes only the flags and the time.
    static const std::set<QString> editable = {QStringLiteral("orders"), QStringLiteral("orderRevisions"), QStringLiteral("productionStages"),
                                               QStringLiteral("orderCompletions"), QStringLiteral("updatedAt")};
    // Only differences count: a field outside the set may stay in the document unchanged, but
    // adding, altering or removing it refuses the whole write.
    for (const QString &key : Checks::changedFields(w.before, w.after)) {
        if (!editable.count(key))
            return false;
    }
    // This looks at the resulting document, so a flag the write did not touch must be a boolean
    // too. A missing flag is accepted.
    for (const char *key : {"orders", "orderRevisions", "productionStages", "orderCompletions"}) {
        const Value *flag = Checks::fieldOf(w.after, key);
        if (flag && !flag->isBoolean())
            return false;
    }
    const Value *updatedAt = Checks::fieldOf(w.after, "updatedAt");
    return !updatedAt || updatedAt->isTimestamp();
}

} // namespace

void NotificationAccessRules::registerIn(cloud::BackEndRegistry &registry)
{
    cloud::AccessRuleSet &rules = registry.rules();
    // The null entries give clients no way to write here; the entries come from the back end.
    rules.add(Rule{"companies/{c}/users/{uid}/notification_inbox/{doc}", Checks::ownerRead, Checks::ownerList, nullptr, nullptr, nullptr});
    rules.add(
        Rule{"companies/{c}/users/{uid}/notification_tokens/{doc}", Checks::ownerRead, Checks::ownerList, nullptr, nullptr, Checks::ownerWrite});
    // One check serves both write entries, so the same limits hold for each. The last entry, which
    // lets owners remove their tokens above, is null here.
    rules.add(Rule{"companies/{c}/users/{uid}/notification_preferences/{doc}", Checks::ownerRead, Checks::ownerList, notificationPreferencesWrite,
        notificationPreferencesWrite, nullptr});
    rules.setFieldSchema(QStringLiteral("companies/{c}/users/{uid}/notification_preferences/{doc}"),
                         {
                             {NotificationPreferences::kOrdersKey, cloud::FieldShape::flag()},
                             {NotificationPreferences::kOrderRevisionsKey, cloud::FieldShape::flag()},
                             {NotificationPreferences::kProductionStagesKey, cloud::FieldShape::flag()},
                             {NotificationPreferences::kOrderCompletionsKey, cloud::FieldShape::flag()},
                             {NotificationPreferences::kUpdatedAtKey, cloud::FieldShape::time()},
                         });
    // A user's one "global" preferences document, read by id only.
    registry.addIndexHint({QStringLiteral("notification_preferences"), {}, {}});
}

} // namespace features::notifications
