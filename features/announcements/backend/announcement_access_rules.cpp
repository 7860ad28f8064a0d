#include "features/announcements/backend/announcement_access_rules.h"
#include "features/announcements/backend/announcement_field_schemas.h"
#include "features/announcements/domain/company_announcement.h"

#include "features/auth/backend/account_access_rules.h"

#include "cloud/back_end_exception.h"
#include "cloud/documents/rule_terms.h"
#include "cloud/documents/rule_context.h"

#include <algorithm>

namespace features::announcements {

namespace {

using namespace cloud::rule_terms;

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

constexpr int kMaxAnnouncementTitleLength = CompanyAnnouncement::kMaxTitleLength;
constexpr int kMaxAnnouncementBodyLength = CompanyAnnouncement::kMaxBodyLength;
constexpr int kMaxAnnouncementUsers = AnnouncementFieldSchemas::kMaxUsers;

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
        const QStringList flags = auth::AccountAccessRules::permissionKeys() + QStringList{QStringLiteral("isManager")};
        return userIds->isNull() && textListWithin(permissions, 8, [&](const QString &flag) { return flags.contains(flag); })
            && !permissions->toArray().empty();
    }
    return false;
}

// The field holds the time of the commit that writes it, which is what a server timestamp
// resolves to.
bool stampedAtCommit(const StoredDocument *doc, const char *key)
{
    const Value *v = Checks::fieldOf(doc, key);
    return v && v->isTimestamp() && v->toTimestamp() == doc->updateTime;
}

bool announcementRead(RuleContext &ctx, const Vars &v, const StoredDocument *doc)
{
    const QString c = v[QStringLiteral("c")];
    if (ctx.isManagerOrRoot(c))
        return true;
    return doc && ctx.isMember(c) && Checks::listsUidIn(doc, "resolvedRecipientUids", ctx.uid());
}

ListOutcome announcementList(RuleContext &ctx, const Vars &v, const QueryDefinition &)
{
    const QString c = v[QStringLiteral("c")];
    if (ctx.isManagerOrRoot(c))
        return Checks::allowIf(true);
    if (!ctx.isMember(c))
        return Checks::allowIf(false);
    const QString uid = ctx.uid();
    return ListOutcome{true,
                       ListRestriction{[uid](const StoredDocument &doc) { return Checks::listsUidIn(&doc, "resolvedRecipientUids", uid); },
                                       {IndexHint::arrayContains(QStringLiteral("resolvedRecipientUids"), uid)}}};
}

bool announcementCreate(RuleContext &ctx, const Vars &v, const Write &w)
{
    const QString c = v[QStringLiteral("c")];
    if (!ctx.isManagerOrRoot(c))
        return false;
    const StoredDocument *doc = w.after;
    const Value *schema = Checks::fieldOf(doc, "schemaVersion");
    const Value *displayName = Checks::fieldOf(doc, "sentByDisplayName");
    return Checks::onlyKeys(doc, {"id", "title", "body", "status", "sentByUserId", "sentByDisplayName", "createdAt", "targeting", "schemaVersion"})
        && Checks::stringField(doc, "id") == v[QStringLiteral("id")] && Checks::stringField(doc, "status") == QLatin1String("pending")
        && Checks::stringField(doc, "sentByUserId") == ctx.uid() && displayName && displayName->isString()
        && trimmedTextWithin(Checks::fieldOf(doc, "title"), kMaxAnnouncementTitleLength)
        && trimmedTextWithin(Checks::fieldOf(doc, "body"), kMaxAnnouncementBodyLength) && stampedAtCommit(doc, "createdAt")
        && validAnnouncementTargeting(Checks::fieldOf(doc, "targeting")) && schema && schema->isInteger() && schema->toInteger() == 1;
}

bool announcementReadWrite(RuleContext &ctx, const Vars &v, const Write &w)
{
    return Checks::ownerOf(ctx, v) && Checks::onlyKeys(w.after, {"announcementId", "readAt"})
        && Checks::stringField(w.after, "announcementId") == v[QStringLiteral("doc")] && Checks::timestampField(w.after, "readAt");
}

} // namespace

void AnnouncementAccessRules::registerIn(cloud::BackEndRegistry &registry)
{
    cloud::AccessRuleSet &rules = registry.rules();
    rules.add(Rule{"companies/{c}/announcements/{id}", announcementRead, announcementList, announcementCreate, nullptr, nullptr});
    rules.add(Rule{"companies/{c}/users/{uid}/announcement_reads/{doc}", Checks::ownerRead, Checks::ownerList, announcementReadWrite,
        announcementReadWrite, nullptr});
    AnnouncementFieldSchemas::registerIn(rules);
}

} // namespace features::announcements
