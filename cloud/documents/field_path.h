#pragma once

#include "cloud/cloud_export.h"

#include <QString>
#include <QStringList>

namespace cloud {

// The address of a field inside a document: a list of map keys. Written as text, the keys are
// joined by dots ("address.city"); a key that itself holds a dot can only be given through the
// segment constructor.
class KORVALINE_CLOUD_EXPORT FieldPath {
public:
    FieldPath() = default;
    explicit FieldPath(QStringList segments);

    // Splits dotted text into keys; an empty text or an empty key fails with "invalid-argument".
    static FieldPath fromDotted(const QString &dotted);
    // The pseudo field that stands for the document's id in where/orderBy.
    static FieldPath documentId();

    const QStringList &segments() const { return segments_; }
    int size() const { return int(segments_.size()); }
    bool isEmpty() const { return segments_.isEmpty(); }
    bool isDocumentId() const;
    // True when this path equals `other` or lies below it ("a.b" is inside "a").
    bool startsWith(const FieldPath &other) const;
    FieldPath parent() const;
    FieldPath child(const QString &key) const;
    QString toString() const;

    friend bool operator==(const FieldPath &a, const FieldPath &b) { return a.segments_ == b.segments_; }
    friend bool operator<(const FieldPath &a, const FieldPath &b) { return a.segments_ < b.segments_; }

private:
    QStringList segments_;
};

} // namespace cloud
