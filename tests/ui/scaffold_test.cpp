#include "tests/support/test_support.h"
#include "ui/glass/app_glass_chrome.h"
#include "ui/glass/app_glass_overlay_host.h"
#include "ui/glass/app_view_insets.h"
#include "ui/scaffold/app_nested_page_header.h"
#include "ui/scaffold/app_page_scaffold.h"
#include "ui/scaffold/app_tab_page_header.h"
#include "ui/scaffold/app_tab_page_scaffold.h"
#include "ui/shell/app_scroll_notifier.h"
#include "ui/shell/app_shell_controller.h"

#include <QLabel>
#include <QLineEdit>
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

// On a wide window the search toolbar is as wide as the cards it searches and centred over them,
// not stretched across the window; on a narrow one it takes the width there is.
TEST(PageScaffoldTest, ATabPagesToolbarIsCappedAndCentredOverItsContent)
{
    for (const int windowWidth : {1920, 700}) {
        SCOPED_TRACE(windowWidth);
        auto *toolbar = new QLineEdit;
        auto *body = new QLabel(QStringLiteral("cards"));
        AppTabPageScaffold scaffold(QStringLiteral("Orders"), body, {}, toolbar, 1000);
        scaffold.resize(windowWidth, 900);
        scaffold.show();
        ASSERT_TRUE(testsupport::waitUntil([&] { return toolbar->width() > 0 && body->width() > 0; }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QRect bar(toolbar->mapTo(&scaffold, QPoint()), toolbar->size());
        const QRect cards(body->mapTo(&scaffold, QPoint()), body->size());
        EXPECT_LE(bar.width(), 1000);
        EXPECT_NEAR(bar.center().x(), cards.center().x(), 2);
        if (windowWidth < 1000) {
            EXPECT_GE(bar.width(), windowWidth - 24);
        }
    }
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

// The bar keeps the last blur while what lies under it is unchanged, and any change under it
// (a colour, a widget moved in or out, a widget hidden) shows in the very next paint.
TEST(GlassChromeTest, CachedBackdropFollowsTheContentUnderTheBar)
{
    QWidget window;
    window.resize(400, 300);
    auto *body = new QWidget;
    auto *patch = new QWidget(body);
    patch->setAutoFillBackground(true);
    auto paintPatch = [patch](QColor c) {
        QPalette palette = patch->palette();
        palette.setColor(QPalette::Window, c);
        patch->setPalette(palette);
    };
    paintPatch(Qt::red);
    patch->setGeometry(0, 200, 400, 100); // all of the bar's backdrop
    AppGlassOverlayHost host(AppGlassEdge::bottom, nullptr, body, 72.0, AppGlassInsetMode::mediaQuery,
                             true, &window);
    host.resize(window.size());
    window.show();
    AppGlassChrome *chrome = host.chrome();
    ASSERT_EQ(chrome->geometry(), QRect(0, 228, 400, 72));
    // Red against blue in the middle of the bar: the tint keeps a fifth of what lies beneath.
    auto underBar = [chrome] {
        const QColor c = chrome->grab().toImage().pixelColor(200, 36);
        return c.red() - c.blue();
    };

    const int red = underBar();
    const int blurs = chrome->backdropBlurCount();
    EXPECT_GT(red, 20);
    EXPECT_EQ(underBar(), red); // nothing changed: the same picture without a new blur
    EXPECT_EQ(chrome->backdropBlurCount(), blurs);

    paintPatch(Qt::blue);
    EXPECT_LT(underBar(), -20);
    EXPECT_EQ(chrome->backdropBlurCount(), blurs + 1);

    paintPatch(Qt::red); // content that comes back finds its blur kept
    EXPECT_EQ(underBar(), red);
    EXPECT_EQ(chrome->backdropBlurCount(), blurs + 1);

    patch->move(0, 0); // moved out from under the bar: the page colour shows through
    EXPECT_LT(qAbs(underBar()), 20);
    patch->move(0, 200);
    EXPECT_EQ(underBar(), red);
    patch->hide();
    EXPECT_LT(qAbs(underBar()), 20);
}
