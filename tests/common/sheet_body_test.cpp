/*
 * Checks the widget tree that appShrinkWrappedSheetBody builds around a body: an optional chrome,
 * padding and a scroll with a height limit. The function hands back the scroll through a pointer
 * in its options, so the tests can inspect it, while the outermost widget is returned and owned by
 * a unique_ptr. The last test covers how a bottom sheet's ceiling depends on the height of its
 * window.
 */
#include "common/widgets/sheets/app_adaptive_sheet_body_chrome.h"
#include "common/widgets/sheets/app_sheet_shrink_wrap_scroll.h"
#include "common/widgets/sheets/app_shrink_wrapped_sheet_body.h"

#include <QVBoxLayout>

#include <memory>

#include <gtest/gtest.h>

using namespace common;

namespace {

// Gives null when the widget has no layout or one of another kind, so callers assert the result
// before using it.
QVBoxLayout *columnOf(QWidget *widget)
{
    return qobject_cast<QVBoxLayout *>(widget->layout());
}

} // namespace

TEST(ShrinkWrappedSheetBody, PadsTheScrollAndKeepsASideSheetsBodyAtTheTop)
{
    auto *body = new QWidget;
    AppSheetShrinkWrapScroll *scroll = nullptr;
    AppShrinkWrappedSheetBodyOptions options;
    options.maxHeight = 300;
    options.scrollObjectName = QStringLiteral("probeScroll");
    options.topAligned = true;
    options.scroll = &scroll;
    // The body ends up inside the scroll, so deleting the outer widget deletes it too; the test
    // must not do so itself.
    std::unique_ptr<QWidget> wrapped(appShrinkWrappedSheetBody(body, options));

    ASSERT_TRUE(qobject_cast<AppAdaptiveSheetBodyChrome *>(wrapped.get()));
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->objectName(), QStringLiteral("probeScroll"));
    EXPECT_EQ(scroll->widget(), body);
    EXPECT_EQ(scroll->effectiveMaxHeight(), std::optional<qreal>(300));
    EXPECT_FALSE(body->autoFillBackground()) << "the sheet's surface shows through the scroll";
    QVBoxLayout *column = columnOf(scroll->parentWidget());
    ASSERT_TRUE(column);
    EXPECT_EQ(column->contentsMargins(), QMargins(16, 16, 16, 16));
    // The scroll comes first and the spacer after it takes up the spare height, which pushes the
    // body to the top.
    ASSERT_EQ(column->count(), 2);
    EXPECT_TRUE(column->itemAt(1)->spacerItem()) << "a side sheet's body sits at the top";
}

TEST(ShrinkWrappedSheetBody, DialogAndInnerPaddingVariants)
{
    auto *body = new QWidget;
    AppShrinkWrappedSheetBodyOptions dialog;
    dialog.chrome = false;
    std::unique_ptr<QWidget> padded(appShrinkWrappedSheetBody(body, dialog));
    EXPECT_FALSE(qobject_cast<AppAdaptiveSheetBodyChrome *>(padded.get()));
    ASSERT_TRUE(columnOf(padded.get()));
    EXPECT_EQ(columnOf(padded.get())->count(), 1) << "a bottom sheet's body is not pushed up";

    auto *list = new QWidget;
    AppSheetShrinkWrapScroll *scroll = nullptr;
    AppShrinkWrappedSheetBodyOptions inner;
    inner.padInsideScroll = true;
    inner.scroll = &scroll;
    std::unique_ptr<QWidget> chrome(appShrinkWrappedSheetBody(list, inner));
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->parentWidget(), chrome.get()) << "the chrome holds the scroll itself";
    ASSERT_TRUE(columnOf(scroll->widget()));
    // With padInsideScroll the 16 px margins sit on the scrolled widget, so the padding moves
    // along with the content.
    EXPECT_EQ(columnOf(scroll->widget())->contentsMargins(), QMargins(16, 16, 16, 16));
}

TEST(ShrinkWrappedSheetBody, BottomSheetCeilingFollowsTheWindow)
{
    // Without a widget there is no window to measure, and the given 480 comes back unchanged.
    EXPECT_EQ(appBottomSheetScrollMaxHeight(nullptr, 480), 480);
    QWidget window;
    window.resize(800, 1000);
    auto *inside = new QWidget(&window);
    const qreal ceiling = appBottomSheetScrollMaxHeight(inside, 480);
    EXPECT_LT(ceiling, 1000 - 32);
    // With a window the given 480 is no upper limit: 1000 px of height allows more.
    EXPECT_GT(ceiling, 480);
    window.resize(800, 600);
    EXPECT_LT(appBottomSheetScrollMaxHeight(inside, 480), ceiling) << "a lower window lowers the ceiling";
}
