#pragma once

#include "cloud/documents/timestamp.h"
#include "features/features_namespace.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace features::orders {

// One completed production stage: entry n of a run completes label n of its stage list.
struct OrderProductionStageEntry {
    QString stageLabel;
    std::optional<cloud::Timestamp> enteredAt;
    std::optional<QString> enteredByUserId;
    std::optional<QString> enteredByUserName;
    std::optional<QString> completionNotes;

    // Entries rebuilt from an old stage count carry only their label.
    bool hasEntryMetadata() const;

    // "completionNotes" only when it holds more than blanks, and then untrimmed.
    QJsonObject toJson() const;
    // "stageLabel" is required; throws core::FormatException on a missing label or a value of
    // the wrong kind.
    static OrderProductionStageEntry fromJson(const QJsonObject &json);

    friend bool operator==(const OrderProductionStageEntry &, const OrderProductionStageEntry &) = default;
};

} // namespace features::orders
