/*
 * Drives the list widgets with synthetic mouse, key and scroll input and checks the state they
 * expose. Much of that state changes only when the event loop runs, since list updates are queued
 * and fades take time, so the tests wait for a condition instead of a fixed delay. Gesture tests
 * step to either side of a threshold, and counters in the callbacks show how often a widget
 * reported or rebuilt something.
 */
#include "common/lists/app_refresh_indicator.h"
#include "common/lists/app_vyrel_animated_item_list.h"
#include "common/lists/app_vyrel_scroll_to_top_overlay.h"
#include "common/lists/gradient_skeleton_block.h"
#include "common/lists/list_search_field.h"
#include "common/lists/skeleton_shimmer_scope.h"
#include "common/widgets/app_motion.h"
#include "common/widgets/app_vyrel_item_ripple.h"
#include "tests/common/widget_test_support.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace common;

namespace {

// The id says which row a record belongs to and the defaulted == whether its content changed, so
// the same id with another title means a rebuild of that row alone.
struct Record {
    QString id;
    QString title;
    bool operator==(const Record &) const = default;
};

// Records every call of the row builder together with the list's state at that moment. The builder
// writes to the counters and reads list, so list is declared last: the counters exist before it
// and outlive it.
class AnimatedListTest : public ::testing::Test {
protected:
    AnimatedListTest()
        : list([](const Record &r) { return r.id; },
               [this](const Record &r, int) {
                   ++built;
                   rowsWhenBuilt << list.rowCount();
                   fillingWhenBuilt << list.isFilling();
                   auto *label = new QLabel(r.title);
                   label->setObjectName(r.id);
                   label->setMinimumHeight(40);
                   return label;
               })
    {
        list.resize(400, 600);
        list.show();
    }

    // "a b" gives ids a and b with titles A and B; repeated spaces add no empty record.
    static QList<Record> records(const char *spaced)
    {
        QList<Record> out;
        for (const QString &id : QString::fromLatin1(spaced).split(' ', Qt::SkipEmptyParts))
            out << Record{id, id.toUpper()};
        return out;
    }
    QStringList shownIds() const
    {
        QStringList ids;
        for (const Record &r : list.shownItems())
            ids << r.id;
        return ids;
    }

    int built = 0;
    // What the list held each time a row was built.
    QList<int> rowsWhenBuilt;
    QList<bool> fillingWhenBuilt;
    AppVyrelAnimatedItemList<Record> list;
};

TEST_F(AnimatedListTest, FillsAnEmptyListOneRowAfterAnother)
{
    list.setItems(records("a b c d e f g h i j k l m n o p q r s t"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return list.rowCount() == 20; }));
    EXPECT_FALSE(list.isFilling());
    EXPECT_EQ(shownIds().join(' '), "a b c d e f g h i j k l m n o p q r s t");
    // Each row went in on its own, after the ones before it, while the list said it was filling
    // (when the steps fall due is the planner's, tested with it; a busy machine may run several
    // in one turn).
    QList<int> oneAfterAnother;
    for (int i = 0; i < 20; ++i)
        oneAfterAnother << i;
    // The builder sees the count before its own row is added, hence 0 to 19.
    EXPECT_EQ(rowsWhenBuilt, oneAfterAnother);
    EXPECT_EQ(fillingWhenBuilt, QList<bool>(20, true));
}

TEST_F(AnimatedListTest, UpdatesInPlaceRemovesInsertsAndRemountsOnReorder)
{
    // The setting is static and outlasts the test, so the last line puts it back.
    AppMotion::setAnimationsDisabled(true);
    list.setItems(records("a b c"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return list.rowCount() == 3; }));

    // Same records: no rebuild at all.
    const int before = built;
    list.setItems(records("a b c"));
    // The list compares after the frame: queued work, which this runs.
    QCoreApplication::sendPostedEvents();
    // Waiting on a condition cannot show that nothing happened, so the queue is run by hand before
    // the count is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(built, before);

    // One changed record: only its row is rebuilt.
    auto changed = records("a b c");
    changed[1].title = "Bee";
    list.setItems(changed);
    ASSERT_TRUE(testsupport::waitUntil([&] { return built == before + 1; }));
    EXPECT_EQ(qobject_cast<QLabel *>(list.rowContent(1))->text(), "Bee");

    // b goes, x takes its place and y is appended, while a and c keep their order. The list after
    // this one holds the same ids reversed.
    list.setItems(records("a x c y"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shownIds().join(' ') == "a x c y"; }));
    EXPECT_EQ(list.rowCount(), 4);

    list.setItems(records("y c x a"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shownIds().join(' ') == "y c x a"; }));
    EXPECT_EQ(qobject_cast<QLabel *>(list.rowContent(0))->text(), "Y");
    AppMotion::setAnimationsDisabled(false);
}

