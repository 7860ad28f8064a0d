/*
 * Converts between user records and the flags of the user form, and keeps dependent flags
 * consistent when one is switched. The with methods work on a copy and return it, so the caller
 * has to keep the result. A record is read through fromUser, changed by the with methods and
 * written out again by toAppUser, which does not apply the dependencies itself.
 */
#include "features/auth/domain/user_form_permissions.h"
#include "features/features_namespace.h"

namespace features::auth {

UserFormPermissions UserFormPermissions::fromUser(const std::optional<AppUser> &user)
{
    if (!user)
        return {};
    // The values are matched to the fields by position, so their order must follow the declaration
    // order in the struct; all are bool, and the compiler would not notice a swap.
    return UserFormPermissions{user->isManager(),     user->viewAllRecords(), user->viewFinancialRecords(),
                               user->createQuotes(),  user->createOrders(),   user->approveOrders(),
                               user->enterProductionStages(), user->enterAssemblyAndDelivery()};
}

bool UserFormPermissions::anySet() const
{
    return isManager || viewAllRecords || viewFinancialRecords || createQuotes || createOrders || approveOrders
        || enterProductionStages || enterAssemblyAndDelivery;
}

AppUser UserFormPermissions::toAppUser(QString id, QString name, QString email, bool isRoot, bool mustChangePassword,
                                       std::optional<QString> profilePhotoUrl,
                                       std::optional<QString> profilePhotoBase64) const
{
    // The flags are copied as they stand: a manager flag set without its permissions stays that
    // way in the record.
    return AppUser(std::move(id), std::move(name), std::move(email))
        .withProfilePhotoUrl(std::move(profilePhotoUrl))
        .withProfilePhotoBase64(std::move(profilePhotoBase64))
        .withIsRoot(isRoot)
        .withIsManager(isManager)
        .withViewAllRecords(viewAllRecords)
        .withViewFinancialRecords(viewFinancialRecords)
        .withCreateQuotes(createQuotes)
        .withCreateOrders(createOrders)
        .withApproveOrders(approveOrders)
        .withEnterProductionStages(enterProductionStages)
        .withEnterAssemblyAndDelivery(enterAssemblyAndDelivery)
        .withMustChangePassword(mustChangePassword);
}

UserFormPermissions UserFormPermissions::withManager(bool on) const
{
    if (on)
        return UserFormPermissions{true, true, true, true, true, true, true, true};
    // Switching the manager flag off keeps the other seven, so a former manager starts with
    // everything granted until single switches are turned off.
    UserFormPermissions copy = *this;
    copy.isManager = false;
    return copy;
}

UserFormPermissions UserFormPermissions::withViewAllRecords(bool on) const
{
    UserFormPermissions copy = *this;
    copy.viewAllRecords = on;
    // Financial records cannot stay on without all records. Switching back on does not bring them
    // back.
    if (!on)
        copy.viewFinancialRecords = false;
    return copy;
}

UserFormPermissions UserFormPermissions::withViewFinancialRecords(bool on) const
{
    UserFormPermissions copy = *this;
    copy.viewFinancialRecords = on;
    // Turning this on pulls the wider right in with it; turning it off leaves viewAllRecords as it
    // was.
    if (on)
        copy.viewAllRecords = true;
    return copy;
}

UserFormPermissions UserFormPermissions::withCreateOrders(bool on) const
{
    UserFormPermissions copy = *this;
    copy.createOrders = on;
    // From both flags off, switching orders on gives both on; switching orders off again leaves
    // quotes on.
    if (on)
        copy.createQuotes = true;
    return copy;
}

} // namespace features::auth
