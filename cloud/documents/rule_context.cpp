/*
 * Answers an access rule's questions about one request from the store as it stood before it,
 * except getAfter() and createdCompany(), which look at what the write would leave. Membership
 * questions start from the caller's account record, take its firm from the member model, and only
 * then turn to the member record in that firm. Single documents of the earlier store are read
 * through get(), which remembers each answer for the life of the object.
 */
#include "cloud/documents/rule_context.h"

#include "cloud/back_end_exception.h"
#include "cloud/documents/document_constants.h"

namespace cloud {

namespace {

// A uid or company id that is not a valid path segment names nothing in the store.
std::optional<ResourcePath> documentPath(std::initializer_list<QString> segments)
{
    // A segment that child() refuses becomes nullopt here, so the rule sees an absent document
    // rather than a store failure.
    try {
        ResourcePath path;
        for (const QString &s : segments)
            path = path.child(s);
        return path;
    } catch (const BackEndException &) {
        return std::nullopt;
    }
}

} // namespace

RuleContext::RuleContext(std::optional<CallerIdentity> caller, DocumentEngine::Reader &before, Lookup after, const MemberModel *members)
    : caller_(std::move(caller))
    , before_(before)
    , after_(std::move(after))
    , members_(members)
{
    // An identity without a uid counts as signed out, so the checks of caller_ below also rule out
    // an empty uid.
    if (caller_ && caller_->uid.isEmpty())
        caller_.reset();
}

std::optional<StoredDocument> RuleContext::get(const ResourcePath &path)
{
    const auto it = cache_.find(path);
    if (it != cache_.end())
        return it->second;
    std::optional<StoredDocument> found;
    try {
        found = before_.get(path);
    } catch (const BackEndException &e) {
        if (!storeFailure_)
            storeFailure_ = e;
        throw;
    }
    // A missing document is remembered as nullopt too; a failed read is not, and is tried again
    // when asked.
    return cache_.emplace(path, std::move(found)).first->second;
}

std::optional<StoredDocument> RuleContext::getAfter(const ResourcePath &path)
{
    if (!after_)
        return get(path);
    try {
        // Kept out of cache_, which holds the state before the request: one path may differ
        // between the two.
        return after_(path);
    } catch (const BackEndException &e) {
        if (!storeFailure_)
            storeFailure_ = e;
        throw;
    }
}

const MemberModel &RuleContext::members()
{
    if (!members_) {
        // Kept as the store's failure too, so a rule that catches it and says no is not believed.
        const BackEndException missing(documents::kPlugin, codes::kFailedPrecondition,
                                       QStringLiteral("No member model is registered: the back end cannot tell who belongs to a firm."));
        if (!storeFailure_)
            storeFailure_ = missing;
        throw missing;
    }
    return *members_;
}

std::optional<StoredDocument> RuleContext::callerRecord()
{
    if (!caller_)
        return std::nullopt;
    const auto path = members().accountRecordPath(caller_->uid);
    return path ? get(*path) : std::nullopt;
}

QString RuleContext::tenant()
{
    const std::optional<StoredDocument> record = callerRecord();
    return record ? members().firmOf(*record) : QString();
}

bool RuleContext::hasNoTenant()
{
    // A signed-in caller without an account record has no tenant either; a caller who is not
    // signed in gets false.
    return caller_ && tenant().isEmpty();
}

bool RuleContext::isMember(const QString &companyId)
{
    if (!caller_ || companyId.isEmpty())
        return false;
    const std::optional<StoredDocument> record = callerRecord();
    return record && members().firmOf(*record) == companyId && members().admits(*record, caller_->emailVerified);
}

bool RuleContext::hasRootAddress()
{
    return caller_ && caller_->emailVerified && members().holdsRootAddress(caller_->email);
}

bool RuleContext::isRootRecord(const StoredDocument *user)
{
    return user && members().standsForRoot(*user);
}

std::optional<StoredDocument> RuleContext::userRecord(const QString &companyId, const QString &uid)
{
    const auto path = members().memberRecordPath(companyId, uid);
    return path ? get(*path) : std::nullopt;
}

bool RuleContext::isManagerOrRoot(const QString &companyId)
{
    // Membership comes first: the root address opens no firm that the caller does not belong to,
    // and past this line caller_ is known to be set.
    if (!isMember(companyId))
        return false;
    if (hasRootAddress())
        return true;
    const std::optional<StoredDocument> user = userRecord(companyId, caller_->uid);
    return user && (members().isManager(*user) || members().isRoot(*user));
}

bool RuleContext::isRoot(const QString &companyId)
{
    if (!isMember(companyId))
        return false;
    if (hasRootAddress())
        return true;
    const std::optional<StoredDocument> user = userRecord(companyId, caller_->uid);
    return user && members().isRoot(*user);
}

bool RuleContext::foundedAnotherCompany(const QString &except)
{
    if (!caller_)
        return false;
    QueryDefinition all;
    all.collection = ResourcePath::collection(QStringLiteral("companies"));
    const QString uid = caller_->uid;
    // Reads the companies without a limit and keeps those the predicate accepts. A caller who
    // created "a" and "b" gets true with `except` "a"; one who created only "a" gets false.
    const auto founded = before_.query(QueryMatcher(all), ListRestriction{[&](const StoredDocument &doc) {
        return doc.createdBy == uid && doc.path.lastSegment() != except;
    }, {}});
    return !founded.empty();
}

bool RuleContext::createdCompany(const QString &companyId)
{
    if (!caller_)
        return false;
    const auto path = documentPath({QStringLiteral("companies"), companyId});
    if (!path)
        return false;
    // Only the creator is compared, so a company the caller created in an earlier request also
    // answers yes while it still stands.
    const std::optional<StoredDocument> company = getAfter(*path);
    return company && company->createdBy == caller_->uid;
}

std::optional<StoredDocument> RuleContext::companyDocument(const QString &companyId)
{
    const auto path = documentPath({QStringLiteral("companies"), companyId});
    return path ? get(*path) : std::nullopt;
}

} // namespace cloud
