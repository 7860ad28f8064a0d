#pragma once

#include "features/features_namespace.h"

#include <QJsonObject>
#include <QString>

namespace features::orders {

struct Order;

// The tank a revision asks for, in the terms of the order's own tank fields. `material` is the
// material label in the language that was in use when the configuration was taken.
struct OrderRevisionRequestedConfiguration {
    qint64 aFull = 0;
    qint64 aHalf = 0;
    qint64 bFull = 0;
    qint64 bHalf = 0;
    qint64 hFull = 0;
    qint64 hHalf = 0;
    bool isStainless = false;
    bool isOfficial = false;
    double volume = 0.0;
    QString material;
    bool hasModuleConfiguration = true;

    static OrderRevisionRequestedConfiguration fromOrder(const Order &order);

    // All eleven keys, always.
    QJsonObject toJson() const;
    // The whole-module counts, "volume" and "material" are required; throws
    // core::FormatException otherwise or on a value of the wrong kind.
    static OrderRevisionRequestedConfiguration fromJson(const QJsonObject &json);

    friend bool operator==(const OrderRevisionRequestedConfiguration &,
                           const OrderRevisionRequestedConfiguration &) = default;
};

} // namespace features::orders
