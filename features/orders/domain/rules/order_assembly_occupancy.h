#pragma once

#include "cloud/documents/timestamp.h"
#include "features/features_namespace.h"
#include "features/orders/domain/order.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace features::orders {

// Which Istanbul days an order occupies on the assembly plan, and how a new set of days is
// written back into it. Key lists come back without duplicates and in date order.
class OrderAssemblyOccupancy {
public:
    static constexpr qsizetype kMaxPickerDays = 14;

    // The day of `plannedAssemblyDate` together with `plannedAssemblyDateKeys`; nothing for an
    // order without a planned date, whatever its key list holds. A stored key the plan's codec
    // cannot read (AssemblyPlanDateCodec::isDateKey) names no day: the order keeps the others.
    static QStringList dateKeys(const Order &order);
    // What dateKeys leaves out of a planned order, as stored (the planned date's own key too).
    static QStringList unreadableDateKeys(const Order &order);
    static bool isMultiDay(const Order &order);
    static std::optional<QString> anchorDateKey(const Order &order);
    // The order planned on `keys`: the first day as its date, the keys kept when there are two
    // or more, assigned now by `assignedByUserId`, placed within the day at `sortAt` (else at the
    // assignment). No keys clears every assembly field.
    static Order applyDateKeys(const Order &order, const QStringList &keys, const cloud::Timestamp &assignedAt,
                               const std::optional<QString> &assignedByUserId,
                               const std::optional<cloud::Timestamp> &sortAt = std::nullopt);
    // The keys an order stores: a single day is told by its date alone.
    static QStringList persistKeys(const QStringList &keys);
    // The picked days when they number 1 to 14, else the current ones.
    static QStringList clampPickerKeys(const QStringList &currentKeys, const QStringList &pickedKeys);
    // Every key moved by the days from `fromKey` to `toKey`, so a multi-day order moves as a block.
    static QStringList shiftKeys(const QStringList &keys, const QString &fromKey, const QString &toKey);
    static bool isConsecutive(const QStringList &keys);
    // "06.05.2024", "06.05.2024, 08.05.2024" or "06.05.2024 – 08.05.2024"; empty when unplanned.
    static QString rangeLabel(const Order &order, const QString &languageCode);
    // The translated day count of a multi-day order; none for one day or none.
    static std::optional<QString> dayCountLabel(const Order &order);

    static QStringList normalized(const QStringList &keys);
};

} // namespace features::orders
