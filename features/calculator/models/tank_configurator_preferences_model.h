#pragma once

#include "features/features_namespace.h"

#include <QJsonObject>
#include <QString>

namespace features::calculator {

// The configurator's tank as remembered between runs under the "configurator_state" preference.
struct TankConfiguratorPreferencesModel {
    int aFull = 2;
    bool aHalf = false;
    int bFull = 2;
    bool bHalf = false;
    int hFull = 2;
    bool hHalf = false;
    bool isStainless = true;
    bool isOfficial = false;

    // Tolerant reading of whatever was stored: counts are brought into the configurator's
    // ranges and an axis without whole modules gets its half module, so a restored tank is
    // always one the counters can show.
    static TankConfiguratorPreferencesModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    // The stored text: the eight keys in the configurator's order ("aFull", "aHalf", "bFull",
    // "bHalf", "hFull", "hHalf", "isStainless", "isOfficial").
    QString toJsonText() const;

    friend bool operator==(const TankConfiguratorPreferencesModel &,
                           const TankConfiguratorPreferencesModel &) = default;
};

} // namespace features::calculator
