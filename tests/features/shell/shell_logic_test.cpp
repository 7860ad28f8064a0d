/*
 * Checks the shell's decisions mostly as tables of inputs and expected answers: which tabs a user
 * may open, when scrolling hides the chrome, and which navigation surface fits a window size. The
 * access tests set mode and user through the fixture, while the scroll and layout tables call
 * static functions with plain values. The pager tests go further and show a real widget, recording
 * each page build to follow lazy creation, prewarming and slides.
 */
#include "core/localization/label_translation.h"
#include "features/shell/utils/app_shell_nav_destinations.h"
#include "features/shell/utils/app_shell_tab_policy.h"
#include "features/shell/widgets/app_shell_tab_pager.h"
#include "tests/core/support/log_capture.h"
#include "tests/features/shell/shell_fixture.h"
#include "tests/support/test_support.h"
#include "ui/application/app_error_fallback_widget.h"
#include "ui/shell/app_shell_layout.h"

#include <QLabel>

#include <vector>

using namespace features;
using namespace features::shell;

using AccessPolicyTest = ShellFixture;

namespace {

// Reduces the entries to their tab numbers in display order, so a comparison also catches a
// changed sequence.
std::vector<int> tabsOf(const QList<AppShellNavEntry> &entries)
{
    std::vector<int> tabs;
    for (const AppShellNavEntry &e : entries)
        tabs.push_back(e.tab);
    return tabs;
}

} // namespace

TEST_F(AccessPolicyTest, EntriesAndDefaultTabPerUser)
{
    struct Row {
        const char *who;
        bool connectedMode;
        std::optional<AppUser> user;
        std::vector<int> tabs;
        int defaultTab;
    };
    // Order matters in the tab lists: a manager or root gets 1 ahead of 0, and the default tab is
    // the first entry wherever there is one. Nobody signed in while connected has no entries at
    // all, yet the default is still 4.
    const Row rows[] = {
        {"local-only guest", false, std::nullopt, {2}, 2},
        {"nobody while connected", true, std::nullopt, {}, 4},
        {"quotes only", true, user().withCreateQuotes(true), {0, 2, 3, 4}, 0},
        {"assembly only", true, user().withEnterAssemblyAndDelivery(true), {1, 3, 4}, 1},
        {"no rights", true, user(), {4}, 4},
        {"manager", true, user().withIsManager(true), {1, 0, 2, 3, 4}, 1},
        {"root", true, user().withIsRoot(true), {1, 0, 2, 3, 4}, 1},
    };
    for (const Row &r : rows) {
        // The mode is process-wide, so it is set anew for each row before the policy is asked.
        r.connectedMode ? connected() : localOnly();
        EXPECT_EQ(tabsOf(AppShellNavDestinations::entriesFor(r.user)), r.tabs) << r.who;
        EXPECT_EQ(AppShellTabPolicy::defaultShellTab(r.user), r.defaultTab) << r.who;
    }
    // The last row left the connected mode on, so it is switched back before the guest is checked.
    // Tab 7 belongs to no user in the table and is refused even to a manager.
    localOnly();
    EXPECT_FALSE(AppShellTabPolicy::canAccessShellTab(4, std::nullopt));
    EXPECT_FALSE(AppShellTabPolicy::canAccessShellTab(7, user().withIsManager(true)));
}

TEST_F(AccessPolicyTest, NavIndexOfATab)
{
    connected();
    // This user's entries are tabs 0, 2, 3 and 4, so tab 4 sits at position 3, while tab 1 is not
    // among them and gives -1.
    const auto entries = AppShellNavDestinations::entriesFor(user().withCreateQuotes(true));
    EXPECT_EQ(AppShellNavDestinations::navIndexForShellTab(entries, 0), 0);
    EXPECT_EQ(AppShellNavDestinations::navIndexForShellTab(entries, 4), 3);
    EXPECT_EQ(AppShellNavDestinations::navIndexForShellTab(entries, 1), -1);
}

TEST_F(AccessPolicyTest, ControllerSelectionAndChrome)
{
    AppShellController &c = AppShellController::instance();
    EXPECT_EQ(c.selectedTab(), 1); // before the shell's first frame, whoever the user is
    c.hideChrome();
    c.selectTab(1); // the same tab still brings the chrome back
    EXPECT_TRUE(c.chromeVisible());
    // After this call two hides in a row must still leave the chrome hidden and animate() true.
    c.showChrome(false);
    c.hideChrome();
    c.hideChrome();
    EXPECT_FALSE(c.chromeVisible());
    EXPECT_TRUE(c.animate());
    int started = 0;
    // The starter counts its calls, which shows that opening the offers tab both selects tab 0 and
    // starts the watch exactly once.
    c.setOffersWatchStarter([&] { ++started; });
    c.openOffersTab();
    EXPECT_EQ(c.selectedTab(), 0);
    EXPECT_EQ(started, 1);
}

