/*
 * Sends mouse and key events to the selection controls and checks what they report and where their
 * thumbs end up. The switch and the segmented control leave the decision to the caller: a gesture
 * calls the change callback, and the value follows only when the test hands it back through
 * setValue or setSelected. Tests that play gestures on these two turn animations off process-wide
 * and back on afterwards, so positions can be read without waiting for a transition. The spring's
 * end state, the shortcut group and the legal links are checked directly.
 */
#include "common/selection/app_shortcut_group.h"
#include "common/selection/app_shortcut_link.h"
#include "common/selection/app_sliding_segmented_control.h"
#include "common/selection/app_switch.h"
#include "common/selection/app_switch_row.h"
#include "common/selection/legal_document_links.h"
#include "common/utils/spring_simulation.h"
#include "common/widgets/app_motion.h"
#include "core/localization/label_translation.h"
#include "tests/common/widget_test_support.h"
#include "tests/core/support/manual_clock.h"

#include <QLabel>

#include <chrono>
#include <memory>

#include <gtest/gtest.h>

using namespace common;

namespace {

// A drag on a driven clock: a move every 5 ms, then a pause before letting go, so the release
// has no velocity however busy the machine is.
void drag(QWidget *w, QPoint from, int dx, int steps = 10)
{
    // The manual clock is in place only for this drag; passing nullptr below takes it out again,
    // so later input does not run on a clock that stands still.
    auto clock = std::make_shared<ManualClock>();
    AppClock::setInstanceForTesting(clock);
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    for (int i = 1; i <= steps; ++i) {
        clock->advance(std::chrono::milliseconds(5));
        // Multiplying before dividing makes the last move land exactly on dx. With dx 11 and 10
        // steps the offsets are 1, 2, 3 and so on to 9, then 11.
        QTest::mouseMove(w, from + QPoint(dx * i / steps, 0));
    }
    clock->advance(std::chrono::milliseconds(120));
    QTest::mouseRelease(w, Qt::LeftButton, {}, from + QPoint(dx, 0));
    AppClock::setInstanceForTesting(nullptr);
}

TEST(SpringSimulation, SettlesOnItsTarget)
{
    // With a mass of 1, critical damping is twice the square root of the stiffness. That is about
    // 39 for 380 and 45.6 for 520, so the first two pairs overshoot; 100 with 20 is exactly
    // critical and 100 with 30 is overdamped. Each regime has its own solution, and each must
    // settle.
    for (const auto &[stiffness, damping] : {std::pair{380.0, 22.0}, std::pair{520.0, 32.0},
                                             std::pair{100.0, 20.0}, std::pair{100.0, 30.0}}) {
        SpringSimulation spring(1, stiffness, damping, 0, 20, 300);
        EXPECT_DOUBLE_EQ(spring.x(0), 0);
        EXPECT_NEAR(spring.dx(0), 300, 1e-9);
        EXPECT_NEAR(spring.x(3), 20, 0.01);
        EXPECT_TRUE(spring.isDone(3));
    }
}

class AppSwitchTest : public ::testing::Test {
protected:
    void SetUp() override { AppMotion::setAnimationsDisabled(true); }
    void TearDown() override { AppMotion::setAnimationsDisabled(false); }
    HapticsRecorder haptics;
};

TEST_F(AppSwitchTest, TapAsksForTheOppositeValueAndTheAcceptedValueClicksOnce)
{
    QList<bool> asked;
    AppSwitch toggle(false, [&](bool v) { asked << v; });
    toggle.show();
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_EQ(asked, QList<bool>{true});
    EXPECT_EQ(toggle.thumbOffset(), 0); // controlled: still off until the caller says so
    toggle.setValue(true);
    EXPECT_EQ(toggle.thumbOffset(), AppSwitch::kTravel);
    // Counted after both the tap and the accepted value, so the two together may give only one
    // click.
    EXPECT_EQ(haptics.count(AppHaptics::Kind::selectionClick), 1);

    // The value is now true, so the key asks for false.
    QTest::keyClick(&toggle, Qt::Key_Space);
    EXPECT_EQ(asked, (QList<bool>{true, false}));
}

TEST_F(AppSwitchTest, DragPastHalfWayTogglesAndARefusedChangeSpringsBack)
{
    QList<bool> asked;
    AppSwitch toggle(false, [&](bool v) { asked << v; });
    toggle.show();
    // Half the travel is 10 px, which the second drag below hits exactly; 11 px is just past it.
    drag(&toggle, QPoint(18, 14), 11);
    EXPECT_EQ(asked, QList<bool>{true});
    // The caller keeps it off: after the frame the thumb is back at the start.
    ASSERT_TRUE(testsupport::waitUntil([&] { return toggle.thumbOffset() == 0; }));

    drag(&toggle, QPoint(18, 14), 10);
    EXPECT_EQ(asked.size(), 1); // exactly half way counts as off
    EXPECT_EQ(toggle.thumbOffset(), 0);
}

TEST_F(AppSwitchTest, WithoutAChangeActionItIgnoresTapsAndDrags)
{
    AppSwitchRow row(new QLabel("Auto-hide"), nullptr, false, {});
    row.show();
    AppSwitch *toggle = row.switchControl();
    EXPECT_FALSE(toggle->isInteractive());
    QTest::mouseClick(toggle, Qt::LeftButton);
    // 15 px would be enough to toggle an interactive switch, so the thumb stays put only because
    // there is no change action.
    drag(toggle, QPoint(18, 14), 15);
    EXPECT_EQ(toggle->thumbOffset(), 0);
    EXPECT_FALSE(toggle->isPressed());
}

TEST(AppSlidingSegmentedControl, ThumbWidthAndReleaseProjection)
{
    AppSlidingSegmentedControl::Options options;
    options.segments = {{1, "A"}, {2, "B"}, {3, "C"}};
    options.selected = 1;
    options.trackInset = QMarginsF(2, 2, 2, 2);
    AppSlidingSegmentedControl control(options);
    control.resize(300, 44);
    control.show();
    // The 300 px width less 2 px of inset on either side leaves 296, and a third of that is 98.67.
    EXPECT_NEAR(control.thumbWidth(), 98.67, 0.01);
    const qreal w = control.thumbWidth();
    // 120 is about 1.22 thumb widths from the start, closest to index 1.
    EXPECT_EQ(AppSlidingSegmentedControl::releaseIndex(120, 0, w, 3), 1);
    // 120 + 0.08 * 1000 = 200, clamped to 197.33: the third segment.
    EXPECT_EQ(AppSlidingSegmentedControl::releaseIndex(120, 1000, w, 3), 2);
    // 120 - 0.08 * 5000 = -280, clamped to 0: the first segment.
    EXPECT_EQ(AppSlidingSegmentedControl::releaseIndex(120, -5000, w, 3), 0);

    // The currency selector: three segments of 56 px.
    AppSlidingSegmentedControl::Options currency;
    currency.segments = {{"TL", "TL"}, {"USD", "USD"}, {"EUR", "EUR"}};
    currency.compact = true;
    currency.segmentWidth = 56;
    // 3 * 56 = 168, so the hint adds nothing around the segments.
    EXPECT_EQ(AppSlidingSegmentedControl(currency).sizeHint().width(), 168);
}

TEST(AppSlidingSegmentedControl, TapDragAndKeysReportOnceAndTheCallerDecides)
{
    AppMotion::setAnimationsDisabled(true);
    HapticsRecorder haptics;
    QList<QVariant> reported;
    AppSlidingSegmentedControl::Options options;
    // Values count from 1 but indices from 0, so value 3 is index 2 in the checks below.
    options.segments = {{1, "Week"}, {2, "Month"}, {3, "Year"}};
    options.selected = 1;
    options.onChanged = [&](const QVariant &v) { reported << v; };
    AppSlidingSegmentedControl control(options);
    control.resize(300, 44);
    control.show();

    QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(250, 22));
    EXPECT_EQ(reported, QList<QVariant>{3});
    // The highlight follows the tap at once, before the caller has accepted the value through
    // setSelected.
    EXPECT_EQ(control.highlightedIndex(), 2);
    control.setSelected(3);
    EXPECT_EQ(control.selectedIndex(), 2);

