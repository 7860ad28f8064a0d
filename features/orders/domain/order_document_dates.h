#pragma once

#include "cloud/documents/value.h"
#include "features/features_namespace.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <optional>

namespace features::orders {

class OrderDocumentReader;

// The road from a document of the orders feature to the plain map its reader takes: the
// document keeps its top-level instants as timestamps, the map as local ISO text.
class OrderDocumentDates {
public:
    // The document as a plain map, with `documentId` as "id" and each of `requiredKey` and
    // `optionalKeys` decoded (a missing or null optional key stays out). A timestamp becomes the
    // local ISO text of its instant, a text stays as it is, and anything else throws
    // core::FormatException `unsupportedMessage` followed by the value ("null" for none).
    static QJsonObject toPlainMap(const cloud::MapValue &data, const QString &documentId, const QString &requiredKey,
                                  const QStringList &optionalKeys, const QString &unsupportedMessage);
    static QJsonValue decode(const cloud::Value &value, const QString &unsupportedMessage);
    // The failure `toPlainMap` would throw for the document's dates, in the same order, for a
    // reader that takes the document as it is.
    static void checkKinds(const OrderDocumentReader &read, const QString &requiredKey,
                           std::initializer_list<std::reference_wrapper<const QString>> optionalKeys,
                           const QString &unsupportedMessage);
    // `key` as the timestamp `at` when there is one. Taken from the record, never re-read from
    // the local text, which names no instant in the hour a clock is set back.
    static void encode(cloud::MapValue &document, const QString &key, const std::optional<cloud::Timestamp> &at);
};

} // namespace features::orders
