/*
 * Converts a user record between its cloud document and an immutable-style value object. Reading
 * tolerates absent fields by using defaults but rejects fields of the wrong type with
 * FormatException. The with... methods leave the original alone and return a changed copy, which
 * toFirestore can then write out.
 */
#include "core/models/global_user.h"

#include "core/utils/format_exception.h"

namespace core {

namespace {

// Treats a missing field and a stored null alike. The pointer refers into `data`, so it is valid
// only while that map is alive and the entry stays in it.
const cloud::Value *present(const cloud::MapValue &data, const char *key)
{
    const auto it = data.find(QString::fromLatin1(key));
    if (it == data.end() || it->second.isNull())
        return nullptr;
    return &it->second;
}

QString readString(const cloud::MapValue &data, const char *key, const QString &fallback)
{
    const cloud::Value *value = present(data, key);
    if (!value)
        return fallback;
    // The default stands in for absence only; a number stored under a text field raises an error
    // instead of being converted.
    if (!value->isString())
        throw FormatException(QStringLiteral("global user field \"%1\" is not a string: %2")
                                  .arg(QString::fromLatin1(key), value->toDebugString()));
    return value->toString();
}

// Follows the same rule as readString: absent or null gives the fallback, and a text such as
// "true" is refused.
bool readBool(const cloud::MapValue &data, const char *key, bool fallback)
{
    const cloud::Value *value = present(data, key);
    if (!value)
        return fallback;
    if (!value->isBoolean())
        throw FormatException(QStringLiteral("global user field \"%1\" is not a boolean: %2")
                                  .arg(QString::fromLatin1(key), value->toDebugString()));
    return value->toBool();
}

} // namespace

GlobalUser::GlobalUser(QString id, QString companyId, QString email, QString productId,
                       bool isActive, bool emailVerificationRequired)
    : id_(std::move(id))
    , companyId_(std::move(companyId))
    , email_(std::move(email))
    , productId_(std::move(productId))
    , isActive_(isActive)
    , emailVerificationRequired_(emailVerificationRequired)
{
}

// The id comes from the document's name, not its content. With an empty map the user is active,
// needs no email verification, has the default product and has empty company and email texts.
GlobalUser GlobalUser::fromFirestore(const QString &documentId, const cloud::MapValue &data)
{
    return GlobalUser(documentId,
                      readString(data, kCompanyIdKey, QString()),
                      readString(data, kEmailKey, QString()),
                      readString(data, kProductIdKey, QString::fromLatin1(kDefaultProductId)),
                      readBool(data, kIsActiveKey, true),
                      readBool(data, kEmailVerificationRequiredKey, false));
}

cloud::MapValue GlobalUser::toFirestore() const
{
    cloud::MapValue data{
        {QString::fromLatin1(kCompanyIdKey), companyId_},
        {QString::fromLatin1(kEmailKey), email_},
        {QString::fromLatin1(kProductIdKey), productId_},
        {QString::fromLatin1(kIsActiveKey), isActive_},
    };
    // Written only when true. Leaving it out loses nothing, because fromFirestore reads an absent
    // field as false.
    if (emailVerificationRequired_)
        data.emplace(QString::fromLatin1(kEmailVerificationRequiredKey), true);
    return data;
}

// Copies the whole object first, so the id and the other fields carry over unchanged.
GlobalUser GlobalUser::withCompanyId(QString companyId) const
{
    GlobalUser copy = *this;
    copy.companyId_ = std::move(companyId);
    return copy;
}

GlobalUser GlobalUser::withEmail(QString email) const
{
    GlobalUser copy = *this;
    copy.email_ = std::move(email);
    return copy;
}

GlobalUser GlobalUser::withProductId(QString productId) const
{
    GlobalUser copy = *this;
    copy.productId_ = std::move(productId);
    return copy;
}

GlobalUser GlobalUser::withIsActive(bool isActive) const
{
    GlobalUser copy = *this;
    copy.isActive_ = isActive;
    return copy;
}

GlobalUser GlobalUser::withEmailVerificationRequired(bool required) const
{
    GlobalUser copy = *this;
    copy.emailVerificationRequired_ = required;
    return copy;
}

} // namespace core
