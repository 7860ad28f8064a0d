#pragma once

#include "cloud/documents/member_model.h"
#include "cloud/functions/back_end_registry.h"
#include "features/features_namespace.h"

namespace features::auth {

// How the accounts feature stores the firm's members, for the back end's rules: an account's
// record in global_users/{uid} names its firm (companyId) and may switch it off (isActive false)
// or ask for a verified address (emailVerificationRequired); its record in
// companies/{c}/users/{uid} carries its roles (isManager, isRoot). The verified holder of the
// installation's root-administrator address is the root of the firm it belongs to.
class AccountMemberModel final : public cloud::MemberModel {
public:
    // `rootAdministratorEmail` empty: nobody holds the root address.
    explicit AccountMemberModel(const QString &rootAdministratorEmail);

    static void registerIn(cloud::BackEndRegistry &registry, const QString &rootAdministratorEmail);

    std::optional<cloud::ResourcePath> accountRecordPath(const QString &uid) const override;
    QString accountAt(const cloud::ResourcePath &path) const override;
    std::optional<cloud::ResourcePath> memberRecordPath(const QString &companyId, const QString &uid) const override;
    bool isMemberRecord(const cloud::ResourcePath &path) const override;
    QString firmOf(const cloud::StoredDocument &account) const override;
    bool admits(const cloud::StoredDocument &account, bool emailVerified) const override;
    bool switchedOff(const cloud::StoredDocument &account) const override;
    bool isManager(const cloud::StoredDocument &member) const override;
    bool isRoot(const cloud::StoredDocument &member) const override;
    bool standsForRoot(const cloud::StoredDocument &member) const override;
    bool holdsRootAddress(const QString &email) const override;

private:
    QString rootAddress_;
};

} // namespace features::auth
