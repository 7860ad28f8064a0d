#include "features/offers/backend/offer_archive_pdf_check.h"
#include "features/features_namespace.h"

#include <QRegularExpression>
#include <QString>

namespace features::offers {

namespace {

// How far from the end the end-of-file marker may sit (writers add a line break or padding).
constexpr qsizetype kTailWindow = 1024;

bool isPdfWhiteSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

qsizetype skipWhiteSpace(const QByteArray &bytes, qsizetype at)
{
    while (at < bytes.size() && isPdfWhiteSpace(bytes.at(at)))
        ++at;
    return at;
}

bool hasHeader(const QByteArray &bytes)
{
    // "%PDF-" and a version such as 1.4 or 2.0.
    return bytes.size() > 8 && bytes.startsWith("%PDF-") && bytes.at(5) >= '1' && bytes.at(5) <= '2' && bytes.at(6) == '.'
        && bytes.at(7) >= '0' && bytes.at(7) <= '9';
}

// The offset named by the last "startxref" before the end-of-file marker; -1 when there is none
// or it does not lie inside the document.
qsizetype crossReferenceOffset(const QByteArray &bytes)
{
    const qsizetype tailStart = qMax<qsizetype>(0, bytes.size() - kTailWindow);
    const qsizetype eof = bytes.lastIndexOf("%%EOF");
    if (eof < tailStart)
        return -1;
    const qsizetype keyword = bytes.lastIndexOf("startxref", eof);
    if (keyword < 0)
        return -1;
    qsizetype at = skipWhiteSpace(bytes, keyword + 9);
    const qsizetype digits = at;
    qint64 offset = 0;
    while (at < eof && bytes.at(at) >= '0' && bytes.at(at) <= '9' && at - digits < 12)
        offset = offset * 10 + (bytes.at(at++) - '0');
    if (at == digits || skipWhiteSpace(bytes, at) != eof || offset >= keyword)
        return -1;
    return qsizetype(offset);
}

bool namesRoot(const QByteArray &dictionary)
{
    static const QRegularExpression root(QStringLiteral(R"(/Root\s*\d+\s+\d+\s+R)"));
    return root.match(QString::fromLatin1(dictionary)).hasMatch();
}

bool hasCrossReference(const QByteArray &bytes, qsizetype offset)
{
    if (bytes.mid(offset, 4) == "xref") {
        const qsizetype trailer = bytes.indexOf("trailer", offset);
        if (trailer < 0)
            return false;
        const qsizetype end = bytes.indexOf(">>", trailer);
        return end > trailer && namesRoot(bytes.mid(trailer, end - trailer));
    }
    // A cross-reference stream: "n g obj << /Type /XRef ... /Root n g R ... >> stream".
    static const QRegularExpression object(QStringLiteral(R"(^\d+\s+\d+\s+obj\s*<<)"));
    const QString head = QString::fromLatin1(bytes.mid(offset, 4096));
    if (!object.match(head).hasMatch())
        return false;
    const qsizetype stream = head.indexOf(QStringLiteral("stream"));
    const QString dictionary = stream < 0 ? head : head.left(stream);
    static const QRegularExpression xrefType(QStringLiteral(R"(/Type\s*/XRef\b)"));
    return xrefType.match(dictionary).hasMatch() && namesRoot(dictionary.toLatin1());
}

bool hasPageObject(const QByteArray &bytes)
{
    // /Type /Page, not /Pages: a name ends at white space or a delimiter.
    static const QRegularExpression page(QStringLiteral(R"(/Type\s*/Page(?=[\s/<>\[\]()%]))"));
    return page.match(QString::fromLatin1(bytes)).hasMatch();
}

} // namespace

bool OfferArchivePdfCheck::isPdfWithPages(const QByteArray &bytes)
{
    if (!hasHeader(bytes))
        return false;
    const qsizetype offset = crossReferenceOffset(bytes);
    return offset > 0 && hasCrossReference(bytes, offset) && hasPageObject(bytes);
}

} // namespace features::offers
