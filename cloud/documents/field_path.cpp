/*
 * Builds and compares field addresses held as lists of keys. Both the segment constructor and
 * fromDotted refuse empty paths and empty keys. parent and child fill in a default-constructed
 * path instead, which does not run those checks.
 */
#include "cloud/documents/field_path.h"

#include "cloud/back_end_exception.h"
#include "cloud/documents/document_constants.h"

namespace cloud {

namespace {
const QString kDocumentIdKey = QStringLiteral("__name__");
}

FieldPath::FieldPath(QStringList segments)
    : segments_(std::move(segments))
{
    if (segments_.isEmpty())
        throw BackEndException(documents::kPlugin, codes::kInvalidArgument, QStringLiteral("A field path must not be empty."));
    for (const QString &segment : segments_) {
        if (segment.isEmpty())
            throw BackEndException(documents::kPlugin, codes::kInvalidArgument, QStringLiteral("A field path must not hold an empty key."));
    }
}

FieldPath FieldPath::fromDotted(const QString &dotted)
{
    if (dotted.isEmpty())
        throw BackEndException(documents::kPlugin, codes::kInvalidArgument, QStringLiteral("A field path must not be empty."));
    const QStringList parts = dotted.split(QLatin1Char('.'));
    // The constructor would refuse an empty key too; looking here first lets the message quote the
    // whole text. "a..b" splits into "a", "" and "b" and fails.
    for (const QString &part : parts) {
        if (part.isEmpty()) {
            throw BackEndException(documents::kPlugin, codes::kInvalidArgument,
                                    QStringLiteral("Invalid field path \"%1\": empty key.").arg(dotted));
        }
    }
    return FieldPath(parts);
}

FieldPath FieldPath::documentId()
{
    return FieldPath(QStringList{kDocumentIdKey});
}

bool FieldPath::isDocumentId() const
{
    return segments_.size() == 1 && segments_.front() == kDocumentIdKey;
}

bool FieldPath::startsWith(const FieldPath &other) const
{
    if (other.segments_.size() > segments_.size())
        return false;
    // Whole keys are compared, so "ab" is not inside "a" as it would be in a text comparison.
    for (qsizetype i = 0; i < other.segments_.size(); ++i) {
        if (segments_[i] != other.segments_[i])
            return false;
    }
    return true;
}

FieldPath FieldPath::parent() const
{
    // The parent of a one-key path is the empty path, which the segment constructor would refuse
    // with an exception.
    FieldPath result;
    result.segments_ = segments_.mid(0, segments_.size() - 1);
    return result;
}

FieldPath FieldPath::child(const QString &key) const
{
    FieldPath result;
    result.segments_ = segments_;
    result.segments_.append(key);
    return result;
}

QString FieldPath::toString() const
{
    // Not always reversible: the single key "a.b" and the keys "a", "b" give the same text.
    return segments_.join(QLatin1Char('.'));
}

} // namespace cloud
