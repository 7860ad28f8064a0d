/*
 * Reads the archive e-mail settings from a Firestore map, writes their readable part back, and
 * decides whether they suffice to send. Reading never rejects a document: a missing or wrongly
 * typed value falls back to a default, and canSend judges the outcome.
 */
#include "features/offers/models/offer_archive_email_config.h"
#include "features/features_namespace.h"

#include <cmath>

namespace features::offers {

namespace {

// The pointer leads into the map itself, so it is valid only while the map lives unchanged; null
// means the key is missing.
const cloud::Value *find(const cloud::MapValue &data, const char *key)
{
    const auto it = data.find(QString::fromLatin1(key));
    return it == data.end() ? nullptr : &it->second;
}

bool readBool(const cloud::MapValue &data, const char *key)
{
    const cloud::Value *v = find(data, key);
    // Only a real boolean true counts, so the text "true" or the number 1 leaves the setting off.
    return v && v->isBoolean() && v->toBool();
}

QString readText(const cloud::MapValue &data, const char *key)
{
    const cloud::Value *v = find(data, key);
    return v && v->isString() ? v->toString() : QString();
}

// Range is not checked here: 70000 is kept as read, and canSend then refuses it.
qint64 readPort(const cloud::MapValue &data)
{
    const cloud::Value *v = find(data, "smtpPort");
    if (!v || v->isNull())
        return OfferArchiveEmailConfig::kDefaultPort;
    if (v->isInteger())
        return v->toInteger();
    if (v->isDouble()) {
        const double d = v->toDouble();
        // Converting a NaN, an infinity or a double beyond the 64-bit range to an integer is
        // undefined in C++, so such values take the default first. Within the limit 465.9 becomes
        // 465.
        if (!std::isfinite(d) || std::abs(d) > 9e15)
            return OfferArchiveEmailConfig::kDefaultPort;
        return qint64(std::trunc(d));
    }
    bool ok = false;
    // Trimmed before parsing, so " 2525 " gives 2525, while "25a" fails and gives the default.
    const qint64 parsed = (v->isString() ? v->toString() : v->toDebugString()).trimmed().toLongLong(&ok);
    return ok ? parsed : OfferArchiveEmailConfig::kDefaultPort;
}

QStringList readRecipients(const cloud::MapValue &data)
{
    const cloud::Value *v = find(data, "recipientEmails");
    QStringList recipients;
    if (!v || !v->isArray())
        return recipients;
    for (const cloud::Value &entry : v->toArray()) {
        if (!entry.isString())
            continue;
        // A list of "a", " " and 7 therefore leaves just "a".
        const QString address = entry.toString().trimmed();
        if (!address.isEmpty())
            recipients << address;
    }
    return recipients;
}

} // namespace

OfferArchiveEmailConfig OfferArchiveEmailConfig::fromFirestore(const cloud::MapValue &data)
{
    OfferArchiveEmailConfig config;
    config.enabled = readBool(data, "enabled");
    config.smtpHost = readText(data, "smtpHost").trimmed();
    config.smtpPort = readPort(data);
    config.smtpUsername = readText(data, "smtpUsername").trimmed();
    // The back end hands its copy of the password here; a client's document never has one.
    config.smtpPassword = readText(data, "smtpPassword");
    config.smtpPasswordSet = readBool(data, "smtpPasswordSet");
    config.fromEmail = readText(data, "fromEmail").trimmed();
    config.useSsl = readBool(data, "useSsl");
    config.ignoreBadCertificate = readBool(data, "ignoreBadCertificate");
    config.recipientEmails = readRecipients(data);
    return config;
}

cloud::MapValue OfferArchiveEmailConfig::toFirestore() const
{
    // Built separately because the list has to be wrapped in a cloud::Value of its own.
    cloud::ArrayValue recipients;
    for (const QString &address : recipientEmails)
        recipients.emplace_back(address);
    return {
        {QStringLiteral("enabled"), enabled},
        {QStringLiteral("smtpHost"), smtpHost},
        {QStringLiteral("smtpPort"), smtpPort},
        {QStringLiteral("smtpUsername"), smtpUsername},
        {QStringLiteral("fromEmail"), fromEmail},
        {QStringLiteral("useSsl"), useSsl},
        {QStringLiteral("ignoreBadCertificate"), ignoreBadCertificate},
        {QStringLiteral("recipientEmails"), cloud::Value(std::move(recipients))},
    };
}

bool OfferArchiveEmailConfig::canSend() const
{
    // A recipient list of blanks was already emptied on reading, so it fails here too.
    return enabled && !smtpHost.isEmpty() && !smtpUsername.isEmpty() && hasPassword() && !fromEmail.isEmpty()
        && !recipientEmails.isEmpty() && smtpPort >= 1 && smtpPort <= 65535;
}

} // namespace features::offers
