#include "core/firebase/paged_list_tally.h"

#include <gtest/gtest.h>

using core::PagedListTally;

namespace {

// One delivery after another on one list, the count known after the first.
TEST(PagedListTally, CountsAgainWhenRecordsComeOrGoNotForAPageAskedOrAnEditInPlace)
{
    struct Step {
        const char *what;
        bool pageAsked;
        QStringList ids;
        bool atEnd;
        bool countAgain;
        bool endChanged;
    };
    const Step steps[] = {
        {"first page, nothing counted yet", false, {"a", "b"}, false, true, false},
        {"an edit inside the page", false, {"b", "a"}, false, false, false},
        {"the next page the screen asked for", true, {"a", "b", "c"}, false, false, false},
        {"a new record at the top", false, {"n", "a", "b", "c"}, false, true, false},
        {"a deletion", false, {"n", "b", "c"}, false, true, false},
        {"the last page asked for", true, {"n", "b", "c", "d"}, true, false, true},
        {"the same records again", false, {"n", "b", "c", "d"}, true, false, false},
    };
    PagedListTally tally;
    for (const Step &step : steps) {
        if (step.pageAsked)
            tally.pageAsked();
        const PagedListTally::Delivery delivery = tally.delivered(step.ids, step.atEnd);
        EXPECT_EQ(delivery.countAgain, step.countAgain) << step.what;
        EXPECT_EQ(delivery.endChanged, step.endChanged) << step.what;
        EXPECT_EQ(tally.atEnd(), step.atEnd) << step.what;
        tally.setCount(step.ids.size());
    }

    // A new list forgets the end and the count, and says the screen has to hear it once.
    EXPECT_TRUE(tally.restart());
    EXPECT_FALSE(tally.count());
    EXPECT_FALSE(tally.atEnd());
    EXPECT_FALSE(tally.restart());
    // Its first delivery is counted, even when it lists the same records as the list before.
    EXPECT_TRUE(tally.delivered({"n", "b", "c", "d"}, false).countAgain);
}

TEST(PagedListTally, OneCountRunsAtATimeAndOneAskedMeanwhileRunsOnceAfterIt)
{
    PagedListTally tally;
    ASSERT_TRUE(tally.startCount());
    tally.countRoundStarted();
    EXPECT_FALSE(tally.startCount());
    EXPECT_FALSE(tally.startCount());
    EXPECT_TRUE(tally.setCount(3));
    EXPECT_FALSE(tally.setCount(3));
    // The two asked meanwhile make one more round, then the counting stops.
    ASSERT_TRUE(tally.countRoundEnded());
    tally.countRoundStarted();
    EXPECT_FALSE(tally.countRoundEnded());
    EXPECT_TRUE(tally.startCount());
}

} // namespace
