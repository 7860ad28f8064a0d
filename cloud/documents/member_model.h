#pragma once

#include "cloud/cloud_export.h"
#include "cloud/documents/resource_path.h"
#include "cloud/documents/stored_document.h"

#include <QString>

#include <optional>

namespace cloud {

// How the firm's members are stored, as the feature that owns the accounts registers it (through
// AccessRuleSet::setMemberModel): every caller has an account record that names its firm, and a
// member record in that firm that carries its roles. The back end keeps only the mechanism: a rule
// asks whether the caller is a member or holds a role, the store ends the sign-ins of an account
// switched off, and the listeners look again when a record that decides access moves.
//
// Read from every thread that checks access: an implementation holds no mutable state.
class KORVALINE_CLOUD_EXPORT MemberModel {
public:
    virtual ~MemberModel() = default;

    // Where the account record of `uid` is stored; nullopt when `uid` cannot name one.
    virtual std::optional<ResourcePath> accountRecordPath(const QString &uid) const = 0;
    // The account whose record is stored at `path`; empty when `path` is no account record.
    virtual QString accountAt(const ResourcePath &path) const = 0;
    // Where the member record of `uid` in firm `companyId` is stored; nullopt when the ids cannot
    // name one.
    virtual std::optional<ResourcePath> memberRecordPath(const QString &companyId, const QString &uid) const = 0;
    // Whether `path` is a member record of a firm.
    virtual bool isMemberRecord(const ResourcePath &path) const = 0;

    // The firm an account record names; empty when it names none.
    virtual QString firmOf(const StoredDocument &account) const = 0;
    // Whether the account record lets its holder act in its firm, given whether the holder's
    // e-mail address is verified.
    virtual bool admits(const StoredDocument &account, bool emailVerified) const = 0;
    // Whether the account record, as a write stores it, switches the account off: its sign-ins end.
    virtual bool switchedOff(const StoredDocument &account) const = 0;

    // The roles a member record grants.
    virtual bool isManager(const StoredDocument &member) const = 0;
    virtual bool isRoot(const StoredDocument &member) const = 0;
    // Whether the member record stands for the root administrator: flagged so, or carrying the
    // deployment's root-administrator address.
    virtual bool standsForRoot(const StoredDocument &member) const = 0;
    // Whether a caller who has verified `email` is the root administrator of any firm it belongs to.
    virtual bool holdsRootAddress(const QString &email) const = 0;
};

} // namespace cloud
