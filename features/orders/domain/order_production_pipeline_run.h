#pragma once

#include "cloud/documents/timestamp.h"
#include "features/features_namespace.h"
#include "features/orders/domain/order_production_stage_entry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <optional>

namespace features::orders {

// One pass of an order through the production stages: the pass begun at approval has revision
// number 0, and every approved revision starts a pass of its own with the stages of that day.
struct OrderProductionPipelineRun {
    qint64 revisionNumber = 0;
    QStringList stageSnapshot;
    QList<OrderProductionStageEntry> completedStages;
    std::optional<cloud::Timestamp> startedAt;

    OrderProductionPipelineRun copyWith(QList<OrderProductionStageEntry> newCompletedStages) const;

    QJsonObject toJson() const;
    // Elements of "completedStages" that are not maps are skipped; a malformed entry map fails.
    static OrderProductionPipelineRun fromJson(const QJsonObject &json);

    // The elements of `value` that are maps, each read as an entry; none for anything but a list.
    static QList<OrderProductionStageEntry> entriesFromJson(const QJsonValue &value);
    static QJsonArray entriesToJson(const QList<OrderProductionStageEntry> &entries);

    friend bool operator==(const OrderProductionPipelineRun &, const OrderProductionPipelineRun &) = default;
};

} // namespace features::orders
