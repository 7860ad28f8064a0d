/*
 * Converts one production run to and from JSON, and copies it with another list of completed
 * stages. Both directions share the key constants and the two list helpers, while each entry
 * converts itself. Empty lists and an unset start time leave their keys out on writing.
 */
#include "features/orders/domain/order_production_pipeline_run.h"
#include "features/features_namespace.h"

#include "features/orders/domain/order_date_text.h"
#include "features/orders/domain/order_json_reader.h"

#include <utility>

namespace features::orders {

namespace {

const QString kRevisionNumber = QStringLiteral("revisionNumber");
const QString kStageSnapshot = QStringLiteral("stageSnapshot");
const QString kCompletedStages = QStringLiteral("completedStages");
const QString kStartedAt = QStringLiteral("startedAt");

} // namespace

OrderProductionPipelineRun OrderProductionPipelineRun::copyWith(QList<OrderProductionStageEntry> newCompletedStages) const
{
    // Revision number, stage snapshot and start time carry over. The given list replaces the old
    // one whole, so a caller that adds a stage passes the earlier entries as well.
    OrderProductionPipelineRun copy = *this;
    copy.completedStages = std::move(newCompletedStages);
    return copy;
}

QJsonArray OrderProductionPipelineRun::entriesToJson(const QList<OrderProductionStageEntry> &entries)
{
    QJsonArray array;
    for (const OrderProductionStageEntry &entry : entries)
        array.append(entry.toJson());
    return array;
}

QList<OrderProductionStageEntry> OrderProductionPipelineRun::entriesFromJson(const QJsonValue &value)
{
    QList<OrderProductionStageEntry> entries;
    if (!value.isArray())
        return entries;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &item : array) {
        // A skipped element moves the later ones forward: from [map, text, map] the last map
        // becomes the second entry, and entries are matched to stage labels by position.
        if (item.isObject())
            entries.append(OrderProductionStageEntry::fromJson(item.toObject()));
    }
    return entries;
}

QJsonObject OrderProductionPipelineRun::toJson() const
{
    QJsonObject json;
    // Written unconditionally, so a run numbered 0 still has its key.
    json.insert(kRevisionNumber, revisionNumber);
    if (!stageSnapshot.isEmpty())
        json.insert(kStageSnapshot, QJsonArray::fromStringList(stageSnapshot));
    if (!completedStages.isEmpty())
        json.insert(kCompletedStages, entriesToJson(completedStages));
    if (startedAt)
        json.insert(kStartedAt, OrderDateText::format(*startedAt));
    return json;
}

OrderProductionPipelineRun OrderProductionPipelineRun::fromJson(const QJsonObject &json)
{
    const OrderJsonReader read(json, QStringLiteral("Production run"));
    OrderProductionPipelineRun run;
    run.revisionNumber = read.whole(kRevisionNumber, 0);
    run.stageSnapshot = read.textForms(kStageSnapshot);
    run.completedStages = entriesFromJson(json.value(kCompletedStages));
    run.startedAt = read.optionalDate(kStartedAt);
    return run;
}

} // namespace features::orders
