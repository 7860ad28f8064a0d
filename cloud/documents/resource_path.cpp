/*
 * Builds paths whose segments have all passed validateId, and throws an invalid-argument
 * BackEndException for anything else. parse checks the whole text, and collection and document add
 * the test on the number of segments. parent and child start from a path that is already valid, so
 * child checks only the new id and the length, and parent checks nothing.
 */
#include "cloud/documents/resource_path.h"

#include "cloud/back_end_exception.h"
#include "cloud/documents/document_constants.h"

#include <algorithm>

namespace cloud {

namespace {

// Never returns, so each check below can rely on the earlier ones having passed.
[[noreturn]] void invalid(const QString &message)
{
    throw BackEndException(documents::kPlugin, codes::kInvalidArgument, message);
}

} // namespace

void ResourcePath::validateId(const QString &id)
{
    // Ids are nearly always printable ASCII (every id the store hands out is): such an id has one
    // byte per character and no control character, so it needs none of the Unicode checks below.
    const bool printableAscii = std::all_of(id.cbegin(), id.cend(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; });
    // This shortcut repeats the rules below in one condition. A rule added there must be added
    // here too, or plain ASCII ids would skip it.
    if (printableAscii && !id.isEmpty() && id.size() <= documents::kMaxIdBytes && !id.contains(QLatin1Char('/'))
        && id != QLatin1String(".") && id != QLatin1String("..")
        && !(id.size() >= 4 && id.startsWith(QLatin1String("__")) && id.endsWith(QLatin1String("__"))))
        return;
    if (id.isEmpty())
        invalid(QStringLiteral("An id must not be empty."));
    if (id.contains(QLatin1Char('/')))
        invalid(QStringLiteral("The id \"%1\" must not contain \"/\".").arg(id));
    if (id == QLatin1String(".") || id == QLatin1String(".."))
        invalid(QStringLiteral("The id \"%1\" is not allowed.").arg(id));
    // The length test keeps "__" and "___" allowed: their leading and trailing underscores
    // overlap, and they are not of the form __x__.
    if (id.size() >= 4 && id.startsWith(QLatin1String("__")) && id.endsWith(QLatin1String("__")))
        invalid(QStringLiteral("The id \"%1\" is reserved.").arg(id));
    // The limit counts bytes, not characters: "é" is one character but two bytes.
    const QByteArray utf8 = id.toUtf8();
    if (utf8.size() > documents::kMaxIdBytes)
        invalid(QStringLiteral("An id must not be longer than %1 bytes.").arg(documents::kMaxIdBytes));
    // An id that does not survive UTF-8 (a lone surrogate) would name another document once
    // stored; control characters hide in logs and file names.
    if (QString::fromUtf8(utf8) != id)
        invalid(QStringLiteral("An id must be valid Unicode text."));
    for (const QChar c : id) {
        if (c.category() == QChar::Other_Control)
            invalid(QStringLiteral("An id must not hold control characters."));
    }
}

ResourcePath ResourcePath::parse(const QString &path)
{
    if (path.isEmpty())
        invalid(QStringLiteral("A path must not be empty."));
    ResourcePath result;
    // split keeps empty parts, so "/a", "a/" and "a//b" each yield an empty segment and are
    // refused below.
    const QStringList parts = path.split(QLatin1Char('/'));
    if (parts.size() > documents::kMaxPathSegments)
        invalid(QStringLiteral("A path must not have more than %1 segments.").arg(documents::kMaxPathSegments));
    for (const QString &part : parts) {
        // Tested ahead of validateId so that the message can name the whole path.
        if (part.isEmpty())
            invalid(QStringLiteral("The path \"%1\" holds an empty segment.").arg(path));
        validateId(part);
    }
    // Assigned only after every part has passed.
    result.segments_ = parts;
    return result;
}

ResourcePath ResourcePath::collection(const QString &path)
{
    ResourcePath result = parse(path);
    // "a/b/c" has three segments and passes; "a/b" names a document and fails.
    if (!result.isCollection())
        invalid(QStringLiteral("\"%1\" is not a collection path: it needs an odd number of segments.").arg(path));
    return result;
}

ResourcePath ResourcePath::document(const QString &path)
{
    ResourcePath result = parse(path);
    if (!result.isDocument())
        invalid(QStringLiteral("\"%1\" is not a document path: it needs an even number of segments.").arg(path));
    return result;
}

// A document gives its collection, and a subcollection gives the document that holds it. A path of
// one segment, like an empty one, gives an empty path.
ResourcePath ResourcePath::parent() const
{
    ResourcePath result;
    result.segments_ = segments_.mid(0, segments_.size() - 1);
    return result;
}

ResourcePath ResourcePath::child(const QString &id) const
{
    validateId(id);
    // Uses >= because one segment is still to be added, where parse tests the finished count with
    // >.
    if (segments_.size() >= documents::kMaxPathSegments)
        invalid(QStringLiteral("A path must not have more than %1 segments.").arg(documents::kMaxPathSegments));
    ResourcePath result;
    result.segments_ = segments_;
    result.segments_.append(id);
    return result;
}

} // namespace cloud
