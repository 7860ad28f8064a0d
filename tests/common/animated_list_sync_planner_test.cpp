/*
 * Checks the pure planning step that turns the shown ids and the next ids into an action plus the
 * rows to take out and put in. Most cases run through one parameterised test comparing whole
 * plans; separate tests cover the two optional arguments, the list being filled and whether the
 * list is built, and the fill delays.
 */
#include "common/utils/animated_list_sync_planner.h"

#include <gtest/gtest.h>

using namespace common;

namespace {

using Planner = AnimatedListSyncPlanner;
using Action = AnimatedListSyncPlanner::Action;

// Skipping empty parts makes "" an empty list; otherwise it would be a list holding one empty id.
QStringList ids(const char *spaced)
{
    return QString::fromLatin1(spaced).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

struct PlanCase {
    const char *name;
    const char *shown;
    const char *next;
    // Action, then removals, then insertions. For "a b c d" to "a x c y z", removals 3 and 1 count
    // in the old list; insertions 1, 3 and 4 count in the new one, so applying them in order
    // always meets valid positions.
    Planner::Plan expected;
};

class AnimatedListSyncPlannerTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(AnimatedListSyncPlannerTest, PlansBySequenceOfIds)
{
    const PlanCase &c = GetParam();
    EXPECT_EQ(Planner::plan(ids(c.shown), ids(c.next), std::nullopt), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnimatedListSyncPlannerTest,
    ::testing::Values(
        PlanCase{"both empty", "", "", {Action::updateInPlace, {}, {}}},
        PlanCase{"same sequence", "a b c", "a b c", {Action::updateInPlace, {}, {}}},
        PlanCase{"reordered", "a b c", "c a b", {Action::remount, {}, {}}},
        PlanCase{"first fill", "", "a b", {Action::animateThenFill, {}, {}}},
        // Leaving rows go from the end towards the start; new rows come in at their positions.
        PlanCase{"partly changed", "a b c d", "a x c y z", {Action::animate, {3, 1}, {1, 3, 4}}},
        PlanCase{"all removed", "a b", "", {Action::animate, {1, 0}, {}}},
        PlanCase{"all replaced", "a b", "x y z", {Action::animateThenFill, {1, 0}, {}}},
        PlanCase{"kept rows reordered while one came", "a b c", "c x a b",
                 {Action::remount, {}, {}}},
        PlanCase{"insert at the front", "b c", "a b c", {Action::animate, {}, {0}}}),
    [](const auto &info) {
        // GoogleTest accepts only letters, digits and underscores in a generated name, and the
        // names must differ within the suite.
        QString name = QString::fromLatin1(info.param.name);
        name.replace(QLatin1Char(' '), QLatin1Char('_'));
        return name.toStdString();
    });

TEST(AnimatedListSyncPlanner, FillInProgressIgnoresItsOwnListButNotAnother)
{
    const QStringList fill = ids("a b c");
    EXPECT_EQ(Planner::plan(ids("a"), fill, fill).action, Action::ignore);
    // The running fill is "a b c", so "a d" is a different target and is planned from the row
    // already shown.
    const auto other = Planner::plan(ids("a"), ids("a d"), fill);
    EXPECT_EQ(other.action, Action::animate);
    EXPECT_EQ(other.insertions, QList<int>{1});
}

TEST(AnimatedListSyncPlanner, UnbuiltListTakesTheNewListAsItIs)
{
    EXPECT_EQ(Planner::plan(ids("a"), ids("b"), std::nullopt, false).action, Action::replace);
    // A pure reordering is still a remount, built or not.
    EXPECT_EQ(Planner::plan(ids("a b"), ids("b a"), std::nullopt, false).action, Action::remount);
}

TEST(AnimatedListSyncPlanner, StaggersTheFillUpTo540Ms)
{
    // Each row waits 45 ms more than the one before: row 12 gives 540, and row 13 would give 585
    // but stays at 540.
    const QList<int> expected = {0, 45, 90, 135, 180, 225, 270, 315, 360, 405, 450, 495, 540, 540, 540};
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(Planner::fillDelayMs(i), expected.at(i)) << i;
}

} // namespace