TEST(ChromeScrollDecisionTest, Table)
{
    using A = AppShellChromeScrollAction;
    constexpr double T = 56;
    auto update = [](double pixels, std::optional<double> delta, bool drag, double max) {
        ScrollNotification n;
        n.kind = ScrollNotification::Kind::update;
        n.pixels = pixels;
        n.delta = delta;
        n.fromDrag = drag;
        n.maxScrollExtent = max;
        return n;
    };
    struct Row { const char *what; ScrollNotification n; A expected; };
    // The next two differ from a plain downward drag in one property each. With depth 0 and
    // vertical set, the same numbers would hide the chrome, so a result of none comes from that
    // property alone.
    ScrollNotification nested = update(500, 10, true, 2000);
    nested.depth = 1;
    ScrollNotification horizontal = update(500, 10, true, 2000);
    horizontal.vertical = false;
    ScrollNotification end = update(500, std::nullopt, false, 2000);
    end.kind = ScrollNotification::Kind::end;
    // Rows come in near pairs that pin down a limit. A delta of 3 does nothing but 3.5 hides;
    // position 40 is under the 56 threshold; at 1960 of 2000 a fling is ignored while a drag still
    // hides. The short content has an extent of 128 + 56 - 1 = 183, where only an upward drag
    // acts. NaN stands for an unknown extent and must not block hiding.
    const Row rows[] = {
        {"top zone", update(4, 10, true, 2000), A::show},
        {"delta exactly 3", update(500, 3, true, 2000), A::none},
        {"delta 3.5", update(500, 3.5, true, 2000), A::hide},
        {"below the threshold", update(40, 10, true, 2000), A::none},
        {"upward", update(500, -3.5, true, 2000), A::show},
        {"overscroll at the end", update(2001, 10, true, 2000), A::none},
        {"fling into the end", update(1960, 10, false, 2000), A::none},
        {"drag into the end", update(1960, 10, true, 2000), A::hide},
        {"no delta", end, A::none},
        {"nested list", nested, A::none},
        {"horizontal", horizontal, A::none},
        {"unbounded content", update(500, 10, true, std::nan("")), A::hide},
        {"short content, down", update(100, 10, true, 128 + T - 1), A::none},
        {"short content, wheel up", update(100, -10, false, 128 + T - 1), A::none},
        {"short content, drag up", update(100, -10, true, 128 + T - 1), A::show},
    };
    for (const Row &r : rows)
        EXPECT_EQ(AppShellController::decideChromeScrollAction(r.n, T), r.expected) << r.what;
}

TEST(ShellLayoutTest, SurfacesBySize)
{
    struct Row { QSizeF size; bool phone; bool sidebar; bool rail; bool bottom; };
    // The surfaces are independent answers, so the first row may claim both sidebar and rail. The
    // last row is 1023 wide, tall and not a phone, yet still gets the bottom navigation.
    const Row rows[] = {
        {{1100, 500}, true, true, true, false}, // both hold: the shell tests the sidebar first
        {{1280, 720}, false, true, false, false},
        {{800, 500}, true, false, true, false},
        {{800, 600}, false, false, false, true},
        {{500, 800}, true, false, false, true},
        {{1023, 900}, false, false, false, true},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(AppShellLayout::isPhone(r.size), r.phone) << r.size.width() << "x" << r.size.height();
        EXPECT_EQ(AppShellLayout::usesDesktopSidebar(r.size), r.sidebar) << r.size.width();
        EXPECT_EQ(AppShellLayout::usesPhoneLandscapeRail(r.size), r.rail) << r.size.width();
        EXPECT_EQ(AppShellLayout::usesPhonePortraitBottomNav(r.size), r.bottom) << r.size.width();
    }
    // The new size comes first, the previous one second. No previous size or an equal one restores
    // nothing, while a difference of a single unit in height is enough.
    EXPECT_FALSE(AppShellLayout::shouldRestoreChromeAfterWindowSizeChange({800, 600}, std::nullopt));
    EXPECT_FALSE(AppShellLayout::shouldRestoreChromeAfterWindowSizeChange({800, 600}, QSizeF(800, 600)));
    EXPECT_TRUE(AppShellLayout::shouldRestoreChromeAfterWindowSizeChange({800, 600}, QSizeF(800, 601)));
}