    // A drag across all segments reports once, at the end, and clicks at most per segment.
    reported.clear();
    haptics.kinds.clear();
    // Goes from x 250 to x 10 in steps of 10 px, from the third segment to the first. That crosses
    // two segment borders, hence at most two clicks.
    drag(&control, QPoint(250, 22), -240, 24);
    EXPECT_EQ(reported, QList<QVariant>{1});
    EXPECT_LE(haptics.count(AppHaptics::Kind::selectionClick), 2);

    // Refused (the caller keeps 3): the thumb stays where the user put it.
    EXPECT_EQ(control.selectedIndex(), 2);
    EXPECT_EQ(control.highlightedIndex(), 0);

    control.setFocus();
    reported.clear();
    QTest::keyClick(&control, Qt::Key_Right);
    // The key steps from the highlighted first segment to value 2. Counting from the selected
    // index 2 there would be no segment further right.
    EXPECT_EQ(reported, QList<QVariant>{2});
    // The checks above are all EXPECT, so a failed one still reaches this reset.
    AppMotion::setAnimationsDisabled(false);
}

TEST(AppShortcutGroup, EmptyTakesNoSpaceAndLoadingLinksIgnoreTaps)
{
    AppShortcutGroup empty({}, true);
    EXPECT_EQ(empty.sizeHint(), QSize(0, 0));

    int taps = 0;
    auto *link = new AppShortcutLink(AppIconData::duziva(0xE569), "Share", [&] { ++taps; });
    AppShortcutGroup group({link}, false);
    group.resize(300, 60);
    group.show();
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    // Loading has to block the keyboard as well as the mouse, so both are tried and the count must
    // stay at 1.
    link->setLoading(true);
    QTest::mouseClick(link, Qt::LeftButton);
    QTest::keyClick(link, Qt::Key_Return);
    EXPECT_EQ(taps, 1);
}

