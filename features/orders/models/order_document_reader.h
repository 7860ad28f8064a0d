#pragma once

#include "cloud/documents/timestamp.h"
#include "cloud/documents/value.h"
#include "features/features_namespace.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

namespace features::orders {

// OrderJsonReader's reads, taken straight from a stored document instead of its plain map: every
// read answers what OrderJsonReader answers for the map OrderDocumentDates::toPlainMap makes of
// the document, except that a timestamp read as a date is its own instant, never its text read
// back. A list of orders reads hundreds of documents, and the text round trip of every instant
// was most of what the list cost.
class OrderDocumentReader {
public:
    // `recordName` starts the failure messages ("Order", ...). The document is referred to, not
    // copied: it must outlive the reader.
    OrderDocumentReader(const cloud::MapValue &data, QString documentId, QString recordName);

    const QString &documentId() const { return documentId_; }
    bool isAbsent(const QString &key) const;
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
    const cloud::Value *find(const QString &key) const;

    const cloud::MapValue &data_;
    QString documentId_;
    QString recordName_;
};

} // namespace features::orders
