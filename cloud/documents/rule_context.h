#pragma once

#include "cloud/back_end_exception.h"
#include "cloud/caller_identity.h"
#include "cloud/documents/document_engine.h"
#include "cloud/documents/member_model.h"

#include <functional>
#include <map>
#include <optional>

namespace cloud {

// What an access rule may know while it decides one request: the caller, the store before the
// request, and (for writes) the store as the request would leave it. Look-ups are cached for the
// request, so a rule may ask freely. What a member is and which roles it holds, the member model
// that the accounts feature registered says.
class RuleContext {
public:
    using Lookup = std::function<std::optional<StoredDocument>(const ResourcePath &)>;

    // `members` may be null only where no rule asks about members: a question about them then
    // fails with "failed-precondition", never answers yes or no.
    RuleContext(std::optional<CallerIdentity> caller, DocumentEngine::Reader &before, Lookup after = {},
                const MemberModel *members = nullptr);

    bool signedIn() const { return caller_.has_value(); }
    const QString &uid() const { return caller_->uid; }
    QString callerEmail() const { return caller_ ? caller_->email : QString(); }
    DocumentEngine::Reader &reader() { return before_; }
    bool emailVerified() const { return caller_ && caller_->emailVerified; }
    // When the caller's account last got a password (0 when unknown).
    qint64 passwordChangedAtMs() const { return caller_ ? caller_->passwordChangedAtMs : 0; }
    // The caller has proven that it owns the deployment's root-administrator address.
    bool hasRootAddress();
    // A member record that stands for the root administrator: flagged so, or carrying the address.
    bool isRootRecord(const StoredDocument *user);

    std::optional<StoredDocument> get(const ResourcePath &path);
    std::optional<StoredDocument> getAfter(const ResourcePath &path);
    // The first failure of the store under a look-up (an outage, a read past its budget). A rule
    // that catches it and says no has not judged the request: the refusal is not given, this is.
    const std::optional<BackEndException> &storeFailure() const { return storeFailure_; }

    // The company named by the caller's account record; empty without a record or tenant.
    QString tenant();
    bool hasNoTenant();
    // The caller's account record names `companyId` and admits the caller.
    bool isMember(const QString &companyId);
    // A member whose member record in the company is a manager or the root.
    bool isManagerOrRoot(const QString &companyId);
    // A member whose member record in the company is the root, or who holds the root address.
    bool isRoot(const QString &companyId);
    // The member record of `uid` in `companyId` as the store held it before the request.
    std::optional<StoredDocument> userRecord(const QString &companyId, const QString &uid);
    // Some company other than `except` was created by the caller (before this request).
    bool foundedAnotherCompany(const QString &except);
    // The caller's write created companies/{companyId} (as the request leaves the store).
    bool createdCompany(const QString &companyId);
    // companies/{companyId} as the store held it before the request.
    std::optional<StoredDocument> companyDocument(const QString &companyId);

private:
    std::optional<StoredDocument> callerRecord();
    const MemberModel &members();

    std::optional<CallerIdentity> caller_;
    DocumentEngine::Reader &before_;
    Lookup after_;
    const MemberModel *members_;
    std::map<ResourcePath, std::optional<StoredDocument>> cache_;
    std::optional<BackEndException> storeFailure_;
};

} // namespace cloud
