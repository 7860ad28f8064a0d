#pragma once

#include "common/common_namespace.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace common {

// Decides how an animated record list moves from the rows it shows to the caller's newest list,
// by record identity alone. Kept apart from the widget so the rules can be checked without a
// screen; the list widget carries the plan out.
class AnimatedListSyncPlanner {
public:
    enum class Action {
        // A fill of exactly this id sequence is under way: let it finish with its own records.
        ignore,
        // Same ids in the same order: refresh changed rows in place, no animation.
        updateInPlace,
        // Rebuild every row at once, no animation (only the order differs, or kept rows changed
        // their relative order while others came or went).
        remount,
        // The list view is not built yet: take the new list as it is.
        replace,
        // Animate `removals` out (indices into the shown rows, last first), then `insertions`
        // in (positions in the new list, in order).
        animate,
        // Animate `removals` out; the rows are then empty, so fill the new list in staggered.
        animateThenFill,
    };

    struct Plan {
        Action action = Action::ignore;
        QList<int> removals;
        QList<int> insertions;
        bool operator==(const Plan &) const = default;
    };

    // `shown`: ids of the rows on screen; `next`: ids of the new list; `pendingFill`: ids of a
    // staggered fill still under way; `listBuilt`: whether the animated view exists yet.
    static Plan plan(const QStringList &shown, const QStringList &next,
                     const std::optional<QStringList> &pendingFill, bool listBuilt = true);

    // Delay of the fill step of the row at `index`: 45 ms apart, the 13th row and all later ones
    // together at 540 ms.
    static int fillDelayMs(int index);
};

} // namespace common