TEST(TabPagerTest, PrewarmOrderAndSlides)
{
    QSet<int> mounted{2};
    int cursor = 0;
    std::vector<int> order;
    // With 2 already mounted out of five, the calls yield 0, 1, 3 and 4, and then an empty
    // optional ends the loop. Each index is added to the set, so it counts as mounted in the next
    // call.
    while (auto next = AppShellTabPager::nextUnmountedIndex(5, cursor, mounted)) {
        order.push_back(*next);
        mounted.insert(*next);
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 3, 4}));
    EXPECT_FALSE(AppShellTabPager::nextUnmountedIndex(0, cursor, {}).has_value());

    using Axis = AppShellTabPager::Axis;
    // Going backward, the new page enters from the left or from above and the old one leaves the
    // opposite way; forward reverses this. Y grows downward in Qt, so -1 means above.
    EXPECT_EQ(AppShellTabPager::slideFor(Axis::horizontal, false).incomingFrom, QPointF(-1, 0));
    EXPECT_EQ(AppShellTabPager::slideFor(Axis::horizontal, false).outgoingTo, QPointF(1, 0));
    EXPECT_EQ(AppShellTabPager::slideFor(Axis::vertical, false).incomingFrom, QPointF(0, -1));
    EXPECT_EQ(AppShellTabPager::slideFor(Axis::vertical, true).outgoingTo, QPointF(0, -1));
}

namespace {

// Each builder notes its index in built when it runs, so the vector shows which pages were really
// created and in what order. The builders keep the pointer, so the vector has to outlive the pager
// that holds them.
QList<AppShellTabPager::Page> pages(int n, std::vector<int> *built)
{
    QList<AppShellTabPager::Page> list;
    for (int i = 0; i < n; ++i) {
        list.append({i, [i, built] {
                         built->push_back(i);
                         return new QLabel(QString::number(i));
                     }});
    }
    return list;
}

} // namespace

TEST(TabPagerTest, ATabThatThrowsWhileBuildingShowsTheFallbackAndTheOthersStillBuild)
{
    // Capturing starts before the pager exists, so an error logged during the first build is not
    // lost.
    LogCapture log;
    std::vector<int> built;
    QList<AppShellTabPager::Page> list = pages(3, &built);
    // This replaces the recording builder of page 1, so built can only ever receive 0 and 2. That
    // is why the wait further down expects two entries, not three.
    list[1].build = []() -> QWidget * { throw std::runtime_error("orders tab failed"); };
    AppShellTabPager pager(1, AppShellTabPager::Axis::horizontal, list);
    pager.resize(400, 300);
    pager.show();
    // The cast gives null for any other widget type, so the assertion proves that the fallback
    // took the place of the failed page.
    auto *fallback = qobject_cast<AppErrorFallbackWidget *>(pager.pageAt(1));
    ASSERT_NE(fallback, nullptr);
    EXPECT_TRUE(fallback->isVisible());
    EXPECT_EQ(fallback->text(), LabelTranslation::translate(QStringLiteral("error_dialog_fallback")));
    // Nothing to show a dialog in here, so the error reaches the log.
    ASSERT_TRUE(testsupport::waitUntil([&] { return log.captured().contains(QStringLiteral("orders tab failed")); }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return built.size() == 2; }));
    EXPECT_NE(qobject_cast<QLabel *>(pager.pageAt(2)), nullptr);
}

TEST(TabPagerTest, BuildsLazilyKeepsPagesAndPrewarmsTheRest)
{
    std::vector<int> built;
    AppShellTabPager pager(2, AppShellTabPager::Axis::horizontal, pages(5, &built));
    pager.resize(400, 300);
    pager.show();
    // Showing the pager builds just the current page; the rest follow from the event loop, lowest
    // index first, giving 2, 0, 1, 3, 4.
    EXPECT_EQ(built, (std::vector<int>{2}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return built.size() == 5; }));
    EXPECT_EQ(built, (std::vector<int>{2, 0, 1, 3, 4}));

    // Remembered so that a later comparison can tell a kept page from one that was rebuilt.
    QWidget *page1 = pager.pageAt(1);
    // Moving from 2 to 1 is a backward slide. The next change is made while it is still running,
    // so there must be no wait in between.
    pager.setIndex(1);
    EXPECT_TRUE(pager.isSliding());
    EXPECT_FALSE(pager.isForward());
    pager.setIndex(4); // a second change stops the first slide; its outgoing page goes at once
    EXPECT_EQ(pager.outgoingIndex(), 1);
    EXPECT_FALSE(pager.pageAt(2)->isVisible());
    pager.setIndex(9); // outside the list: stays
    EXPECT_EQ(pager.currentIndex(), 4);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !pager.isSliding(); }));
    EXPECT_EQ(pager.pageAt(1), page1); // kept alive
    EXPECT_FALSE(page1->isVisible());

    // Shrinks the list from five pages to three while 4 is current, so the index has to move to 1
    // and the pages mounted at 3 and 4 have to go.
    pager.configure(1, pages(3, &built)); // a right was withdrawn
    EXPECT_EQ(pager.mountedIndices(), (QSet<int>{0, 1, 2}));
}

TEST(TabPagerTest, ASinglePageNeverPrewarms)
{
    std::vector<int> built;
    AppShellTabPager pager(0, AppShellTabPager::Axis::vertical, pages(1, &built));
    // The only page is the current one, so there is nothing left to build ahead and no prewarming
    // may be scheduled.
    EXPECT_FALSE(pager.prewarmScheduled());
}
