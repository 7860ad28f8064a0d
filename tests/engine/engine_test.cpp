/*
 * Tests the way from a data folder to a running application module and its first frames. A project
 * holds the paths and the entry point, and ViewController::create either builds an engine from it
 * or returns null with an error text. The engine draws its root widget in later turns of the event
 * loop, so the tests pump events before checking the outcome. Drawing a frame and presenting it
 * are separate states, because presenting also needs a visible view.
 */
#include "engine/engine.h"
#include "engine/view_controller.h"
#include "tests/support/test_support.h"

#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The tests using this need the application module built into bin/data of the build folder, since
// forDataFolder looks for app.so there.
engine::EngineProject realProject()
{
    return engine::EngineProject::forDataFolder(testsupport::buildDir() + QStringLiteral("/bin/data"),
                                                {QStringLiteral("a")});
}

TEST(EngineProjectTest, DataFolderLayout)
{
    const auto project = engine::EngineProject::forDataFolder(QStringLiteral("/opt/k/data"),
                                                              {QStringLiteral("x")});
    EXPECT_EQ(project.assetsPath, QStringLiteral("/opt/k/data/assets"));
    EXPECT_EQ(project.applicationModulePath, QStringLiteral("/opt/k/data/app.so"));
    EXPECT_EQ(project.entrypointSymbol(), QStringLiteral("korvaline_app_main"));
    EXPECT_EQ(project.entrypointArguments, QStringList{QStringLiteral("x")});
}

TEST(ViewControllerTest, MissingModuleGivesNoControllerAndSaysWhy)
{
    // The new temporary folder is empty, so there is no app.so to load.
    QTemporaryDir dir;
    QString error;
    auto controller = engine::ViewController::create(
        100, 100, engine::EngineProject::forDataFolder(dir.path(), {}), &error);
    EXPECT_EQ(controller, nullptr);
    EXPECT_TRUE(error.contains(QStringLiteral("not found"))) << error.toStdString();
}

TEST(ViewControllerTest, ModuleWithoutTheEntryPointGivesNoController)
{
    auto project = realProject();
    // The module file is the real one, so creation gets past the missing-file case and fails on
    // the symbol.
    project.entrypoint = QStringLiteral("does_not_exist");
    QString error;
    EXPECT_EQ(engine::ViewController::create(100, 100, project, &error), nullptr);
    EXPECT_TRUE(error.contains(QStringLiteral("entry point")));
}

TEST(ViewControllerTest, ModuleRunsAfterCreationAndItsFirstFrameRunsTheCallbackOnce)
{
    auto controller = engine::ViewController::create(400, 700, realProject());
    ASSERT_NE(controller, nullptr);
    engine::Engine *engine = controller->engine();
    EXPECT_EQ(engine::Engine::current(), engine);
    // The entry point waits for the event loop, so plugins registered now are there in time.
    EXPECT_EQ(engine->rootWidget(), nullptr);

    int calls = 0;
    bool frameBeforeCallback = false;
    engine->setNextFrameCallback([&] {
        ++calls;
        // Read inside the callback, because by the time the wait below returns a frame could have
        // been drawn even if the callback had come first.
        frameBeforeCallback = engine->hasDrawnFrame();
    });
    engine->forceRedraw();
    ASSERT_TRUE(testsupport::waitUntil([&] { return calls > 0; }));
    EXPECT_TRUE(frameBeforeCallback);
    EXPECT_NE(engine->rootWidget(), nullptr);

    // The next frame is drawn without the callback running again.
    int frames = 0;
    // Connected only after the first frame, so the count covers later frames alone.
    QObject::connect(engine, &engine::Engine::frameDrawn, [&] { ++frames; });
    engine->forceRedraw();
    ASSERT_TRUE(testsupport::waitUntil([&] { return frames > 0; }));
    EXPECT_EQ(calls, 1);
}

TEST(EngineTest, FrameRequestedBeforeTheModuleRunsWaitsForItsScreen)
{
    QWidget view;
    engine::Engine engine(engine::EngineProject{}, &view);
    bool called = false;
    engine.setNextFrameCallback([&] { called = true; });
    engine.forceRedraw();
    // Everything already queued runs; no frame is among it.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
    EXPECT_FALSE(engine.hasDrawnFrame());

    // The root widget becomes a child of the view, which then deletes it as its parent.
    engine.runApp(new QLabel(QStringLiteral("root")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return called; }));
    EXPECT_EQ(engine.rootWidget()->parentWidget(), &view);
}

// The first frame is drawn into an image while the window is hidden; only the shown window's
// first paint counts as presented, once.
TEST(EngineTest, AFrameIsPresentedOnlyWhenTheShownViewHasPaintedIt)
{
    QWidget view;
    view.resize(320, 200);
    engine::Engine engine(engine::EngineProject{}, &view);
    int presented = 0;
    QObject::connect(&engine, &engine::Engine::framePresented, [&] { ++presented; });
    engine.runApp(new QLabel(QStringLiteral("root")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return engine.hasDrawnFrame(); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(engine.hasPresentedFrame());

    view.show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return engine.hasPresentedFrame(); }));
    // One direct repaint and one further frame request follow, and neither may raise the count
    // above 1.
    view.repaint();
    engine.forceRedraw();
    QCoreApplication::processEvents();
    EXPECT_EQ(presented, 1);
}

} // namespace
