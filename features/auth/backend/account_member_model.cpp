/*
 * Answers questions about accounts and members by building or matching document paths and by
 * reading single fields of stored documents. The path methods work on strings alone, the others on
 * a document the caller has already loaded, so nothing here reads the store. The only state is the
 * root address, normalized once at construction and constant after that.
 */
#include "features/auth/backend/account_member_model.h"

#include "cloud/back_end_exception.h"
#include "cloud/documents/rule_checks.h"

namespace features::auth {

namespace {

using Checks = cloud::RuleChecks;

// An id that is not a valid path segment names nothing in the store.
std::optional<cloud::ResourcePath> documentPath(std::initializer_list<QString> segments)
{
    // One bad segment gives up the whole path: the exception from child becomes nullopt, and
    // callers get no half-built path.
    try {
        cloud::ResourcePath path;
        for (const QString &s : segments)
            path = path.child(s);
        return path;
    } catch (const cloud::BackEndException &) {
        return std::nullopt;
    }
}

QString normalizedAddress(const QString &email)
{
    return email.trimmed().toLower();
}

} // namespace

AccountMemberModel::AccountMemberModel(const QString &rootAdministratorEmail)
    : rootAddress_(normalizedAddress(rootAdministratorEmail))
{
}

void AccountMemberModel::registerIn(cloud::BackEndRegistry &registry, const QString &rootAdministratorEmail)
{
    registry.rules().setMemberModel(std::make_shared<const AccountMemberModel>(rootAdministratorEmail));
}

std::optional<cloud::ResourcePath> AccountMemberModel::accountRecordPath(const QString &uid) const
{
    return documentPath({QStringLiteral("global_users"), uid});
}

QString AccountMemberModel::accountAt(const cloud::ResourcePath &path) const
{
    const QStringList &segments = path.segments();
    // The reverse of accountRecordPath: global_users/u1 gives u1, while a longer path or another
    // collection gives an empty string. The size is tested first, so the indexing stays in range.
    return segments.size() == 2 && segments[0] == QLatin1String("global_users") ? segments[1] : QString();
}

std::optional<cloud::ResourcePath> AccountMemberModel::memberRecordPath(const QString &companyId, const QString &uid) const
{
    return documentPath({QStringLiteral("companies"), companyId, QStringLiteral("users"), uid});
}

bool AccountMemberModel::isMemberRecord(const cloud::ResourcePath &path) const
{
    const QStringList &segments = path.segments();
    // Exactly four segments, so a document below a user record, such as a seat with its six, is
    // not taken for the member itself.
    return segments.size() == 4 && segments[0] == QLatin1String("companies") && segments[2] == QLatin1String("users");
}

QString AccountMemberModel::firmOf(const cloud::StoredDocument &account) const
{
    return Checks::stringField(&account, "companyId");
}

bool AccountMemberModel::admits(const cloud::StoredDocument &account, bool emailVerified) const
{
    // A record written before the flag existed holds no isActive, or holds it as null: active.
    const cloud::Value *active = Checks::fieldOf(&account, "isActive");
    // Absent, null and true pass. False is refused, and so is a value of another type, such as the
    // text "true" or the number 1.
    if (active && !(active->isBoolean() && active->toBool()) && !active->isNull())
        return false;
    return emailVerified || !Checks::flagOf(&account, QStringLiteral("emailVerificationRequired"));
}

bool AccountMemberModel::switchedOff(const cloud::StoredDocument &account) const
{
    // Narrower than the test in admits: only a real boolean false counts. An isActive holding text
    // is refused there but does not read as switched off here.
    const cloud::Value *active = Checks::fieldOf(&account, "isActive");
    return active && active->isBoolean() && !active->toBool();
}

bool AccountMemberModel::isManager(const cloud::StoredDocument &member) const
{
    return Checks::flagOf(&member, QStringLiteral("isManager"));
}

bool AccountMemberModel::isRoot(const cloud::StoredDocument &member) const
{
    return Checks::flagOf(&member, QStringLiteral("isRoot"));
}

bool AccountMemberModel::standsForRoot(const cloud::StoredDocument &member) const
{
    if (isRoot(member))
        return true;
    // A member without the root flag can still stand for root by address. A missing or non-text
    // email gives false.
    const cloud::Value *email = Checks::fieldOf(&member, "email");
    return email && email->isString() && holdsRootAddress(email->toString());
}

bool AccountMemberModel::holdsRootAddress(const QString &email) const
{
    // Without the emptiness test, a blank email would equal an unset root address and make its
    // holder root.
    return !rootAddress_.isEmpty() && normalizedAddress(email) == rootAddress_;
}

} // namespace features::auth