// Matches addresses to the three fixed keys by position. The caller must pass at least three
// entries, with an empty string for a document that has no address, because at() does not accept
// an index past the end.
QList<LegalDocumentLinks::Document> legalDocuments(const QStringList &addresses)
{
    const QStringList keys{QStringLiteral("legal_terms_of_use"), QStringLiteral("legal_privacy_policy"),
                           QStringLiteral("legal_support")};
    QList<LegalDocumentLinks::Document> documents;
    for (int i = 0; i < keys.size(); ++i)
        documents.append({keys.at(i), addresses.at(i), [] { return true; }});
    return documents;
}

TEST(LegalDocumentLinks, OnlyDocumentsWithAnAddressGetALinkAndNoneHidesTheRun)
{
    LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
    for (const auto layout : {LegalDocumentLinks::Layout::compact, LegalDocumentLinks::Layout::stacked}) {
        QWidget parent;
        // A blank address counts as none, just like an empty one, so only the first of the three
        // gets a link.
        auto *some = new LegalDocumentLinks(
            layout, legalDocuments({QStringLiteral("https://example.org/terms"), QString(), QStringLiteral(" ")}),
            &parent);
        // Showing the parent also shows its children unless they were hidden explicitly, so this
        // one has to hide itself to stay invisible.
        auto *none = new LegalDocumentLinks(layout, legalDocuments({QString(), QString(), QString()}), &parent);
        parent.show();
        ASSERT_EQ(some->links().size(), 1);
        // The text is the English label for the key legal_terms_of_use, which is why the language
        // is set first.
        EXPECT_EQ(some->links().first()->text(), QStringLiteral("Terms of Use"));
        EXPECT_TRUE(some->isVisible());
        EXPECT_TRUE(none->links().isEmpty());
        EXPECT_FALSE(none->isVisible());
    }
}

TEST(LegalDocumentLinks, CompactLinksWrapAndStayCentred)
{
    LegalDocumentLinks links(LegalDocumentLinks::Layout::compact,
                             legalDocuments({QStringLiteral("https://example.org/terms"),
                                             QStringLiteral("https://example.org/privacy"),
                                             QStringLiteral("https://example.org/support")}));
    ASSERT_EQ(links.links().size(), 3);
    links.resize(600, links.heightForWidth(600));
    links.show();
    // Lets pending layout events run, so the positions read below are the final ones.
    QCoreApplication::processEvents();
    const int oneRow = links.heightForWidth(600);
    EXPECT_EQ(links.links().at(0)->y(), links.links().at(2)->y());
    // Barely wider than the first link, so the links can no longer share one row and the height
    // has to grow.
    const int narrow = links.links().at(0)->width() + 8;
    EXPECT_GT(links.heightForWidth(narrow), oneRow);
    links.resize(narrow, links.heightForWidth(narrow));
    QCoreApplication::processEvents();
    for (QAbstractButton *link : links.links()) {
        const int leftGap = link->x();
        // QRect::right() is x + width - 1, so one more pixel comes off. A link 100 wide at x 4 in
        // a width of 108 has right() 103 and a gap of 4.
        const int rightGap = narrow - link->geometry().right() - 1;
        // An odd number of spare pixels cannot be split evenly, so a difference of 1 is accepted.
        EXPECT_LE(std::abs(leftGap - rightGap), 1);
    }
}

} // namespace
