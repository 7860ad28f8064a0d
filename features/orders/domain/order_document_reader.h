#pragma once

#include "cloud/documents/timestamp.h"
#include "cloud/documents/value.h"
#include "features/features_namespace.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>

#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace features::orders {

// The keys one kind of record reads, given as the reader's own constants. A reader over a
// document places the document's entries under them in one walk over both sorted lists, and a
// read then finds a key that is one of these very objects without a search of the document. A
// read of any other key, even an equal text, searches as usual.
class OrderDocumentKeys {
public:
    OrderDocumentKeys(std::initializer_list<std::reference_wrapper<const QString>> keys);

private:
    friend class OrderDocumentReader;
    // The place of `key` when it is one of the keys (the same object), else -1.
    qsizetype placeOf(const QString &key) const;

    // In the order of a document's keys, each with its place.
    std::vector<std::pair<const QString *, qsizetype>> byName_;
    // By address, for the reads.
    std::vector<std::pair<const QString *, qsizetype>> byAddress_;
};

// OrderJsonReader's reads, taken straight from a stored document instead of its plain map: every
// read answers what OrderJsonReader answers for the map OrderDocumentDates::toPlainMap makes of
// the document, except that a timestamp read as a date is its own instant, never its text read
// back. A list of orders reads hundreds of documents, and the text round trip of every instant
// was most of what the list cost.
class OrderDocumentReader {
public:
    // `recordName` starts the failure messages ("Order", ...). The document and the keys are
    // referred to, not copied: they must outlive the reader.
    OrderDocumentReader(const cloud::MapValue &data, QString documentId, QString recordName,
                        const OrderDocumentKeys *keys = nullptr);

    const QString &documentId() const { return documentId_; }
    bool isAbsent(const QString &key) const;
    // The stored value; null for a missing key.
    const cloud::Value *field(const QString &key) const;
    // The value as the plain map holds it: undefined for a missing key.
    QJsonValue value(const QString &key) const;

    QString requiredText(const QString &key) const;
    std::optional<QString> optionalText(const QString &key) const;
    QString text(const QString &key, const QString &fallback) const { return optionalText(key).value_or(fallback); }

    std::optional<bool> optionalFlag(const QString &key) const;
    bool flag(const QString &key, bool fallback) const { return optionalFlag(key).value_or(fallback); }

    double requiredNumber(const QString &key) const;
    std::optional<double> optionalNumber(const QString &key) const;

    qint64 requiredWhole(const QString &key) const;
    std::optional<qint64> optionalWhole(const QString &key) const;
    qint64 whole(const QString &key, qint64 fallback) const { return optionalWhole(key).value_or(fallback); }

    // A timestamp, or a text that must parse as an ISO 8601 date-time.
    cloud::Timestamp requiredDate(const QString &key) const;
    // A timestamp; none for a missing key, an empty text or a value of another kind; a text that
    // does not parse fails the read.
    std::optional<cloud::Timestamp> optionalDate(const QString &key) const;

    QStringList textForms(const QString &key) const;
    QStringList texts(const QString &key, bool skipEmpty = false) const;

    [[noreturn]] void failType(const QString &key, const char *expected) const;

private:
    const cloud::MapValue &data_;
    QString documentId_;
    QString recordName_;
    const OrderDocumentKeys *keys_;
    // The document's value under each of the keys, null where it has none.
    QVarLengthArray<const cloud::Value *, 96> placed_;
};

} // namespace features::orders
