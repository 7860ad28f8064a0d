/*
 * Checks the graph search and the naming rules on small hand-written input, then applies both to
 * the graph file named by KORVALINE_LINK_GRAPH_FILE. The product tests ask for a chain from a
 * target to a screens library and print it on failure, so the message shows which link to look at.
 * The last test compares the function sources in the graph with the .cpp files found under the
 * source directory.
 */
#include "tests/architecture/link_graph.h"

#include <QDir>
#include <QDirIterator>

#include <gtest/gtest.h>

using namespace sourcerules;

namespace {

const LinkGraph &productGraph()
{
    // Parsed on the first call and shared by the product tests. An unreadable file gives an empty
    // graph, which the contains() assertions turn into a failure.
    static const LinkGraph graph = LinkGraph::read(QStringLiteral(KORVALINE_LINK_GRAPH_FILE));
    return graph;
}

QString chainText(const QStringList &chain)
{
    return chain.join(QStringLiteral(" -> "));
}

// Narrower than isScreensLibrary, so a search with it goes on through korvaline_shell to Qt
// itself.
bool isWidgets(const QString &target)
{
    return target == QLatin1String("Qt6::Widgets") || target == QLatin1String("Qt::Widgets");
}

} // namespace

TEST(LinkGraphTest, ReportsTheShortestChainToAScreensLibraryAndNothingWithoutOne)
{
    // The server has two branches: functions leads through offers and calculator to the shell,
    // while cloud leads only to core and Qt6::Gui, neither of which is a screens library.
    const LinkGraph graph = LinkGraph::fromText(QStringLiteral(
        "links server_lib functions cloud\n"
        "links functions offers accounts\n"
        "links offers calculator core\n"
        "links calculator korvaline_shell core\n"
        "links korvaline_shell Qt6::Widgets\n"
        "links accounts core\n"
        "links core cloud Qt6::Gui\n"
        "links cloud core\n"
        "links Qt6::Gui Qt6::Core\n"
        "functions offers features/offers/functions/a.cpp features/offers/functions/b.cpp\n"));

    EXPECT_EQ(graph.pathTo(QStringLiteral("server_lib"), isScreensLibrary),
              (QStringList{"server_lib", "functions", "offers", "calculator", "korvaline_shell"}));
    // Same walk with the narrower predicate: the shell is no longer accepted, so the chain grows
    // by one link, from five names to six.
    EXPECT_EQ(graph.pathTo(QStringLiteral("server_lib"), isWidgets),
              (QStringList{"server_lib", "functions", "offers", "calculator", "korvaline_shell", "Qt6::Widgets"}));
    // The cycle between core and cloud ends the walk instead of looping.
    EXPECT_TRUE(graph.pathTo(QStringLiteral("accounts"), isScreensLibrary).isEmpty());
    // A target the graph doesn't know gives the same empty answer as one that reaches no screens,
    // which is why the product tests check contains() first.
    EXPECT_TRUE(graph.pathTo(QStringLiteral("unknown"), isScreensLibrary).isEmpty());
    EXPECT_EQ(graph.functionSources(QStringLiteral("offers")).size(), 2);
}

TEST(LinkGraphTest, TellsScreensLibrariesFromLogic)
{
    for (const char *screens : {"Qt6::Widgets", "korvaline_offers_ui", "korvaline_calculator_ui", "korvaline_shell",
                                "korvaline_ui", "korvaline_common", "korvaline_app"})
        EXPECT_TRUE(isScreensLibrary(QString::fromLatin1(screens))) << screens;
    // Qt6::Gui is a desktop library but not a screens one, and korvaline_build contains the
    // letters "ui" without the _ui ending that the rule asks for.
    for (const char *logic : {"Qt6::Gui", "korvaline_offers", "korvaline_calculator", "korvaline_core",
                              "korvaline_back_end_features", "korvaline_build"})
        EXPECT_FALSE(isScreensLibrary(QString::fromLatin1(logic))) << logic;
}

// The firm's server hosts the back end and its functions; a screen in its link graph would be
// loaded, initialised and shipped on a machine that shows none.
TEST(ProductLinkGraphTest, TheServerReachesNoScreens)
{
    for (const char *target : {"korvaline-server", "korvaline_server_lib"}) {
        // Without this, a renamed or missing target would yield an empty chain and the test would
        // pass having checked nothing.
        ASSERT_TRUE(productGraph().contains(QString::fromLatin1(target))) << target << " missing from " << KORVALINE_LINK_GRAPH_FILE;
        const QStringList chain = productGraph().pathTo(QString::fromLatin1(target), isScreensLibrary);
        EXPECT_TRUE(chain.isEmpty()) << chainText(chain).toStdString();
    }
}

TEST(ProductLinkGraphTest, CoreAndEachFeaturesLogicLinkNoScreens)
{
    for (const char *target : {"korvaline_core", "korvaline_auth", "korvaline_announcements", "korvaline_calculator",
                               "korvaline_exchange_rates", "korvaline_notifications", "korvaline_offers", "korvaline_orders",
                               "korvaline_assembly_plan", "korvaline_parameters", "korvaline_reporting", "korvaline_back_end_features"}) {
        // ASSERT ends the test at the first missing target, while the EXPECT below lets the loop
        // report each library that reaches a screen.
        ASSERT_TRUE(productGraph().contains(QString::fromLatin1(target))) << target;
        const QStringList chain = productGraph().pathTo(QString::fromLatin1(target), isScreensLibrary);
        EXPECT_TRUE(chain.isEmpty()) << chainText(chain).toStdString();
    }
}

// Every function a feature writes for the back end is compiled into a library of logic, which
// is what the server links.
TEST(ProductLinkGraphTest, BackEndFunctionsLiveInLogicLibraries)
{
    QStringList compiled;
    for (const QString &target : productGraph().targets()) {
        const QStringList sources = productGraph().functionSources(target);
        if (!sources.isEmpty()) {
            EXPECT_FALSE(isScreensLibrary(target)) << target.toStdString() << " compiles " << sources.join(' ').toStdString();
        }
        // Gathered from every target, whether or not it passed the check above, so the comparison
        // with the disk reports only sources that no target lists.
        compiled += sources;
    }
    const QDir root(QStringLiteral(KORVALINE_SOURCE_DIR));
    QStringList onDisk;
    QDirIterator it(root.filePath(QStringLiteral("features")), {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // Sources are compared as plain text, so the path is made relative to the root to match
        // the form features/offers/functions/a.cpp.
        const QString path = root.relativeFilePath(it.next());
        // Section 2 is the folder directly inside the feature: "functions" in
        // features/offers/functions/a.cpp. A backend folder nested deeper isn't counted.
        if (isBackEndFolder(path.section(QLatin1Char('/'), 2, 2)))
            onDisk << path;
    }
    // Finding no files would leave the loop below with nothing to check, so a wrong source
    // directory fails here.
    ASSERT_FALSE(onDisk.isEmpty());
    for (const QString &source : onDisk)
        EXPECT_TRUE(compiled.contains(source)) << source.toStdString() << " is compiled by no library";
}
