/*
 * Turns the compiler's type name into the source spelling. A "class " or "struct " prefix is
 * simply cut off; anything else goes through a small Itanium parser that moves one position
 * through the text and gives up on whatever it does not know, in which case the raw name is
 * returned.
 */
#include "core/utils/type_name.h"

#include <QStringList>

#include <optional>

namespace core {

namespace {

// One length-prefixed identifier of the Itanium scheme ("10StateError") at `pos`.
std::optional<QString> sourceName(const QByteArray &mangled, qsizetype &pos)
{
    qsizetype digits = pos;
    while (digits < mangled.size() && mangled.at(digits) >= '0' && mangled.at(digits) <= '9')
        ++digits;
    if (digits == pos)
        return std::nullopt;
    const qsizetype length = mangled.mid(pos, digits - pos).toLongLong();
    // A length too large for toLongLong comes back as 0 and is refused here. For "10StateError"
    // the digits end at 2, and 2 + 10 is exactly the size.
    if (length <= 0 || digits + length > mangled.size())
        return std::nullopt;
    pos = digits + length;
    return QString::fromLatin1(mangled.mid(digits, length));
}

// "10StateError", "St11logic_error", "N5cloud17FirebaseExceptionE", "NSt8ios_base7failureE".
std::optional<QString> itaniumClassName(const QByteArray &mangled)
{
    qsizetype pos = 0;
    const bool nested = mangled.startsWith('N');
    if (nested)
        ++pos;
    QStringList parts;
    if (mangled.mid(pos, 2) == "St") {
        parts << QStringLiteral("std");
        pos += 2;
    }
    while (pos < mangled.size() && mangled.at(pos) != 'E') {
        const std::optional<QString> part = sourceName(mangled, pos);
        if (!part)
            return std::nullopt;
        parts << *part;
        // ABI tags ("B5cxx11") are no part of the name the source spells.
        while (pos < mangled.size() && mangled.at(pos) == 'B') {
            ++pos;
            if (!sourceName(mangled, pos))
                return std::nullopt;
        }
        // Without the "N" wrapper there is only one identifier after the optional "St";
        // "N5cloud17FirebaseExceptionE" loops twice and yields "cloud::FirebaseException".
        if (!nested)
            break;
    }
    if (nested) {
        if (pos >= mangled.size() || mangled.at(pos) != 'E')
            return std::nullopt;
        ++pos;
    }
    // Leftover text means an unsupported form: "St6vectorIiE" stops at the "I" of its template
    // arguments.
    if (pos != mangled.size() || parts.isEmpty() || (parts.size() == 1 && parts.first() == QLatin1String("std")))
        return std::nullopt;
    return parts.join(QStringLiteral("::"));
}

} // namespace

QString readableTypeName(const std::type_info &type)
{
    const QByteArray name(type.name());
    // The Microsoft compiler writes the source name with its kind in front.
    for (const char *kind : {"class ", "struct "}) {
        if (name.startsWith(kind))
            return QString::fromLatin1(name.mid(qstrlen(kind)));
    }
    return itaniumClassName(name).value_or(QString::fromLatin1(name));
}

} // namespace core
