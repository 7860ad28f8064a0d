/*
 * Compares the shown ids with the new ones and picks the cheapest list change that ends in the new
 * order. The early exits need no index work; after them, removals and insertions are replayed on a
 * copy of the shown ids, which proves that the steps lead to the new list.
 */
#include "common/common_namespace.h"
#include "common/utils/animated_list_sync_planner.h"

#include <QSet>

#include <algorithm>

namespace common {

AnimatedListSyncPlanner::Plan AnimatedListSyncPlanner::plan(
    const QStringList &shown, const QStringList &next,
    const std::optional<QStringList> &pendingFill, bool listBuilt)
{
    if (pendingFill && *pendingFill == next)
        return {Action::ignore, {}, {}};
    if (shown == next)
        return {Action::updateInPlace, {}, {}};

    const QSet<QString> shownSet(shown.cbegin(), shown.cend());
    const QSet<QString> nextSet(next.cbegin(), next.cend());
    // Repeated ids collapse in the sets, so [a, a] against [a] is rebuilt too.
    if (shownSet.size() == nextSet.size() && shownSet.contains(nextSet))
        return {Action::remount, {}, {}};
    if (!listBuilt)
        return {Action::replace, {}, {}};

    Plan result;
    QStringList kept = shown;
    for (int i = int(shown.size()) - 1; i >= 0; --i) {
        if (!nextSet.contains(shown.at(i))) {
            result.removals << i;
            kept.removeAt(i);
        }
    }
    if (kept.isEmpty() && !next.isEmpty()) {
        result.action = Action::animateThenFill;
        return result;
    }
    // Positions before j already match the new list, so inserting at j is in range. Shown [a, b,
    // c] and next [b, d] give removals [2, 0] and insertions [1].
    for (int j = 0; j < next.size(); ++j) {
        const int k = int(kept.indexOf(next.at(j)));
        if (k < 0) {
            kept.insert(j, next.at(j));
            result.insertions << j;
        } else if (k != j) {
            // The kept rows changed their relative order: one rebuild beats a series of moves.
            return {Action::remount, {}, {}};
        }
    }
    result.action = Action::animate;
    return result;
}

int AnimatedListSyncPlanner::fillDelayMs(int index)
{
    return std::min(index, 12) * 45;
}

} // namespace common
