/*
 * Checks that the built server carries nothing of a desktop, from two sides: the build's link
 * graph, and the executable as ldd and nm describe it. The first two tests feed fixed lines to the
 * filters, so the filters are proven before the later tests rely on their empty results. An empty
 * result is what passes there, so those tests first assert that the input was really read. The
 * paths of the graph file and the executable come in as macros from the build.
 */
#include "tests/architecture/link_graph.h"
#include "tests/architecture/server_binary.h"
#include "tests/support/shared_libraries.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace sourcerules;

namespace {

const LinkGraph &productGraph()
{
    // Read on the first call and kept for the rest of the run, so the loop over several targets
    // parses the file once.
    static const LinkGraph graph = LinkGraph::read(QStringLiteral(KORVALINE_LINK_GRAPH_FILE));
    return graph;
}

const char *const kServerTargets[] = {"korvaline-server", "korvaline_server_lib", "korvaline_back_end_features"};

} // namespace

TEST(ServerBinaryTest, TellsTheDesktopsLibrariesFromTheServers)
{
    // The lines take the shapes ldd prints: a library without a path, one resolved to a path, and
    // one not found. A missing desktop library still counts, because the server asks for it all
    // the same.
    const QStringList ldd = {
        QStringLiteral("linux-vdso.so.1 (0x00007ffd)"),
        QStringLiteral("libQt6Core.so.6 => /usr/lib/x86_64-linux-gnu/libQt6Core.so.6 (0x1)"),
        QStringLiteral("libQt6Network.so.6 => /usr/lib/x86_64-linux-gnu/libQt6Network.so.6 (0x1)"),
        QStringLiteral("libQt6Gui.so.6 => /usr/lib/x86_64-linux-gnu/libQt6Gui.so.6 (0x1)"),
        QStringLiteral("libQCoro6DBus.so.0 => /usr/lib/x86_64-linux-gnu/libQCoro6DBus.so.0 (0x1)"),
        QStringLiteral("libxcb.so.1 => /usr/lib/x86_64-linux-gnu/libxcb.so.1 (0x1)"),
        QStringLiteral("libxcb-render.so.0 => not found"),
        QStringLiteral("libEGL.so.1 => /usr/lib/x86_64-linux-gnu/libEGL.so.1 (0x1)"),
        QStringLiteral("libGLX.so.0 => /usr/lib/x86_64-linux-gnu/libGLX.so.0 (0x1)"),
        QStringLiteral("libdbus-1.so.3 => /lib/x86_64-linux-gnu/libdbus-1.so.3 (0x1)"),
        QStringLiteral("libfreetype.so.6 => /lib/libfreetype.so.6 (0x1)"),
        QStringLiteral("libglib-2.0.so.0 => /lib/x86_64-linux-gnu/libglib-2.0.so.0 (0x1)"),
        QStringLiteral("libgssapi_krb5.so.2 => /lib/x86_64-linux-gnu/libgssapi_krb5.so.2 (0x1)"),
        QStringLiteral("libglibGL.so.1 => /opt/libGL/libglibGL.so.1 (0x1)"),
    };
    // The order is that of the input, since the filter appends as it reads. libglib-2.0 and
    // libglibGL stay out although their names, and the latter's directory, resemble those of
    // desktop libraries.
    EXPECT_EQ(desktopLibraries(ldd), (QStringList{"libQt6Gui.so.6", "libQCoro6DBus.so.0", "libxcb.so.1", "libxcb-render.so.0",
                                                  "libEGL.so.1", "libGLX.so.0", "libdbus-1.so.3", "libfreetype.so.6"}));
}

TEST(ServerBinaryTest, FindsTheClassesOfScreensAndControllersInSymbols)
{
    // PagedWatchTally holds "Page" only as part of a longer word and must not be found.
    // WidgetHooks is nested in AuthController, so that line counts for the controller.
    // TankConfiguratorController appears twice and is expected once, in sorted order.
    const QStringList symbols = {
        QStringLiteral("0000000001 T features::offers::OfferPricingFunctions::registerIn(cloud::CallableRegistry&)"),
        QStringLiteral("0000000002 T features::offers::PriceAdjustmentState::changed()"),
        QStringLiteral("0000000003 T features::calculator::TankConfiguratorController::instance()"),
        QStringLiteral("0000000004 W std::function<void ()>::operator()<features::orders::OrderDetailPage>() const"),
        QStringLiteral("0000000005 T ui::AppTabWidget::paintEvent(QPaintEvent*)"),
        QStringLiteral("0000000006 T core::PagedWatchTally::reset()"),
        QStringLiteral("0000000007 T features::auth::AuthController::WidgetHooks::set()"),
        QStringLiteral("0000000008 T features::calculator::TankConfiguratorController::instance()"),
    };
    EXPECT_EQ(screenClasses(symbols), (QStringList{"features::auth::AuthController", "features::calculator::TankConfiguratorController",
                                                  "features::orders::OrderDetailPage", "ui::AppTabWidget"}));
}

// A headless machine runs the server: nothing it links may bring a desktop's libraries, a
// screen, or the client's controllers and services (with the engine and plugins they run on).
TEST(ProductServerTest, TheServersLinkGraphReachesNoDesktopLibraryAndNoClientLibrary)
{
    for (const char *target : kServerTargets) {
        // Comes before the path checks, because an empty path proves nothing for a target the
        // graph does not hold.
        ASSERT_TRUE(productGraph().contains(QString::fromLatin1(target))) << target << " missing from " << KORVALINE_LINK_GRAPH_FILE;
        const QStringList desktop = productGraph().pathTo(QString::fromLatin1(target), isDesktopQtLibrary);
        EXPECT_TRUE(desktop.isEmpty()) << desktop.join(QStringLiteral(" -> ")).toStdString();
        const QStringList client = productGraph().pathTo(QString::fromLatin1(target), isClientLibrary);
        EXPECT_TRUE(client.isEmpty()) << client.join(QStringLiteral(" -> ")).toStdString();
    }
}

TEST(ProductServerTest, TheServerLoadsNoDesktopLibrary)
{
    QString error;
    const QStringList libraries = testsupport::loadedLibraries(QStringLiteral(KORVALINE_SERVER_EXECUTABLE), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // Filtering an empty list gives an empty list, so without this line the next expectation would
    // pass on no data.
    ASSERT_FALSE(libraries.isEmpty());
    EXPECT_EQ(desktopLibraries(libraries), QStringList()) << libraries.join(QLatin1Char('\n')).toStdString();
}

TEST(ProductServerTest, TheServerHoldsNoControllerPageOrWidget)
{
    QString error;
    // Only defined symbols are asked for, so a name the server merely refers to in another library
    // is not held against it.
    const QStringList symbols = definedSymbols(QStringLiteral(KORVALINE_SERVER_EXECUTABLE), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // The back end's own functions are there: the symbols were read at all.
    ASSERT_TRUE(std::any_of(symbols.begin(), symbols.end(),
                            [](const QString &s) { return s.contains(QLatin1String("features::orders::OrderApprovalFunctions::")); }));
    EXPECT_EQ(screenClasses(symbols), QStringList());
}
