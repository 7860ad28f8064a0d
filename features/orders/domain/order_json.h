#pragma once

#include "cloud/documents/value.h"
#include "features/features_namespace.h"
#include "features/orders/domain/order.h"

#include <QJsonObject>
#include <QString>

namespace cloud {
class DocumentSnapshot;
}

namespace features::orders {

// The two stored forms of an order: the plain map (the device cache keeps its JSON text) and
// the document in "orders" under the product root, which is the same map with its eight
// top-level instants as timestamps. One reader serves both and every older layout.
class OrderJson {
public:
    // Optional keys only when they hold something (see the writing rules beside each key).
    static QJsonObject toJson(const Order &order);
    // Written whole: a key the map leaves out is removed from the stored document.
    static cloud::MapValue toFirestore(const Order &order);

    // Throws core::FormatException when a required key is missing, a key holds another kind of
    // value than its own, or a date text does not parse.
    static Order fromJson(const QJsonObject &json);
    // The document id replaces any stored "id". A "createdAt" that is neither a timestamp nor a
    // text, or a present top-level date of another kind, throws core::FormatException
    // "Unsupported order date value: " followed by the value.
    static Order fromFirestore(const QString &documentId, const cloud::MapValue &data);
    static Order fromDocument(const cloud::DocumentSnapshot &doc);

    // The eight top-level instants that the document keeps as timestamps.
    static const QStringList &timestampKeys();
};

} // namespace features::orders