TEST_F(AnimatedListTest, SeveralChangesInOneFrameSyncOnceAgainstTheNewest)
{
    AppMotion::setAnimationsDisabled(true);
    list.setItems(records("a"));
    list.setItems(records("b"));
    list.setItems(records("c d"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return list.rowCount() == 2; }));
    EXPECT_EQ(shownIds().join(' '), "c d");
    // Three calls before the event loop runs make one sync, so the generation is 1 and the lists
    // with a and b are skipped.
    EXPECT_EQ(list.generation(), 1);
    AppMotion::setAnimationsDisabled(false);
}

TEST(AppVyrelItemRipple, MovingMoreThan18PxCancelsAndHoverFollowsThePointer)
{
    auto *content = new QLabel("Row");
    content->setMinimumSize(300, 60);
    AppVyrelItemRipple ripple(content);
    ripple.show();
    QTest::mousePress(content, Qt::LeftButton, {}, QPoint(100, 30));
    EXPECT_TRUE(ripple.hasRipple());
    // 18 px from the press at 100 still keeps the ripple; 19 px, at 119, does not.
    QTest::mouseMove(content, QPoint(118, 30));
    EXPECT_TRUE(ripple.hasRipple());
    QTest::mouseMove(content, QPoint(119, 30));
    EXPECT_FALSE(ripple.hasRipple());
    QTest::mouseRelease(content, Qt::LeftButton, {}, QPoint(119, 30));

    QTest::mousePress(content, Qt::LeftButton, {}, QPoint(50, 30));
    QTest::mouseRelease(content, Qt::LeftButton, {}, QPoint(50, 30));
    // Confirmed: it spreads and fades, then goes.
    EXPECT_TRUE(ripple.hasRipple());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !ripple.hasRipple(); }));

    // A row that opened a page is hidden under it with the pointer still on it: it comes back
    // without its tint.
    QEnterEvent enter(QPointF(50, 30), QPointF(50, 30), QPointF(50, 30));
    QCoreApplication::sendEvent(&ripple, &enter);
    QTest::mousePress(content, Qt::LeftButton, {}, QPoint(50, 30));
    QTest::mouseRelease(content, Qt::LeftButton, {}, QPoint(50, 30));
    EXPECT_TRUE(ripple.isHovered());
    // Nothing waits after the release, so the ripple is still spreading here and hiding has to
    // drop it along with the hover.
    ripple.hide();
    ripple.show();
    EXPECT_FALSE(ripple.isHovered());
    EXPECT_FALSE(ripple.hasRipple());
    EXPECT_EQ(ripple.hoverValue(), 0.0);

    ripple.setGroupPosition(true, true);
    EXPECT_EQ(ripple.topRadius(), 18);
    EXPECT_EQ(ripple.bottomRadius(), 18);
    ripple.setGroupPosition(false, true);
    EXPECT_EQ(ripple.topRadius(), 0);
}

TEST(ListSearchField, ReportsEditsClearsAndFollowsTheOwner)
{
    QStringList changes;
    int cleared = 0;
    ListSearchField::Options options;
    options.hintKey = "search";
    options.onChanged = [&](const QString &t) { changes << t; };
    options.onCleared = [&] { ++cleared; };
    ListSearchField field(options);
    field.show();
    field.editor()->setFocus();

    QTest::keyClick(field.editor(), Qt::Key_A);
    EXPECT_TRUE(field.clearButton()->isVisible());
    QTest::keyClick(field.editor(), Qt::Key_Backspace);
    // Deleting the last letter counts as a clear just as the button does, so onCleared runs along
    // with the empty change.
    EXPECT_EQ(changes, (QStringList{"a", ""}));
    EXPECT_EQ(cleared, 1);
    EXPECT_FALSE(field.clearButton()->isVisible());

    changes.clear();
    QTest::keyClicks(field.editor(), "abc");
    // Drops the changes from typing, so only what the button caused is compared.
    changes.clear();
    QTest::mouseClick(field.clearButton(), Qt::LeftButton);
    EXPECT_EQ(changes, QStringList{""});
    EXPECT_EQ(cleared, 2);
    EXPECT_FALSE(field.clearButton()->isVisible());

    changes.clear();
    // Text set by the owner goes in without onChanged, so an owner that writes back what it was
    // told causes no loop.
    field.setText("tank");
    EXPECT_EQ(field.text(), "tank");
    EXPECT_EQ(field.editor()->cursorPosition(), 4);
    EXPECT_TRUE(changes.isEmpty());
}

