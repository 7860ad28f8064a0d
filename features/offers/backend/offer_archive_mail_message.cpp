/*
 * Assembles the raw bytes of one archive e-mail: headers, a text part and, if there are PDF bytes,
 * an attachment. Header texts and file names are first reduced to forms that cannot break a header
 * line, while body and PDF travel as base64. build() reads the message's fields without changing
 * them.
 */
#include "features/offers/backend/offer_archive_mail_message.h"
#include "features/features_namespace.h"

#include <QUuid>

namespace features::offers {

namespace {

const QByteArray kCrlf = QByteArrayLiteral("\r\n");

// Line breaks fall outside the range, so a text that passes fits on one header line. An empty text
// passes.
bool isPrintableAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

// RFC 2047: a text beyond printable ASCII as UTF-8 base64 words short enough for one line
// each, split between characters.
QByteArray encodedWords(const QString &text)
{
    if (isPrintableAscii(text))
        return text.toLatin1();
    QByteArray out;
    QString chunk;
    const auto flush = [&] {
        if (chunk.isEmpty())
            return;
        // A line break followed by a space continues the same header; without the space the next
        // word would be read as a new one.
        if (!out.isEmpty())
            out += kCrlf + ' ';
        out += "=?UTF-8?B?" + chunk.toUtf8().toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Dropping control characters keeps a line break in a subject from starting another
        // header.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            continue;
        chunk += c;
        // Both halves of a surrogate pair must land in the same word, as neither is valid UTF-8
        // alone.
        if (c.isHighSurrogate() && i + 1 < text.size())
            chunk += text.at(++i);
        // At most 35 bytes wait before a character of up to 4 is added, so a word holds 39 at
        // most: 52 base64 characters plus 12 of framing make 64, below RFC 2047's limit of 75.
        if (chunk.toUtf8().size() >= 36)
            flush();
    }
    flush();
    return out;
}

QByteArray base64Lines(const QByteArray &data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    // Room for two bytes per full line and two for a partial last one: 100 encoded characters need
    // 104.
    out.reserve(encoded.size() + encoded.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        out += encoded.mid(i, 76) + kCrlf;
    return out;
}

// Quotes and backslashes pass unchanged, so the name must have gone through safeFileName first.
QByteArray asciiFileName(const QString &name)
{
    QByteArray fallback;
    for (const QChar c : name)
        fallback += (c.unicode() >= 0x20 && c.unicode() <= 0x7e) ? char(c.unicode()) : '_';
    return fallback;
}

// RFC 2231: filename*=UTF-8''percent-encoded, beside a plain ASCII fallback for older readers.
QByteArray dispositionFileName(const QString &name)
{
    const QByteArray fallback = "filename=\"" + asciiFileName(name) + "\"";
    if (isPrintableAscii(name))
        return fallback;
    // "ü.pdf" becomes filename="_.pdf" followed by filename*=UTF-8''%C3%BC.pdf.
    return fallback + ";" + kCrlf + " filename*=UTF-8''" + name.toUtf8().toPercentEncoding(QByteArrayLiteral("!#$&+-.^_`|~"));
}

} // namespace

// Offending characters are removed, not replaced: "a/b.pdf" becomes "ab.pdf".
QString OfferArchiveMailMessage::safeFileName(const QString &fileName)
{
    QString name;
    for (const QChar c : fileName) {
        if (c.category() == QChar::Other_Control || c == u'"' || c == u'\\' || c == u'/' || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            continue;
        name += c;
    }
    name = name.trimmed();
    return name.isEmpty() ? QStringLiteral("attachment.pdf") : name;
}

QByteArray OfferArchiveMailMessage::build() const
{
    // Base64 has no underscore, so no encoded line can match the boundary.
    const QByteArray boundary = "=_korvaline_" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    QByteArray m;
    m += "From: " + encodedWords(kSenderName) + " <" + fromEmail.toLatin1() + ">" + kCrlf;
    m += "To: " + recipients.join(QStringLiteral(", ")).toLatin1() + kCrlf;
    m += "Subject: " + encodedWords(subject) + kCrlf;
    m += "Date: " + date.toString(Qt::RFC2822Date).toLatin1() + kCrlf;
    // An id that would break the angle brackets is discarded, and the next line generates one, as
    // it does for an empty id.
    const QString id = isPrintableAscii(messageId) && !messageId.contains(u'<') && !messageId.contains(u'>') && !messageId.contains(u' ')
        ? messageId
        : QString();
    m += "Message-ID: <" + (id.isEmpty() ? QUuid::createUuid().toString(QUuid::Id128).toLatin1() + "@korvaline" : id.toLatin1()) + ">" + kCrlf;
    m += "MIME-Version: 1.0" + kCrlf;
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"" + kCrlf + kCrlf;

    m += "--" + boundary + kCrlf;
    m += "Content-Type: text/plain; charset=UTF-8" + kCrlf;
    m += "Content-Transfer-Encoding: base64" + kCrlf + kCrlf;
    QString text = body;
    // Reducing to bare line feeds first keeps an existing "\r\n" from turning into "\r\r\n".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
    m += base64Lines(text.toUtf8());

    if (!pdf.isEmpty()) {
        const QString name = safeFileName(pdfFileName);
        m += "--" + boundary + kCrlf;
        m += "Content-Type: application/pdf; name=\"" + asciiFileName(name) + "\"" + kCrlf;
        m += "Content-Transfer-Encoding: base64" + kCrlf;
        m += "Content-Disposition: attachment; " + dispositionFileName(name) + kCrlf + kCrlf;
        m += base64Lines(pdf);
    }
    // The trailing dashes mark the end of the last part, with or without an attachment.
    m += "--" + boundary + "--" + kCrlf;
    return m;
}

} // namespace features::offers
