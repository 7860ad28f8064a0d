/*
 * Builds the text under a finished stage: one line from a translated template with name and time
 * filled in, and a second line only when there are notes.
 */
#include "features/orders/detail/order_production_stage_display.h"
#include "features/features_namespace.h"

#include "core/localization/label_translation.h"
#include "features/orders/detail/order_detail_display.h"
#include "core/utils/firm_time.h"

namespace features::orders {

QString OrderProductionStageDisplay::metadataLine(const OrderProductionStageEntry &entry, const QString &languageCode)
{
    // The unconditional dereference of enteredAt below rests on this check, so it has to stay
    // first.
    if (!entry.hasEntryMetadata())
        return QString();
    QStringList lines;
    lines << LabelTranslation::translate(QStringLiteral("order_production_stage_entry_meta"), languageCode)
                 .replace(QStringLiteral("{user}"), entry.enteredByUserName.value_or(QString()))
                 .replace(QStringLiteral("{datetime}"),
                          OrderDetailDisplay::formatDateTime(core::FirmTime::of(*entry.enteredAt), languageCode));
    // Notes made of blanks alone trim to nothing and add no line.
    const QString notes = entry.completionNotes.value_or(QString()).trimmed();
    if (!notes.isEmpty())
        lines << LabelTranslation::translate(QStringLiteral("order_production_completion_notes_display"), languageCode)
                     .replace(QStringLiteral("{notes}"), notes);
    return lines.join(QLatin1Char('\n'));
}

} // namespace features::orders
