/*
 * Checks dashboard widgets by building them directly and reading their state, size hints or
 * pixels. Callbacks and the haptics recorder count what a click, key or swipe caused, while the
 * layout tests compare sizes or option sets against each other. The card test works on rendered
 * images instead, so it needs no shown window, and the chip test measures its labels with a font
 * built to match.
 */
#include "common/dashboard/app_period_nav.h"
#include "common/dashboard/app_selectable_list_row.h"
#include "common/dashboard/dashboard_list_card.h"
#include "common/dashboard/dashboard_grouped_list_block.h"
#include "common/dashboard/dashboard_grouped_list_row.h"
#include "common/dashboard/dashboard_list_row_chip.h"
#include "common/dashboard/dashboard_section_header.h"
#include "common/dashboard/list_filter_constants.h"
#include "common/dashboard/list_search_filter_toolbar.h"
#include "common/dashboard/zoziv_dashboard_constants.h"
#include "core/localization/label_translation.h"
#include "tests/common/widget_test_support.h"
#include "ui/theme/app_fonts.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QPainter>

#include <gtest/gtest.h>

using namespace common;

namespace {

TEST(DashboardConstants, PhoneLandscapeAndTriggerLabels)
{
    EXPECT_TRUE(ZozivDashboardConstants::isPhoneLandscape(QSizeF(560, 400)));
    // Wider than tall is not enough: 800 x 600 is landscape as well but too large for a phone, and
    // 400 x 560 fails by its orientation.
    EXPECT_FALSE(ZozivDashboardConstants::isPhoneLandscape(QSizeF(800, 600)));
    EXPECT_FALSE(ZozivDashboardConstants::isPhoneLandscape(QSizeF(400, 560)));
    EXPECT_EQ(ZozivDashboardConstants::navIconOpticalOffset(25), QPointF(2, 0));
    EXPECT_EQ(ListFilterConstants::triggerLabelFontSize(14), 13);
    EXPECT_EQ(ListFilterConstants::triggerLabelFontSize(std::nullopt), 13);
    EXPECT_EQ(ListFilterConstants::triggerLabelFontSize(11), 10);
}

TEST(ListSearchFilterToolbar, OneRowOnAPhoneHeldSidewaysTwoElsewhere)
{
    QWidget window;
    auto *toolbar = new ListSearchFilterToolbar(new QLabel("search"), new QLabel("filter"),
                                                new QLabel("7"), nullptr, 6, &window);
    window.resize(560, 400);
    window.show();
    // The window is resized before the toolbar, so the toolbar's own resize finds the new window
    // size. One row appears at 540 px and two at 780, so a lack of width is not what makes the
    // second row.
    toolbar->resize(540, 80);
    EXPECT_TRUE(toolbar->isSingleRow());
    window.resize(800, 600);
    toolbar->resize(780, 80);
    EXPECT_FALSE(toolbar->isSingleRow());
}

// Builds a shown navigator whose next button starts disabled. The callbacks write through this, so
// nav is declared last: it is destroyed first, while the counters and the recorder still exist.
class AppPeriodNavTest : public ::testing::Test {
protected:
    AppPeriodNavTest()
    {
        AppPeriodNav::Options options;
        options.label = "March";
        options.onPrevious = [this] { ++previous; };
        options.onNext = [this] { ++next; };
        options.nextEnabled = false;
        nav = std::make_unique<AppPeriodNav>(options);
        nav->resize(360, 56);
        nav->show();
    }
    HapticsRecorder haptics;
    int previous = 0;
    int next = 0;
    std::unique_ptr<AppPeriodNav> nav;
};

TEST_F(AppPeriodNavTest, DisabledNextOnlyWarnsAndSwipesNeedAtLeast48PxPerSecond)
{
    EXPECT_TRUE(nav->isNextDimmed());
    QTest::mouseClick(nav->nextButton(), Qt::LeftButton);
    EXPECT_EQ(next, 0);
    EXPECT_EQ(haptics.count(AppHaptics::Kind::warning), 1);

    nav->setNextEnabled(true);
    nav->handleSwipeVelocity(-47);
    EXPECT_EQ(next, 0);
    // The limit is inclusive: 47 does nothing and 48 moves. A negative velocity goes to the next
    // period and a positive one to the previous.
    nav->handleSwipeVelocity(-48);
    EXPECT_EQ(next, 1);
    EXPECT_EQ(nav->direction(), 1);
    nav->handleSwipeVelocity(48);
    EXPECT_EQ(previous, 1);
    EXPECT_EQ(nav->direction(), -1);

    nav->previousButton()->setFocus();
    QTest::keyClick(nav->previousButton(), Qt::Key_Return);
    EXPECT_EQ(previous, 2);
    // One click each for the swipe at -48, the swipe at 48 and the Return key. The press on the
    // disabled button gave a warning instead, and the swipe at -47 gave nothing.
    EXPECT_EQ(haptics.count(AppHaptics::Kind::selectionClick), 3);
}

TEST_F(AppPeriodNavTest, ANewLabelOrCaptionSlidesIn)
{
    nav->setLabel("March");
    EXPECT_FALSE(nav->isSwitching());
    nav->setLabel("March", "2025");
    // The label is unchanged, so the new caption alone starts the switch.
    EXPECT_TRUE(nav->isSwitching());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !nav->isSwitching(); }));
    EXPECT_EQ(nav->caption(), "2025");
}

