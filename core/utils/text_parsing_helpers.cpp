/*
 * Character-level checks and rewrites of text, with no locale and no state kept between calls.
 * Letters and digits mean ASCII only, through the two helpers at the top, so digits of other
 * scripts are refused or dropped. The checks answer false for empty text; the rewriting methods
 * return it empty.
 */
#include "core/utils/text_parsing_helpers.h"

namespace core {

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isAsciiLetterOrDigit(QChar c)
{
    return isAsciiDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

} // namespace

QString TextParsingHelpers::formatIntegerThousands(const QString &digits, const QString &separator)
{
    if (digits.isEmpty())
        return digits;
    const bool negative = digits.startsWith(u'-');
    const QString body = negative ? digits.mid(1) : digits;
    if (body.isEmpty())
        return digits;

    QString grouped;
    grouped.reserve(body.size() + body.size() / 3 * separator.size() + 1);
    // The leftover digits go first so that the rest splits evenly: "12345" has head 2, giving "12"
    // and then "345". With "123456" head is 0, and the isEmpty test below keeps a separator from
    // leading the result.
    const qsizetype head = body.size() % 3;
    if (head > 0)
        grouped += body.left(head);
    for (qsizetype i = head; i < body.size(); i += 3) {
        if (!grouped.isEmpty())
            grouped += separator;
        grouped += body.mid(i, 3);
    }
    return negative ? u'-' + grouped : grouped;
}

bool TextParsingHelpers::isLocalizedNumericInput(const QString &text)
{
    if (text.isEmpty())
        return false;
    // Only the characters are checked, not the shape of a number: "-" and "1,,2" pass, so a caller
    // still has to handle a failed conversion.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (isAsciiDigit(c) || c == u',' || c == u'.')
            continue;
        if (c == u'-' && i == 0)
            continue;
        return false;
    }
    return true;
}

bool TextParsingHelpers::isValidEmail(const QString &text)
{
    if (text.isEmpty() || text.size() > 254)
        return false;
    const qsizetype at = text.indexOf(u'@');
    // An index of -1 means no "@" and 0 an empty local part; the second search refuses another
    // "@".
    if (at <= 0 || text.indexOf(u'@', at + 1) >= 0)
        return false;

    const QString local = text.left(at);
    const QString domain = text.mid(at + 1);
    for (const QChar c : local) {
        if (!isAsciiLetterOrDigit(c) && c != u'.' && c != u'_' && c != u'-')
            return false;
    }
    if (domain.isEmpty() || !domain.contains(u'.'))
        return false;
    for (const QChar c : domain) {
        if (!isAsciiLetterOrDigit(c) && c != u'.' && c != u'-')
            return false;
    }
    // Length of what follows the last dot: "b.com" gives 5 - 1 - 1 = 3, and a trailing dot gives
    // 0, which is refused.
    const qsizetype lastLabel = domain.size() - domain.lastIndexOf(u'.') - 1;
    return lastLabel >= 2 && lastLabel <= 4;
}

QString TextParsingHelpers::sanitizeFileName(const QString &text)
{
    QString cleaned = text;
    for (QChar &c : cleaned) {
        switch (c.unicode()) {
        case u'\\': case u'/': case u':': case u'*': case u'?': case u'"': case u'<': case u'>': case u'|':
            c = u' ';
            break;
        default:
            break;
        }
    }
    // Trimmed after the replacement, so refused characters at the ends vanish too: "a/b?" becomes
    // "a b". Text made only of them ends up empty.
    cleaned = cleaned.trimmed();

    QString collapsed;
    collapsed.reserve(cleaned.size());
    bool inRun = false;
    for (const QChar c : cleaned) {
        const bool blank = c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
        if (blank) {
            if (!inRun)
                collapsed += u' ';
            inRun = true;
        } else {
            collapsed += c;
            inRun = false;
        }
    }
    return collapsed;
}

QString TextParsingHelpers::digitsOnly(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (isAsciiDigit(c))
            digits += c;
    }
    return digits;
}

QString TextParsingHelpers::keepDigitsAnd(const QString &text, const QString &allowed)
{
    QString kept;
    for (const QChar c : text) {
        if (isAsciiDigit(c) || allowed.contains(c))
            kept += c;
    }
    return kept;
}

} // namespace core
