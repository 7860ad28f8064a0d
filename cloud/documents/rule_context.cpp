#include "cloud/documents/rule_context.h"

#include "cloud/back_end_exception.h"

namespace cloud {

namespace {

// A uid or company id that is not a valid path segment names nothing in the store.
std::optional<ResourcePath> documentPath(std::initializer_list<QString> segments)
{
    try {
        ResourcePath path;
        for (const QString &s : segments)
            path = path.child(s);
        return path;
    } catch (const BackEndException &) {
        return std::nullopt;
    }
}

const Value *field(const std::optional<StoredDocument> &doc, const char *key)
{
    if (!doc)
        return nullptr;
    const auto it = doc->fields.find(QString::fromLatin1(key));
    return it == doc->fields.end() ? nullptr : &it->second;
}

// The answer points into the document: a temporary one would be gone before it is read.
const Value *field(std::optional<StoredDocument> &&doc, const char *key) = delete;

} // namespace

RuleContext::RuleContext(std::optional<CallerIdentity> caller, DocumentEngine::Reader &before, Lookup after, QString rootAdministratorEmail)
    : caller_(std::move(caller))
    , before_(before)
    , after_(std::move(after))
    , rootAdministratorEmail_(rootAdministratorEmail.trimmed().toLower())
{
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
    return cache_.emplace(path, std::move(found)).first->second;
}

std::optional<StoredDocument> RuleContext::getAfter(const ResourcePath &path)
{
    if (!after_)
        return get(path);
    try {
        return after_(path);
    } catch (const BackEndException &e) {
        if (!storeFailure_)
            storeFailure_ = e;
        throw;
    }
}

std::optional<StoredDocument> RuleContext::callerRecord()
{
    if (!caller_)
        return std::nullopt;
    const auto path = documentPath({QStringLiteral("global_users"), caller_->uid});
    return path ? get(*path) : std::nullopt;
}

QString RuleContext::tenant()
{
    const std::optional<StoredDocument> record = callerRecord();
    const Value *company = field(record, "companyId");
    return company && company->isString() ? company->toString() : QString();
}

bool RuleContext::hasNoTenant()
{
    return caller_ && tenant().isEmpty();
}

bool RuleContext::isMember(const QString &companyId)
{
    if (!caller_ || companyId.isEmpty())
        return false;
    const std::optional<StoredDocument> record = callerRecord();
    const Value *company = field(record, "companyId");
    if (!company || !company->isString() || company->toString() != companyId)
        return false;
    const Value *active = field(record, "isActive");
    if (active && !(active->isBoolean() && active->toBool()) && !active->isNull())
        return false;
    const Value *verification = field(record, "emailVerificationRequired");
    if (verification && verification->isBoolean() && verification->toBool() && !caller_->emailVerified)
        return false;
    return true;
}

bool RuleContext::hasRootAddress() const
{
    return caller_ && caller_->emailVerified && !rootAdministratorEmail_.isEmpty()
        && caller_->email.trimmed().toLower() == rootAdministratorEmail_;
}

bool RuleContext::isRootRecord(const StoredDocument *user) const
{
    if (!user)
        return false;
    const auto root = user->fields.find(QStringLiteral("isRoot"));
    if (root != user->fields.end() && root->second.isBoolean() && root->second.toBool())
        return true;
    const auto email = user->fields.find(QStringLiteral("email"));
    return !rootAdministratorEmail_.isEmpty() && email != user->fields.end() && email->second.isString()
        && email->second.toString().trimmed().toLower() == rootAdministratorEmail_;
}

std::optional<StoredDocument> RuleContext::userRecord(const QString &companyId, const QString &uid)
{
    const auto path = documentPath({QStringLiteral("companies"), companyId, QStringLiteral("users"), uid});
    return path ? get(*path) : std::nullopt;
}

bool RuleContext::isManagerOrRoot(const QString &companyId)
{
    if (!isMember(companyId))
        return false;
    if (hasRootAddress())
        return true;
    const std::optional<StoredDocument> user = userRecord(companyId, caller_->uid);
    const Value *manager = field(user, "isManager");
    const Value *root = field(user, "isRoot");
    return (manager && manager->isBoolean() && manager->toBool()) || (root && root->isBoolean() && root->toBool());
}

bool RuleContext::isRoot(const QString &companyId)
{
    if (!isMember(companyId))
        return false;
    if (hasRootAddress())
        return true;
    const std::optional<StoredDocument> user = userRecord(companyId, caller_->uid);
    const Value *root = field(user, "isRoot");
    return root && root->isBoolean() && root->toBool();
}

bool RuleContext::foundedAnotherCompany(const QString &except)
{
    if (!caller_)
        return false;
    QueryDefinition all;
    all.collection = ResourcePath::collection(QStringLiteral("companies"));
    const QString uid = caller_->uid;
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
    const std::optional<StoredDocument> company = getAfter(*path);
    return company && company->createdBy == caller_->uid;
}

std::optional<StoredDocument> RuleContext::companyDocument(const QString &companyId)
{
    const auto path = documentPath({QStringLiteral("companies"), companyId});
    return path ? get(*path) : std::nullopt;
}

} // namespace cloud
