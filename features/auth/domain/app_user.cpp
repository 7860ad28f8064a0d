/*
 * Builds a user from a stored map, writes it back and makes changed copies. Each field read passes
 * through present, which treats a missing key and a null alike; the helper around it then supplies
 * a default or throws FormatException. JSON has no rules of its own: fromJson and toJson go
 * through the map form, so fromFirestore and toFirestore alone decide which keys exist and how
 * they are read.
 */
#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"

#include "core/utils/format_exception.h"

#include <QJsonDocument>
#include <QVariant>

namespace features::auth {

namespace {

// The result points into data, so it is valid only while that map lives and keeps the entry.
const cloud::Value *present(const cloud::MapValue &data, const char *key)
{
    const auto it = data.find(QString::fromLatin1(key));
    if (it == data.end() || it->second.isNull())
        return nullptr;
    return &it->second;
}

// Only presence and type are checked: an empty string passes as an id or name.
QString requiredString(const cloud::MapValue &data, const char *key)
{
    const cloud::Value *value = present(data, key);
    if (!value)
        throw FormatException(QStringLiteral("user field \"%1\" is missing").arg(QString::fromLatin1(key)));
    if (!value->isString())
        throw FormatException(QStringLiteral("user field \"%1\" is not a string: %2")
                                  .arg(QString::fromLatin1(key), value->toDebugString()));
    return value->toString();
}

std::optional<QString> optionalString(const cloud::MapValue &data, const char *key)
{
    const cloud::Value *value = present(data, key);
    if (!value)
        return std::nullopt;
    if (!value->isString())
        throw FormatException(QStringLiteral("user field \"%1\" is not a string: %2")
                                  .arg(QString::fromLatin1(key), value->toDebugString()));
    return value->toString();
}

bool flag(const cloud::MapValue &data, const char *key)
{
    const cloud::Value *value = present(data, key);
    if (!value)
        return false;
    // A wrong type is not read as false: the text "true" or the number 1 throws here, while null
    // has already returned false above.
    if (!value->isBoolean())
        throw FormatException(QStringLiteral("user field \"%1\" is not a boolean: %2")
                                  .arg(QString::fromLatin1(key), value->toDebugString()));
    return value->toBool();
}

cloud::Value nullable(const std::optional<QString> &text)
{
    return text ? cloud::Value(*text) : cloud::Value();
}

} // namespace

AppUser::AppUser(QString id, QString name, QString email)
    : id_(std::move(id))
    , name_(std::move(name))
    , email_(std::move(email))
{
}

AppUser AppUser::fromFirestore(const cloud::MapValue &data)
{
    // C++ does not fix the order of these three reads, so when several are bad the message may
    // name any one of them.
    AppUser user(requiredString(data, kIdKey), requiredString(data, kNameKey), requiredString(data, kEmailKey));
    user.profilePhotoUrl_ = optionalString(data, kProfilePhotoUrlKey);
    user.profilePhotoBase64_ = optionalString(data, kProfilePhotoBase64Key);
    user.isRoot_ = flag(data, kIsRootKey);
    user.isManager_ = flag(data, kIsManagerKey);
    user.viewAllRecords_ = flag(data, kViewAllRecordsKey);
    user.viewFinancialRecords_ = flag(data, kViewFinancialRecordsKey);
    user.createQuotes_ = flag(data, kCreateQuotesKey);
    user.createOrders_ = flag(data, kCreateOrdersKey);
    user.approveOrders_ = flag(data, kApproveOrdersKey);
    user.enterProductionStages_ = flag(data, kEnterProductionStagesKey);
    user.enterAssemblyAndDelivery_ = flag(data, kEnterAssemblyAndDeliveryKey);
    user.mustChangePassword_ = flag(data, kMustChangePasswordKey);
    return user;
}

AppUser AppUser::fromJson(const QJsonObject &json)
{
    return fromFirestore(cloud::Value::mapFromVariant(json.toVariantMap()));
}

cloud::MapValue AppUser::toFirestore() const
{
    // A new field needs a line here and one in fromFirestore, or a load followed by a save drops
    // it; toJson follows by itself. Keys that fromFirestore does not read, such as the language
    // code, are absent from the result.
    return {
        {QString::fromLatin1(kIdKey), id_},
        {QString::fromLatin1(kNameKey), name_},
        {QString::fromLatin1(kEmailKey), email_},
        {QString::fromLatin1(kProfilePhotoUrlKey), nullable(profilePhotoUrl_)},
        {QString::fromLatin1(kProfilePhotoBase64Key), nullable(profilePhotoBase64_)},
        {QString::fromLatin1(kIsRootKey), isRoot_},
        {QString::fromLatin1(kIsManagerKey), isManager_},
        {QString::fromLatin1(kViewAllRecordsKey), viewAllRecords_},
        {QString::fromLatin1(kViewFinancialRecordsKey), viewFinancialRecords_},
        {QString::fromLatin1(kCreateQuotesKey), createQuotes_},
        {QString::fromLatin1(kCreateOrdersKey), createOrders_},
        {QString::fromLatin1(kApproveOrdersKey), approveOrders_},
        {QString::fromLatin1(kEnterProductionStagesKey), enterProductionStages_},
        {QString::fromLatin1(kEnterAssemblyAndDeliveryKey), enterAssemblyAndDelivery_},
        {QString::fromLatin1(kMustChangePasswordKey), mustChangePassword_},
    };
}

QJsonObject AppUser::toJson() const
{
    QJsonObject json;
    // An absent photo becomes an explicit JSON null, so its key stays in the object.
    for (const auto &[key, value] : toFirestore())
        json.insert(key, value.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue::fromVariant(value.toVariant()));
    return json;
}

bool AppUser::hasAllPermissions() const
{
    // The root and manager flags are not consulted, so a manager with one permission off gives
    // false.
    return viewAllRecords_ && viewFinancialRecords_ && createQuotes_ && createOrders_ && approveOrders_
        && enterProductionStages_ && enterAssemblyAndDelivery_;
}

// Like the other with... setters, this changes a copy and leaves this object alone, so a call
// whose result is dropped has no effect.
AppUser AppUser::withName(QString value) const
{
    AppUser copy = *this;
    copy.name_ = std::move(value);
    return copy;
}

// The address is kept as given, spaces and capitals included; resolveAppUserByEmail normalises
// both sides when it compares.
AppUser AppUser::withEmail(QString value) const
{
    AppUser copy = *this;
    copy.email_ = std::move(value);
    return copy;
}

// Passing std::nullopt makes the URL absent, which toFirestore writes as null. The Base64 photo is
// independent and keeps its value.
AppUser AppUser::withProfilePhotoUrl(std::optional<QString> value) const
{
    AppUser copy = *this;
    copy.profilePhotoUrl_ = std::move(value);
    return copy;
}

AppUser AppUser::withProfilePhotoBase64(std::optional<QString> value) const
{
    AppUser copy = *this;
    copy.profilePhotoBase64_ = std::move(value);
    return copy;
}

AppUser AppUser::withIsRoot(bool value) const
{
    AppUser copy = *this;
    copy.isRoot_ = value;
    return copy;
}

// Sets the flag alone: the seven permissions keep their values, so granting them too takes
// withAllPermissions.
AppUser AppUser::withIsManager(bool value) const
{
    AppUser copy = *this;
    copy.isManager_ = value;
    return copy;
}

AppUser AppUser::withViewAllRecords(bool value) const
{
    AppUser copy = *this;
    copy.viewAllRecords_ = value;
    return copy;
}

AppUser AppUser::withViewFinancialRecords(bool value) const
{
    AppUser copy = *this;
    copy.viewFinancialRecords_ = value;
    return copy;
}

AppUser AppUser::withCreateQuotes(bool value) const
{
    AppUser copy = *this;
    copy.createQuotes_ = value;
    return copy;
}

AppUser AppUser::withCreateOrders(bool value) const
{
    AppUser copy = *this;
    copy.createOrders_ = value;
    return copy;
}

AppUser AppUser::withApproveOrders(bool value) const
{
    AppUser copy = *this;
    copy.approveOrders_ = value;
    return copy;
}

AppUser AppUser::withEnterProductionStages(bool value) const
{
    AppUser copy = *this;
    copy.enterProductionStages_ = value;
    return copy;
}

AppUser AppUser::withEnterAssemblyAndDelivery(bool value) const
{
    AppUser copy = *this;
    copy.enterAssemblyAndDelivery_ = value;
    return copy;
}

AppUser AppUser::withMustChangePassword(bool value) const
{
    AppUser copy = *this;
    copy.mustChangePassword_ = value;
    return copy;
}

// Root, manager and password flags stay as they are. The list must match the one in
// hasAllPermissions: a permission checked there but not set here would make this copy fail that
// check.
AppUser AppUser::withAllPermissions() const
{
    AppUser copy = *this;
    copy.viewAllRecords_ = true;
    copy.viewFinancialRecords_ = true;
    copy.createQuotes_ = true;
    copy.createOrders_ = true;
    copy.approveOrders_ = true;
    copy.enterProductionStages_ = true;
    copy.enterAssemblyAndDelivery_ = true;
    return copy;
}

} // namespace features::auth