TEST(AppVyrelScrollToTopOverlay, ShowsPast128PxAndScrollsHome)
{
    auto *scroll = new QScrollArea;
    auto *tall = new QWidget;
    tall->setFixedSize(300, 3000);
    scroll->setWidget(tall);
    AppVyrelScrollToTopOverlay overlay(scroll, scroll);
    overlay.resize(320, 400);
    overlay.show();
    QScrollBar *bar = scroll->verticalScrollBar();
    // The bar clamps values to its range, which depends on the layout, so the overlay is sized and
    // shown first. The limit is exclusive: at 128 the button stays hidden, at 129 it shows.
    bar->setValue(128);
    EXPECT_FALSE(overlay.isButtonVisible());
    bar->setValue(129);
    EXPECT_TRUE(overlay.isButtonVisible());
    bar->setValue(2000);
    QTest::mouseClick(overlay.button(), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return bar->value() == 0; }));
    EXPECT_FALSE(overlay.isButtonVisible());
}

TEST(AppRefreshIndicator, PullShowsTheBadgeArmsAt80AndRefreshesOnF5)
{
    HapticsRecorder haptics;
    int refreshes = 0;
    auto *scroll = new QScrollArea;
    auto *tall = new QWidget;
    tall->setFixedSize(300, 2000);
    scroll->setWidget(tall);
    // Finishes without suspending, so a refresh has nothing to wait for.
    AppRefreshIndicator indicator([&]() -> QCoro::Task<> {
        ++refreshes;
        co_return;
    }, scroll, 10);
    indicator.resize(320, 400);
    indicator.show();
    QWidget *viewport = scroll->viewport();

    // The pull is half the pointer's travel: 72 - 50 = 22 gives 11 px and 74 - 50 = 24 gives 12.
    // The opacity of 0.15 is 12 of the 80 px that arm it.
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(100, 50));
    QTest::mouseMove(viewport, QPoint(100, 72)); // 11 px of pull
    EXPECT_FALSE(indicator.badgeVisible());
    QTest::mouseMove(viewport, QPoint(100, 74)); // 12 px
    EXPECT_TRUE(indicator.badgeVisible());
    EXPECT_NEAR(indicator.badgeOpacity(), 0.15, 1e-9);
    EXPECT_NEAR(indicator.badgeScale(), 0.6175, 1e-9);
    EXPECT_NEAR(indicator.badgeRotationTurns(), 0.1275, 1e-9);
    EXPECT_NEAR(indicator.badgeTop(), 16, 1e-9);

    QTest::mouseMove(viewport, QPoint(100, 220)); // 85 px: armed, one click
    // Moving on while armed must not click again.
    QTest::mouseMove(viewport, QPoint(100, 240));
    EXPECT_EQ(indicator.status(), AppRefreshIndicator::Status::armed);
    EXPECT_EQ(haptics.count(AppHaptics::Kind::selectionClick), 1);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(100, 240));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !indicator.isRefreshing(); }));
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(indicator.pullDistance(), 0);
    EXPECT_EQ(haptics.count(AppHaptics::Kind::selectionClick), 2); // the success click

    // Scrolled down, a drag is an ordinary drag.
    scroll->verticalScrollBar()->setValue(300);
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(100, 50));
    // A travel of 200 px would be a 100 px pull at the top, enough to arm.
    QTest::mouseMove(viewport, QPoint(100, 250));
    EXPECT_FALSE(indicator.badgeVisible());
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(100, 250));

    QApplication::setActiveWindow(&indicator);
    // setFocus() gives real focus only in the active window, so activation comes first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&indicator));
    scroll->setFocus();
    QTest::keyClick(scroll, Qt::Key_F5);
    ASSERT_TRUE(testsupport::waitUntil([&] { return refreshes == 2; }));
}

TEST(GradientSkeletonBlock, FollowsItsScopeOrRunsOneAnimationOfItsOwn)
{
    auto *inScope = new GradientSkeletonBlock(100, 32);
    SkeletonShimmerScope scope(inScope);
    scope.show();
    // A block inside a scope takes the scope's animation, which keeps blocks under one scope in
    // step.
    EXPECT_EQ(inScope->resolveAnimation(), scope.animation());
    EXPECT_FALSE(inScope->ownsAnimation());
    EXPECT_EQ(inScope->radius(), 8);

    GradientSkeletonBlock alone(100, 31);
    alone.show();
    QVariantAnimation *own = alone.resolveAnimation();
    EXPECT_TRUE(alone.ownsAnimation());
    // A second call returns the same animation, so repeated calls do not pile up new ones.
    EXPECT_EQ(alone.resolveAnimation(), own);
    // Without a given radius the height picks it: 32 gives 8 above and 31 gives 6. The 3 passed
    // below wins although the height is 40.
    EXPECT_EQ(alone.radius(), 6);
    EXPECT_EQ(GradientSkeletonBlock(10, 40, 3).radius(), 3);
}

} // namespace
