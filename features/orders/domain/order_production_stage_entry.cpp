/*
 * Converts one completed production stage to and from JSON, and tells whether it records who
 * entered it and when. An unset optional field is written as no key at all. Notes made of blanks
 * are dropped too, so an entry holding them does not compare equal to itself after being written
 * and read back.
 */
#include "features/orders/domain/order_production_stage_entry.h"
#include "features/features_namespace.h"

#include "features/orders/domain/order_date_text.h"
#include "features/orders/domain/order_json_reader.h"

namespace features::orders {

namespace {

const QString kStageLabel = QStringLiteral("stageLabel");
const QString kEnteredAt = QStringLiteral("enteredAt");
const QString kEnteredByUserId = QStringLiteral("enteredByUserId");
const QString kEnteredByUserName = QStringLiteral("enteredByUserName");
const QString kCompletionNotes = QStringLiteral("completionNotes");

} // namespace

bool OrderProductionStageEntry::hasEntryMetadata() const
{
    // Only the name is tested for content: a set time with the id "" and the name "A" gives true,
    // while an empty name gives false.
    return enteredAt && enteredByUserId && enteredByUserName && !enteredByUserName->isEmpty();
}

QJsonObject OrderProductionStageEntry::toJson() const
{
    QJsonObject json;
    json.insert(kStageLabel, stageLabel);
    if (enteredAt)
        json.insert(kEnteredAt, OrderDateText::format(*enteredAt));
    if (enteredByUserId)
        json.insert(kEnteredByUserId, *enteredByUserId);
    // Tests presence only, so an empty name is stored even though hasEntryMetadata does not count
    // it.
    if (enteredByUserName)
        json.insert(kEnteredByUserName, *enteredByUserName);
    if (completionNotes && !completionNotes->trimmed().isEmpty())
        json.insert(kCompletionNotes, *completionNotes);
    return json;
}

OrderProductionStageEntry OrderProductionStageEntry::fromJson(const QJsonObject &json)
{
    const OrderJsonReader read(json, QStringLiteral("Production stage entry"));
    OrderProductionStageEntry entry;
    entry.stageLabel = read.requiredText(kStageLabel);
    entry.enteredAt = read.optionalDate(kEnteredAt);
    entry.enteredByUserId = read.optionalText(kEnteredByUserId);
    entry.enteredByUserName = read.optionalText(kEnteredByUserName);
    entry.completionNotes = read.optionalText(kCompletionNotes);
    return entry;
}

} // namespace features::orders
