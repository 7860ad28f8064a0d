/*
 * Opens host windows inside the test process and checks when they appear, at what size and place,
 * and what is saved on closing. makeWindow() gives each window a store that reads and writes the
 * fixture's `stored` value: filled before Create() it acts as a saved placement, and after closing
 * it holds what the window wrote. Create() leaves the window hidden, so a test that needs it on
 * screen waits for it. The geometry rules are also tested alone, on plain rectangles.
 */
#include "host/host_window.h"
#include "host/window_placement.h"
#include "tests/support/test_support.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using host::WindowPlacement;

// The window owns its store, so the bytes live in a shared value that the test can still read once
// the window has closed. An empty optional means that nothing has been saved.
class SharedStore : public host::PlacementStore {
public:
    explicit SharedStore(std::shared_ptr<std::optional<QByteArray>> value)
        : value_(std::move(value))
    {
    }
    std::optional<QByteArray> read() const override { return *value_; }
    bool write(const QByteArray &bytes) override
    {
        *value_ = bytes;
        return true;
    }

private:
    std::shared_ptr<std::optional<QByteArray>> value_;
};

// Uses the application module from the build folder, so that module must be built before these
// tests run.
engine::EngineProject moduleProject()
{
    return engine::EngineProject::forDataFolder(testsupport::buildDir() + QStringLiteral("/bin/data"), {});
}

// Notes whether the engine had drawn a frame at the moment the window was first shown.
class ShowWatcher : public QObject {
public:
    ShowWatcher(host::HostWindow &window)
        : window_(window)
    {
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Only the first show counts; a later one must not overwrite what was noted.
        if (event->type() == QEvent::Show && !shown) {
            shown = true;
            // This has to be read during the event itself. Once the test's wait has noticed the
            // visible window, a frame may have been drawn after the show.
            frameDrawnWhenShown = window_.viewController()->engine()->hasDrawnFrame();
        }
        // False lets the event go on to the window, which is then shown as usual.
        return false;
    }
    bool shown = false;
    bool frameDrawnWhenShown = false;

private:
    host::HostWindow &window_;
};

class HostWindowTest : public ::testing::Test {
protected:
    std::shared_ptr<std::optional<QByteArray>> stored = std::make_shared<std::optional<QByteArray>>();

    // The store is set before the caller runs Create(), which takes a saved placement into
    // account.
    std::unique_ptr<host::HostWindow> makeWindow(const engine::EngineProject &project)
    {
        auto window = std::make_unique<host::HostWindow>(project);
        window->setPlacementStore(std::make_unique<SharedStore>(stored));
        return window;
    }
};

TEST_F(HostWindowTest, WindowAppearsOnlyAfterTheFirstFrame)
{
    auto window = makeWindow(moduleProject());
    ASSERT_TRUE(window->Create(QStringLiteral("Korvaline v2.3.23+83"), {10, 10}, {1280, 720}));
    QWidget *handle = window->GetHandle();
    ASSERT_NE(handle, nullptr);
    EXPECT_FALSE(handle->isVisible());
    EXPECT_EQ(handle->windowTitle(), QStringLiteral("Korvaline v2.3.23+83"));
    EXPECT_EQ(handle->minimumSize(), QSize(360, 640));

    ShowWatcher watcher(*window);
    // Installed while the window is still hidden and before the wait runs the event loop, so the
    // first show cannot be missed.
    handle->installEventFilter(&watcher);
    ASSERT_TRUE(testsupport::waitUntil([&] { return handle->isVisible(); }));
    EXPECT_TRUE(watcher.frameDrawnWhenShown);
    // The default size on a screen that has room for it, else fitted to the screen.
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(handle->size(), host::Win32Window::FitToWorkArea(QRect(10, 10, 1280, 720), work).size());
    // In the middle of the work area (the platform may nudge a frame that would start off it).
    const QRect centred = host::Win32Window::CentredOnWorkArea(QSize(1280, 720), work);
    EXPECT_LE(std::abs(handle->geometry().center().x() - centred.center().x()), 4) << handle->geometry().x();
    EXPECT_LE(std::abs(handle->geometry().center().y() - centred.center().y()), 4) << handle->geometry().y();
    handle->removeEventFilter(&watcher);
}

TEST(WindowFitTest, TheDefaultWindowFitsTheScreenAboveTheMinimumSize)
{
    // Each side is cut to the work area but not below the minimum, then the window is moved only
    // as far as needed. On 1024 x 768 the width becomes 1024 and x goes from 10 to 0, while y
    // stays at 10 because 10 + 720 still fits. On 800 x 600 the height is held at 640 and the
    // window starts at the top edge, overlapping the bottom.
    const struct {
        QRect requested;
        QRect work;
        QRect expected;
    } cases[] = {
        {{10, 10, 1280, 720}, {0, 0, 1920, 1080}, {10, 10, 1280, 720}},    // room enough
        {{10, 10, 1280, 720}, {0, 0, 1024, 768}, {0, 10, 1024, 720}},      // narrower screen
        {{10, 10, 1280, 720}, {0, 32, 1366, 700}, {10, 32, 1280, 700}},    // a panel on top
        {{10, 10, 1280, 720}, {0, 0, 800, 600}, {0, 0, 800, 640}},         // never below 360 x 640
        {{10, 10, 1280, 720}, {1920, 0, 1280, 1024}, {1920, 10, 1280, 720}}, // second screen
    };
    for (const auto &c : cases)
        EXPECT_EQ(host::Win32Window::FitToWorkArea(c.requested, c.work), c.expected) << c.work.width();
}

