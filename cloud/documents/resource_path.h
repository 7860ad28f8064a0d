#pragma once

#include "cloud/cloud_export.h"

#include <QHashFunctions>
#include <QString>
#include <QStringList>

namespace cloud {

// A slash path to a collection (odd number of segments) or a document (even number). Every
// segment is a valid id, so a path built from outside input can only ever address what its
// segments say.
class KORVALINE_CLOUD_EXPORT ResourcePath {
public:
    ResourcePath() = default;

    // Parses and validates; a bad path or id fails with "invalid-argument".
    static ResourcePath parse(const QString &path);
    static ResourcePath collection(const QString &path);
    static ResourcePath document(const QString &path);
    // Checks one id: non-empty, no "/", not "." or "..", not of the reserved form __x__, at most
    // 1,500 bytes of UTF-8. Fails with "invalid-argument" naming what is wrong.
    static void validateId(const QString &id);

    const QStringList &segments() const { return segments_; }
    bool isEmpty() const { return segments_.isEmpty(); }
    bool isDocument() const { return !segments_.isEmpty() && segments_.size() % 2 == 0; }
    bool isCollection() const { return segments_.size() % 2 == 1; }
    QString lastSegment() const { return segments_.isEmpty() ? QString() : segments_.back(); }
    ResourcePath parent() const;
    // Adds one validated id.
    ResourcePath child(const QString &id) const;
    QString toString() const { return segments_.join(QLatin1Char('/')); }

    friend bool operator==(const ResourcePath &a, const ResourcePath &b) { return a.segments_ == b.segments_; }
    friend bool operator<(const ResourcePath &a, const ResourcePath &b) { return a.segments_ < b.segments_; }
    friend size_t qHash(const ResourcePath &path, size_t seed = 0) { return qHashRange(path.segments_.begin(), path.segments_.end(), seed); }

private:
    QStringList segments_;
};

} // namespace cloud
