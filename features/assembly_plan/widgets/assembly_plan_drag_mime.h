#pragma once

#include "features/features_namespace.h"

#include <QString>

#include <optional>

class QMimeData;

namespace features::assembly_plan {

// What a dragged plan tile carries: which item it is and the day it was picked up from, by id
// only. The day it lands on looks the item up in the plan it shows, so a drag never carries a
// stale copy of an order, and a foreign drag that names nothing of the plan is refused.
struct AssemblyPlanDragMime {
    enum class Kind { order, reservation };

    Kind kind = Kind::order;
    QString id;
    QString sourceDateKey;

    static constexpr const char *kMimeType = "application/x-korvaline-assembly-plan-item";

    QMimeData *toMimeData() const;
    // None for data of another kind or a malformed payload.
    static std::optional<AssemblyPlanDragMime> fromMimeData(const QMimeData *data);

    friend bool operator==(const AssemblyPlanDragMime &, const AssemblyPlanDragMime &) = default;
};

} // namespace features::assembly_plan
