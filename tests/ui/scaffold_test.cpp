#include "tests/support/test_support.h"
#include "ui/glass/app_glass_overlay_host.h"
#include "ui/glass/app_view_insets.h"
#include "ui/scaffold/app_nested_page_header.h"
#include "ui/scaffold/app_page_scaffold.h"
#include "ui/shell/app_scroll_notifier.h"
#include "ui/shell/app_shell_controller.h"

#include <QLabel>
#include <QListWidget>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace ui;

namespace {

QListWidget *longList()
{
    auto *list = new QListWidget;
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    for (int i = 0; i < 300; ++i)
        list->addItem(QStringLiteral("Row %1").arg(i));
    AppScrollNotifier::attach(list);
    return list;
}

} // namespace

TEST(PageScaffoldTest, ScrollingDownHidesTheHeaderOnlyOnPhoneSizes)
{
    struct Row { QSize window; bool hides; };
    for (const Row &r : {Row{{500, 800}, true}, Row{{900, 800}, false}}) {
        AppShellController::resetForTesting();
        QListWidget *list = longList();
        AppPageScaffold page(list, new AppNestedPageHeader(QStringLiteral("Order 1042"), std::nullopt));
        page.resize(r.window);
        page.show();
        AppGlassOverlayHost *host = page.overlayHost();
        // The page's queued start (its header shown) runs before the user scrolls.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // Lists start below the glass and scroll under it.
        EXPECT_TRUE(testsupport::waitUntil([&] {
            return host->coveredExtent() > 0 && AppViewInsets::of(list).top() == qRound(host->coveredExtent());
        })) << AppViewInsets::of(list).top() << " " << host->coveredExtent();

        list->verticalScrollBar()->setValue(400);
        list->verticalScrollBar()->setValue(420);
        EXPECT_EQ(!AppShellController::instance().chromeVisible(), r.hides) << r.window.width();
        if (r.hides) {
            ASSERT_TRUE(testsupport::waitUntil([&] { return host->visibility() == 0; }));
            EXPECT_LE(host->barGeometry().bottom(), 0); // slid out of view
            list->verticalScrollBar()->setValue(0);
            EXPECT_TRUE(AppShellController::instance().chromeVisible());
        }
    }
    AppShellController::resetForTesting();
}

TEST(PageScaffoldTest, NestedHeaderDropsABlankSubtitle)
{
    AppNestedPageHeader blank(QStringLiteral("Order"), QStringLiteral("   "));
    EXPECT_EQ(blank.subtitleLabel(), nullptr);
    AppNestedPageHeader noBack(QStringLiteral("Order"), std::nullopt, {}, false);
    EXPECT_EQ(noBack.backAction(), nullptr);
}

TEST(GlassOverlayHostTest, FallbackUntilMeasuredAndCoveredExtent)
{
    EXPECT_EQ(AppGlassOverlayHost::coveredExtentFor(140, 100), 100); // a window shorter than the bar
    EXPECT_EQ(AppGlassOverlayHost::coveredExtentFor(56, 0), 56);
    AppGlassOverlayHost host(AppGlassEdge::bottom, nullptr, new QWidget, 90.0);
    EXPECT_EQ(host.extent(), 90); // nothing to measure: the given fallback holds
    host.resize(400, 600);
    host.setBarVisible(false, false); // without animation the bar jumps
    EXPECT_EQ(host.visibility(), 0);
    EXPECT_EQ(AppViewInsets::of(host.body()).bottom(), 0);
    host.setBarVisible(true, false);
    EXPECT_EQ(AppViewInsets::of(host.body()).bottom(), 90);
}
