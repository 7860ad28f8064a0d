/*
 * Converts a tenant's profile between its stored map and the struct, and compares two profiles.
 * Reading is lenient: a missing key or a value of another type becomes an empty text instead of an
 * error, so a partial document still gives a profile. The reader and the writer spell the same key
 * names separately, so a renamed key must change in both.
 */
#include "features/offers/domain/offer_company_profile.h"
#include "features/features_namespace.h"

namespace features::offers {

namespace {

QString readString(const cloud::MapValue &data, const char *key)
{
    const auto it = data.find(QString::fromLatin1(key));
    if (it == data.end() || !it->second.isString())
        return QString();
    return it->second.toString().trimmed();
}

// Builds on readString, so a missing key, a value that is not text and a blank text such as "  "
// all end as no value.
std::optional<QString> readNullableString(const cloud::MapValue &data, const char *key)
{
    const QString text = readString(data, key);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

OfferCompanyProfile OfferCompanyProfile::fromFirestore(const cloud::MapValue &data)
{
    OfferCompanyProfile profile;
    profile.companyName = readString(data, "companyName");
    profile.address = readString(data, "address");
    profile.phone = readString(data, "phone");
    profile.contactLine = readString(data, "contactLine");
    profile.taxOfficeInfo = readString(data, "taxOfficeInfo");
    profile.jurisdictionCity = readString(data, "jurisdictionCity");
    profile.leftLogoBase64 = readNullableString(data, "leftLogoBase64");
    profile.rightLogoBase64 = readNullableString(data, "rightLogoBase64");
    return profile;
}

cloud::MapValue OfferCompanyProfile::toFirestore() const
{
    cloud::MapValue data{
        {QStringLiteral("companyName"), companyName},
        {QStringLiteral("address"), address},
        {QStringLiteral("phone"), phone},
        {QStringLiteral("contactLine"), contactLine},
        {QStringLiteral("taxOfficeInfo"), taxOfficeInfo},
        {QStringLiteral("jurisdictionCity"), jurisdictionCity},
    };
    // A present but empty logo is left out just like an absent one, so reading the map back gives
    // no logo in both cases.
    if (leftLogoBase64 && !leftLogoBase64->isEmpty())
        data.insert_or_assign(QStringLiteral("leftLogoBase64"), *leftLogoBase64);
    if (rightLogoBase64 && !rightLogoBase64->isEmpty())
        data.insert_or_assign(QStringLiteral("rightLogoBase64"), *rightLogoBase64);
    return data;
}

// Texts are compared exactly, without trimming, so a trailing blank counts as a difference.
bool offerCompanyProfileEquals(const OfferCompanyProfile &a, const OfferCompanyProfile &b)
{
    return a.companyName == b.companyName && a.address == b.address && a.phone == b.phone
        && a.contactLine == b.contactLine && a.taxOfficeInfo == b.taxOfficeInfo
        && a.jurisdictionCity == b.jurisdictionCity && a.leftLogoBase64 == b.leftLogoBase64
        && a.rightLogoBase64 == b.rightLogoBase64;
}

} // namespace features::offers
