#pragma once

#include "cloud/documents/timestamp.h"
#include "features/features_namespace.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

namespace features::orders {

// Strict reads of one stored map of the orders feature (an order, a run, a stage entry, a
// revision, a financial record). A null reads as missing; a key that is there must hold its kind,
// so a damaged record fails as a whole with core::FormatException instead of turning into a
// record with made-up values.
class OrderJsonReader {
public:
    // `recordName` starts the failure messages ("Order", "Financial record", ...).
    OrderJsonReader(const QJsonObject &json, QString recordName);

    const QJsonObject &json() const { return json_; }
    bool isAbsent(const QString &key) const;
    QJsonValue value(const QString &key) const { return json_.value(key); }

    QString requiredText(const QString &key) const;
    std::optional<QString> optionalText(const QString &key) const;
    QString text(const QString &key, const QString &fallback) const { return optionalText(key).value_or(fallback); }

    bool requiredFlag(const QString &key) const;
    std::optional<bool> optionalFlag(const QString &key) const;
    bool flag(const QString &key, bool fallback) const { return optionalFlag(key).value_or(fallback); }

    // Any number, taken as a real.
    double requiredNumber(const QString &key) const;
    std::optional<double> optionalNumber(const QString &key) const;
    double number(const QString &key, double fallback) const { return optionalNumber(key).value_or(fallback); }

    // A number without a fraction.
    qint64 requiredWhole(const QString &key) const;
    std::optional<qint64> optionalWhole(const QString &key) const;
    qint64 whole(const QString &key, qint64 fallback) const { return optionalWhole(key).value_or(fallback); }

    // A text that must parse as an ISO 8601 date-time.
    cloud::Timestamp requiredDate(const QString &key) const;
    // None for a missing key, an empty text or a value of another kind; a text that does not
    // parse fails the read.
    std::optional<cloud::Timestamp> optionalDate(const QString &key) const;

    // The text form of every element of a list; an empty list for anything else.
    QStringList textForms(const QString &key) const;
    // Only the elements that are texts (and, when asked, not empty), in their order.
    QStringList texts(const QString &key, bool skipEmpty = false) const;

    [[noreturn]] void failType(const QString &key, const char *expected) const;

    static std::optional<qint64> wholeValue(const QJsonValue &value);
    // A real without a fraction, within the range where reals still tell whole numbers apart.
    static std::optional<qint64> wholeReal(double number);
    // How `textForms` writes one element: a text as it is, anything else in its JSON form.
    static QString textForm(const QJsonValue &value);

private:
    const QJsonObject &json_;
    QString recordName_;
};

} // namespace features::orders