// The first window opens in the middle of the screen's work area, fitted to it.
TEST(WindowFitTest, TheFirstWindowOpensInTheMiddleOfTheWorkArea)
{
    // The size is fitted first and then centred: (1920 - 1280) / 2 = 320 and (1080 - 720) / 2 =
    // 180. With the panel the height is cut to 700, so only x has room to spare, (1366 - 1280) / 2
    // = 43. In the last case centring 640 in 600 would give y = -20, and the top edge is kept at 0
    // instead.
    const struct {
        QSize size;
        QRect work;
        QRect expected;
    } cases[] = {
        {{1280, 720}, {0, 0, 1920, 1080}, {320, 180, 1280, 720}},
        {{1280, 720}, {0, 32, 1366, 700}, {43, 32, 1280, 700}},     // a panel on top, not tall enough
        {{1280, 720}, {1920, 0, 1280, 1024}, {1920, 152, 1280, 720}}, // second screen
        {{1280, 720}, {0, 0, 800, 600}, {0, 0, 800, 640}},           // never below 360 x 640
    };
    for (const auto &c : cases)
        EXPECT_EQ(host::Win32Window::CentredOnWorkArea(c.size, c.work), c.expected) << c.work.width();
}

TEST_F(HostWindowTest, SavedMaximisedPlacementIsShownMaximised)
{
    WindowPlacement saved;
    // The edges give a normal size of 200 x 300, under the minimum of 360 x 640 in both
    // directions.
    saved.left = 20;
    saved.top = 20;
    saved.right = 220;
    saved.bottom = 320;
    saved.showCommand = WindowPlacement::kShowMaximized;
    *stored = saved.toBytes();

    auto window = makeWindow(moduleProject());
    ASSERT_TRUE(window->Create(QStringLiteral("Korvaline"), {10, 10}, {1280, 720}));
    // The saved state is known as soon as Create() returns, although the window becomes visible
    // only later.
    EXPECT_EQ(window->showCommand(), WindowPlacement::kShowMaximized);
    // The restored normal size was below the minimum and is raised before anything is shown.
    EXPECT_GE(window->GetHandle()->width(), 360);
    EXPECT_GE(window->GetHandle()->height(), 640);
    ASSERT_TRUE(testsupport::waitUntil([&] { return window->GetHandle()->isVisible(); }));
    EXPECT_TRUE(window->GetHandle()->windowState() & Qt::WindowMaximized);
}

TEST_F(HostWindowTest, ClosingSavesThePlacementAndStopsTheEngine)
{
    auto window = makeWindow(moduleProject());
    ASSERT_TRUE(window->Create(QStringLiteral("Korvaline"), {10, 10}, {800, 700}));
    // The handle is tested for null first, because GetHandle() returns null when there is no
    // window.
    ASSERT_TRUE(testsupport::waitUntil([&] { return window->GetHandle() && window->GetHandle()->isVisible(); }));
    window->GetHandle()->close();
    // Closing takes effect before close() returns, so these checks need no wait. Any widget
    // pointer taken earlier must not be used from here on.
    EXPECT_EQ(window->viewController(), nullptr);
    EXPECT_EQ(window->GetHandle(), nullptr);
    ASSERT_TRUE(stored->has_value());
    const auto placement = WindowPlacement::fromBytes(**stored);
    ASSERT_TRUE(placement.has_value());
    EXPECT_EQ(placement->showCommand, WindowPlacement::kShowNormal);
    // The requested 800 x 700 comes back unchanged, which needs a work area at least that large.
    EXPECT_EQ(placement->width(), 800);
    EXPECT_EQ(placement->height(), 700);
}

TEST_F(HostWindowTest, MissingModuleFailsCreationAndShowsNothing)
{
    QTemporaryDir empty;
    auto window = makeWindow(engine::EngineProject::forDataFolder(empty.path(), {}));
    EXPECT_FALSE(window->Create(QStringLiteral("Korvaline"), {10, 10}, {1280, 720}));
    EXPECT_EQ(window->viewController(), nullptr);
    // A failed Create() may or may not leave a widget behind; both are accepted as long as nothing
    // is visible.
    if (QWidget *handle = window->GetHandle()) {
        EXPECT_FALSE(handle->isVisible());
    }
}

} // namespace
