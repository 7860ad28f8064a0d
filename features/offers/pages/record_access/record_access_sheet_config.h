#pragma once

#include "features/features_namespace.h"
#include "features/offers/services/record_access_target.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace features::offers {

// What the opening page tells the access sheet about its record. Offers and orders both open the
// sheet, so nothing here assumes an offer beyond the target.
struct RecordAccessSheetConfig {
    RecordAccessTarget target = RecordAccessTarget::offer;
    QString recordId;
    // The record's `createdByUserId`.
    std::optional<QString> creatorUserId;
    // The record's current access list.
    QStringList visibleToUserIds;
    // Orders only: the offer the order follows now, else the one it was made from.
    std::optional<QString> sourceOfferId;
    // Receives the list as stored, so the opening page can update its copy of the record.
    std::function<void(const QStringList &)> onSaved;
};

} // namespace features::offers