TEST(DashboardGroupedListBlock, RowsKnowTheirPlaceAndNoRowsShowNothing)
{
    QList<std::tuple<int, bool, bool, bool>> seen;
    DashboardGroupedListBlock one(1, [&](int i, bool divider, bool first, bool last) {
        seen.append({i, divider, first, last});
        DashboardGroupedListRow::Options o;
        o.title = new QLabel("Row");
        o.showDivider = divider;
        return new DashboardGroupedListRow(o);
    });
    // Checked straight after construction, so the rows are built by the constructor. A single row
    // is first and last at once and gets no divider.
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.first(), std::make_tuple(0, false, true, true));

    DashboardGroupedListBlock none(0, {});
    EXPECT_EQ(none.size(), QSize(0, 0));
    EXPECT_EQ(none.sizeHint().height(), 0);
}

TEST(DashboardSectionHeader, TitleCaseWinsOverUpperCase)
{
    LabelTranslation::setCurrentLanguage("en");
    DashboardSectionHeader::Options options;
    options.titleKey = "scroll_to_top";
    options.upperCase = true;
    options.titleCase = true;
    EXPECT_EQ(DashboardSectionHeader(options).titleText(), "Scroll To Top");
    options.titleCase = false;
    EXPECT_EQ(DashboardSectionHeader(options).titleText(), "SCROLL TO TOP");
}

TEST(AppSelectableListRow, AnEmptySubtitleLaysOutLikeNone)
{
    int taps = 0;
    AppSelectableListRow::Options options;
    options.title = "Monthly";
    options.onTap = [&] { ++taps; };
    AppSelectableListRow without(options);
    options.subtitle = "";
    AppSelectableListRow empty(options);
    // An empty string must not reserve a second line; a real subtitle below does add height.
    EXPECT_EQ(without.sizeHint(), empty.sizeHint());
    options.subtitle = "Every month";
    EXPECT_GT(AppSelectableListRow(options).sizeHint().height(), without.sizeHint().height());
    without.show();
    QTest::mouseClick(&without, Qt::LeftButton);
    without.setFocus();
    QTest::keyClick(&without, Qt::Key_Enter);
    EXPECT_EQ(taps, 2);
}

} // namespace

// A patch of a card painted again on its own (a child relabelled) gives the very pixels of the
// whole card painted at once, inside the outline and across it, with and without a border.
TEST(DashboardListCard, APatchPaintedAgainMatchesTheWholeCard)
{
    for (const bool border : {false, true}) {
        DashboardListCard card(new QWidget, {}, QMargins(), std::nullopt, border);
        card.resize(240, 120);
        QImage whole(card.size(), QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::magenta);
        // Leaves out DrawWindowBackground, so pixels the card does not paint keep the magenta. The
        // empty region means the whole widget.
        card.render(&whole, QPoint(), QRegion(), QWidget::DrawChildren);
        // The card painted whole is its decoration traced once over the whole card.
        QImage traced(card.size(), QImage::Format_ARGB32_Premultiplied);
        traced.fill(Qt::magenta);
        {
            QPainter painter(&traced);
            painter.setRenderHint(QPainter::Antialiasing);
            card.decoration().paint(painter, QRectF(card.rect()));
        }
        EXPECT_EQ(whole, traced) << "border " << border;
        // A patch inside, across a corner, across an edge, the plain inside whole, and a few
        // patches at once, one across every corner.
        QRegion corners;
        // Each square fills a corner of the 240 x 120 card: 240 - 19 = 221 and 120 - 19 = 101. The
        // patch of 202 x 82 at (19, 19) is the inside left by a 19 px margin, 240 - 38 by 120 -
        // 38.
        for (const QPoint at : {QPoint(0, 0), QPoint(221, 0), QPoint(0, 101), QPoint(221, 101)})
            corners += QRect(at, QSize(19, 19));
        for (const QRegion &patch : {QRegion(40, 30, 60, 20), QRegion(0, 0, 30, 30), QRegion(200, 90, 40, 30),
                                     QRegion(19, 19, 202, 82), QRegion(10, 10, 220, 100), corners}) {
            QImage again = whole.copy();
            for (const QRect &r : patch)
                for (int y = r.top(); y <= r.bottom(); ++y)
                    for (int x = r.left(); x <= r.right(); ++x)
                        again.setPixelColor(x, y, Qt::magenta);
            // render() puts the region's top left corner at the given offset, so passing that same
            // corner keeps the patch in its place. With a zero offset the patch at (200, 90) would
            // land at (0, 0).
            card.render(&again, patch.boundingRect().topLeft(), patch, QWidget::DrawChildren);
            // The rectangle count tells the four corner squares from the single patch that also
            // starts at (0, 0).
            EXPECT_EQ(again, whole) << "border " << border << " patch " << patch.boundingRect().x() << ","
                                    << patch.boundingRect().y() << " of " << patch.rectCount();
        }
    }
}

TEST(DashboardListRowChip, ItsOwnSizeNeverCutsItsLabel)
{
    // The chip's text face; a label a fraction of a pixel wider than a rounded-down box was
    // painted with an ellipsis.
    QFont font(AppFonts::family());
    font.setPixelSize(10);
    font.setWeight(QFont::DemiBold);
    const QFontMetrics metrics(font);
    for (const QString &label : {QStringLiteral("Sent"), QStringLiteral("Failed"), QStringLiteral("Pending"),
                                 QStringLiteral("Partially delivered"), QStringLiteral("Yeni"), QStringLiteral("Gönderildi")}) {
        DashboardListRowChip chip(label, Qt::black, Qt::white);
        const int inner = chip.sizeHint().width() - 14;
        // elidedText() returns its input unchanged when it fits, so equality means the label has
        // room in the chip's width hint less 14 px.
        EXPECT_EQ(metrics.elidedText(label, Qt::ElideRight, inner), label) << label.toStdString();
    }
}
