/*
 * Builds the field schemas for the documents of the accounts feature and hands them to the rule
 * set, one path pattern at a time. The helpers at the top fix shapes that several documents share,
 * the three record builders put a schema together from them, and registerIn ties the schemas to
 * their paths. Length limits for names, addresses and photos come from AccountAccessRules, so they
 * are changed there and not here. Nothing is kept between calls.
 */
#include "features/auth/backend/account_field_schemas.h"

#include "features/auth/backend/account_access_rules.h"
#include "features/auth/domain/active_session.h"
#include "features/auth/domain/app_user.h"

namespace features::auth {

namespace {

using cloud::FieldSchema;
using cloud::FieldShape;

// What a desktop says of itself: its name, system and version.
FieldShape deviceText()
{
    // One bound for what the seat and the session event both hold, such as deviceId, deviceName
    // and os, so a value that fits the one also fits the other.
    return FieldShape::text(256);
}

// Used for the member record and for the global record, so an address that fits one of the two
// fits the other.
FieldShape address()
{
    return FieldShape::text(AccountAccessRules::kMaxUserEmailLength);
}

// The size limit of the whole record is the largest base64 photo plus the default allowance, so a
// full-size photo still leaves room for the other fields. With a photo limit of 1000 and a default
// of 200, the record could take 1200.
FieldSchema userRecord()
{
    // Only the two photo fields are marked orNull.
    FieldSchema schema{
        {AppUser::kIdKey, FieldShape::id()},
        {AppUser::kNameKey, FieldShape::text(AccountAccessRules::kMaxUserNameLength)},
        {AppUser::kEmailKey, address()},
        {AppUser::kProfilePhotoUrlKey, FieldShape::text(AccountAccessRules::kMaxPhotoUrlLength).orNull()},
        {AppUser::kProfilePhotoBase64Key, FieldShape::text(AccountAccessRules::kMaxPhotoBase64Length).orNull()},
        {AppUser::kIsRootKey, FieldShape::flag()},
        {AppUser::kIsManagerKey, FieldShape::flag()},
        {AppUser::kMustChangePasswordKey, FieldShape::flag()},
        {AppUser::kLanguageCodeKey, FieldShape::text(8)},
    };
    // The result of with is assigned back on each pass, so the schema gains one flag per key. A
    // permission added to permissionKeys() is picked up here without an edit.
    for (const QString &permission : AccountAccessRules::permissionKeys())
        schema = schema.with(permission, FieldShape::flag());
    // The photo is most of it.
    return schema.withMaxBytes(AccountAccessRules::kMaxPhotoBase64Length + FieldSchema::kDefaultMaxBytes);
}

// Only the ip is marked orNull. The two revokedBy fields are not, unlike the initiatedBy fields of
// a session event.
FieldSchema seat()
{
    return {
        {ActiveSession::kDeviceIdKey, deviceText()},
        {ActiveSession::kSessionIdKey, deviceText()},
        {ActiveSession::kDeviceNameKey, deviceText()},
        {ActiveSession::kOsKey, deviceText()},
        {ActiveSession::kAppVersionKey, deviceText()},
        {ActiveSession::kIpKey, FieldShape::text(64).orNull()},
        {ActiveSession::kLastSeenAtKey, FieldShape::time()},
        {ActiveSession::kCreatedAtKey, FieldShape::time()},
        {ActiveSession::kUpdatedAtKey, FieldShape::time()},
        {ActiveSession::kRevokedByUserIdKey, FieldShape::id()},
        {ActiveSession::kRevokedByNameKey, FieldShape::text(AccountAccessRules::kMaxUserNameLength)},
    };
}

// The keys are literals here, not constants as in the seat, so a renamed event field has to be
// changed in this list by hand.
FieldSchema sessionEvent()
{
    return {
        {"type", FieldShape::text(64)},
        {"timestamp", FieldShape::time()},
        {"deviceId", deviceText()},
        {"deviceName", deviceText()},
        {"os", deviceText()},
        {"ip", FieldShape::text(64).orNull()},
        {"initiatedByUserId", FieldShape::id().orNull()},
        {"initiatedByName", FieldShape::text(AccountAccessRules::kMaxUserNameLength).orNull()},
        {"expiresAt", FieldShape::time()},
    };
}

} // namespace

void AccountFieldSchemas::registerIn(cloud::AccessRuleSet &rules)
{
    // AccountMemberModel reads companyId, isActive and emailVerificationRequired from this
    // document under the same literal names, so a rename has to be made in both places.
    rules.setFieldSchema(QStringLiteral("global_users/{uid}"), {
                                                                   {"companyId", FieldShape::id()},
                                                                   {"email", address()},
                                                                   {"productId", FieldShape::text(128)},
                                                                   {"isActive", FieldShape::flag()},
                                                                   {"emailVerificationRequired", FieldShape::flag()},
                                                                   {"updatedAt", FieldShape::time()},
                                                               });
    rules.setFieldSchema(QStringLiteral("companies/{c}"), {
                                                              {"companyId", FieldShape::id()},
                                                              {"bootstrappedAt", FieldShape::time()},
                                                              {"updatedAt", FieldShape::time()},
                                                          });
    // Every member writes the firm's product root, and every member's listeners read it: it holds
    // what the new firm's founder put there and nothing else.
    rules.setFieldSchema(QStringLiteral("companies/{c}/{product}/root"), {
                                                                            {"productId", FieldShape::text(128)},
                                                                            {"bootstrappedAt", FieldShape::time()},
                                                                        });
    rules.setFieldSchema(QStringLiteral("companies/{c}/users/{uid}"), userRecord());
    // The seat and the history lie two segments below the user record and need entries of their
    // own. AccountMemberModel::isMemberRecord does not match them either, as it wants exactly four
    // segments.
    rules.setFieldSchema(QStringLiteral("companies/{c}/users/{uid}/active_session/{doc}"), seat());
    rules.setFieldSchema(QStringLiteral("companies/{c}/users/{uid}/session_events/{doc}"), sessionEvent());
}

} // namespace features::auth
