#pragma once

#include "features/assembly_plan/domain/assembly_reservation.h"
#include "features/features_namespace.h"
#include "features/orders/domain/order.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace features::assembly_plan {

// The texts plan tiles and day headers show, in the current language.
class AssemblyPlanItemDisplay {
public:
    static std::optional<QString> orderAddressLine(const orders::Order &order);
    static QString reservationTypeLabel(AssemblyReservationType type);
    // A placeholder's customer or a day block's reason, else the kind's own name.
    static QString reservationTitle(const AssemblyReservation &reservation);
    // A linked order's work-order line; otherwise the tank text and, for a placeholder, the
    // note (a day block's note is already its title).
    static QStringList reservationDetailLines(const std::optional<orders::Order> &linkedOrder,
        const AssemblyReservation &reservation);
    static QString shortWeekdayLabel(const QString &dateKey);
    static QString dayOfMonthLabel(const QString &dateKey);
};

} // namespace features::assembly_plan
