/*
 * Turns the firm's stored settings and a separately supplied password into what the mail library
 * needs to send a message. Reading is lenient: a missing or wrongly typed field becomes an empty
 * text, false or the default port, and nothing is refused at that stage. The judgement comes
 * afterwards in problem(), which checks the values read. submission() only copies them, so call
 * problem() or canSend() before it.
 */
#include "features/offers/backend/offer_archive_smtp_settings.h"
#include "features/features_namespace.h"

#include "core/utils/text_parsing_helpers.h"

#include <cmath>

namespace features::offers {

namespace {

QString textOf(const cloud::MapValue &map, const char *key)
{
    const auto found = map.find(QString::fromLatin1(key));
    return found != map.end() && found->second.isString() ? found->second.toString().trimmed() : QString();
}

// Only a stored boolean true counts: the text "true" or the number 1 reads as false. A malformed
// flag therefore leaves the sending off and bad certificates refused.
bool flagOf(const cloud::MapValue &map, const char *key)
{
    const auto found = map.find(QString::fromLatin1(key));
    return found != map.end() && found->second.isBoolean() && found->second.toBool();
}

// The default replaces a port that is absent or unreadable, not one out of range: 70000 comes back
// as 70000, so that problem() can report it instead of the mail quietly going to 587.
qint64 portOf(const cloud::MapValue &map)
{
    const auto found = map.find(QStringLiteral("smtpPort"));
    if (found == map.end() || found->second.isNull())
        return OfferArchiveSmtpSettings::kDefaultPort;
    const cloud::Value &value = found->second;
    if (value.isInteger())
        return value.toInteger();
    if (value.isDouble()) {
        const double d = value.toDouble();
        // Truncation turns 465.9 into 465 and 0.5 into 0, which problem() refuses. NaN and
        // infinity have no integer value, so they must be caught before the conversion.
        return std::isfinite(d) ? qint64(std::trunc(d)) : OfferArchiveSmtpSettings::kDefaultPort;
    }
    bool ok = false;
    // Text must be a whole integer: " 2525 " gives 2525, but "465.9" fails to parse and gives 587,
    // unlike the same figure stored as a number.
    const qint64 parsed = (value.isString() ? value.toString() : value.toDebugString()).trimmed().toLongLong(&ok);
    return ok ? parsed : OfferArchiveSmtpSettings::kDefaultPort;
}

bool hasControlCharacter(const QString &text)
{
    for (const QChar c : text) {
        // The two Unicode separators have categories of their own, so the control category alone
        // would let these line breaks through.
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return true;
    }
    return false;
}

// A host name or an address literal: it becomes part of a URL, so nothing that could name a
// user, a path or a second host gets through.
bool isHostName(const QString &host)
{
    if (host.isEmpty() || host.size() > 253)
        return false;
    // Only the characters inside the brackets are checked, not the form of the address. "[::1]"
    // passes; "[]" and a lone "[" fail on the length test below.
    if (host.startsWith(u'[') && host.endsWith(u']')) {
        for (const QChar c : host.mid(1, host.size() - 2)) {
            if (!(c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f') || c == u':' || c == u'.'))
                return false;
        }
        return host.size() > 2;
    }
    for (const QChar c : host) {
        // Compared by ASCII range because QChar::isLetter would admit letters of other alphabets.
        // A colon is refused too, so "mail.example.com:465" fails: the port belongs in its own
        // field.
        const bool asciiLetter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        if (!(asciiLetter || (c >= u'0' && c <= u'9') || c == u'.' || c == u'-'))
            return false;
    }
    return true;
}

} // namespace

OfferArchiveSmtpSettings OfferArchiveSmtpSettings::fromFirestore(const cloud::MapValue &config, QString password)
{
    OfferArchiveSmtpSettings s;
    s.enabled = flagOf(config, "enabled");
    s.smtpHost = textOf(config, "smtpHost");
    s.smtpPort = portOf(config);
    s.smtpUsername = textOf(config, "smtpUsername");
    s.smtpPassword = std::move(password);
    s.fromEmail = textOf(config, "fromEmail");
    s.useSsl = flagOf(config, "useSsl");
    s.ignoreBadCertificate = flagOf(config, "ignoreBadCertificate");
    const auto recipients = config.find(QStringLiteral("recipientEmails"));
    if (recipients != config.end() && recipients->second.isArray()) {
        for (const cloud::Value &entry : recipients->second.toArray()) {
            if (!entry.isString())
                continue;
            const QString address = entry.toString().trimmed();
            if (!address.isEmpty())
                s.recipientEmails << address;
        }
    }
    return s;
}

// The first problem found is the one returned. Each emptiness test stands before the test of form,
// so a missing value is not reported as a malformed one.
QString OfferArchiveSmtpSettings::problem(bool requireEnabled) const
{
    if (requireEnabled && !enabled)
        return QStringLiteral("the archive e-mail is switched off");
    if (smtpHost.isEmpty())
        return QStringLiteral("no SMTP host");
    if (!isHostName(smtpHost))
        return QStringLiteral("the SMTP host is not a host name");
    if (smtpPort < 1 || smtpPort > 65535)
        return QStringLiteral("the SMTP port is outside 1 to 65535");
    if (smtpUsername.isEmpty())
        return QStringLiteral("no SMTP user name");
    if (hasControlCharacter(smtpUsername))
        return QStringLiteral("the SMTP user name holds control characters");
    if (smtpPassword.isEmpty())
        return QStringLiteral("no SMTP password");
    if (fromEmail.isEmpty())
        return QStringLiteral("no sender address");
    if (!core::TextParsingHelpers::isValidEmail(fromEmail))
        return QStringLiteral("the sender address is not one valid address");
    if (recipientEmails.isEmpty())
        return QStringLiteral("no recipients");
    for (const QString &recipient : recipientEmails) {
        if (!core::TextParsingHelpers::isValidEmail(recipient))
            return QStringLiteral("a recipient is not one valid address");
    }
    return {};
}

cloud::SmtpSender::Submission OfferArchiveSmtpSettings::submission(QByteArray message) const
{
    cloud::SmtpSender::Submission s;
    s.host = smtpHost;
    // The narrowing keeps the value only because problem() has already held the port to 1 to
    // 65535.
    s.port = int(smtpPort);
    s.user = smtpUsername;
    s.password = smtpPassword;
    s.implicitTls = useSsl;
    // Set whatever useSsl says: that flag only chooses implicit TLS and does not switch the demand
    // for encryption off.
    s.requireTls = true;
    s.acceptBadCertificate = ignoreBadCertificate;
    s.envelopeFrom = fromEmail;
    s.recipients = recipientEmails;
    s.message = std::move(message);
    return s;
}

} // namespace features::offers
