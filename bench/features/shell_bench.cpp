#include "common/widgets/app_primary_button.h"
#include "common/widgets/sheets/app_adaptive_vyrel_sheet.h"
#include "common/widgets/sheets/app_form_sheet_frame.h"
#include "core/firebase/firebase_bootstrap.h"
#include "features/auth/utils/current_user.h"
#include "features/shell/pages/app_shell_route.h"
#include "features/shell/utils/app_shell_tab_activation.h"
#include "ui/glass/app_glass_chrome.h"
#include "ui/glass/app_glass_overlay_host.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_popup_route.h"
#include "ui/navigation/app_root_navigator.h"
#include "ui/shell/app_shell_controller.h"
#include "ui/theme/app_font_loader.h"

#include <QApplication>
#include <QBackingStore>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

using namespace features;
using namespace features::auth;
using namespace features::shell;

namespace {

// Runs queued work (timers at 0, posted events) without waiting for anything.
void settle()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

struct ShellWindow {
    QWidget window;
    AppNavigator *navigator = nullptr;

    explicit ShellWindow(QSize size)
    {
        window.resize(size);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = createRootNavigator(&window);
        layout->addWidget(navigator);
        navigator->push(makeAppShellRoute(), false);
        window.show();
        QElapsedTimer t;
        t.start();
        // Past the first frame and the prewarm of every tab.
        while (t.elapsed() < 2500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
};

void signInManager()
{
    FirebaseBootstrap::setPlatformForTesting(FirebaseBootstrap::Platform{
        [] { return true; }, []() -> QCoro::Task<void> { co_return; }});
    QCoro::waitFor(FirebaseBootstrap::initialize());
    auth::CurrentUser::setForTesting(
        AppUser(QStringLiteral("u1"), QStringLiteral("Ada"), QStringLiteral("ada@example.org"))
            .withIsManager(true));
}

// One shell for the whole run: building it and waiting out its prewarm takes seconds, and the
// library calls each benchmark several times while it sizes the iteration count.
std::unique_ptr<ShellWindow> &sharedShell()
{
    static std::unique_ptr<ShellWindow> shell;
    if (!shell) {
        signInManager();
        shell = std::make_unique<ShellWindow>(QSize(1280, 720));
    }
    return shell;
}

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget *watched)
    {
        if (watched)
            watched->installEventFilter(this);
    }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// One tab switch: the selection, the rebuild it causes, and a full repaint of the window.
void BM_SwitchTab(benchmark::State &state)
{
    ShellWindow &shell = *sharedShell();
    int i = 0;
    for (auto _ : state) {
        activateShellTab(i++ % 5);
        settle();
        shell.window.repaint();
    }
}
BENCHMARK(BM_SwitchTab)->Unit(benchmark::kMillisecond);

// The anchor of a tab switch: a window of the same size with a side list of the five tabs and
// five pages built in advance, each a title over an empty area like the shell's pages here, one
// shown at a time and repainted in full the same way.
void BM_SwitchPrebuiltPage(benchmark::State &state)
{
    QWidget window;
    window.resize(1280, 720);
    auto *layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *side = new QListWidget;
    side->setFixedWidth(240);
    auto *pages = new QStackedWidget;
    for (int p = 0; p < 5; ++p) {
        side->addItem(QStringLiteral("Tab %1").arg(p));
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        auto *title = new QLabel(QStringLiteral("Page %1").arg(p));
        QFont font = title->font();
        font.setPointSize(18);
        title->setFont(font);
        column->addWidget(title);
        column->addStretch();
        pages->addWidget(page);
    }
    layout->addWidget(side);
    layout->addWidget(pages);
    window.show();
    settle();
    int i = 0;
    for (auto _ : state) {
        const int p = i++ % 5;
        side->setCurrentRow(p);
        pages->setCurrentIndex(p);
        settle();
        window.repaint();
    }
}
BENCHMARK(BM_SwitchPrebuiltPage)->Unit(benchmark::kMillisecond);

// Processor time of this thread: the work of a frame, whatever else the machine runs.
double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Opening a form sheet: the route, its content, its layout and the paint of the first frame that
// shows it, in processor time. The paints the shell beneath receives per open are reported beside
// it (the opening motion paints over the window as last shown).
void BM_OpenSheet(benchmark::State &state)
{
    ShellWindow &shell = *sharedShell();
    PaintCounter beneath(shell.window.findChild<QWidget *>(QStringLiteral("dashboardShell")));
    int opens = 0;
    int paints = 0;
    for (auto _ : state) {
        const int before = beneath.paints;
        const double start = threadSeconds();
        AppAdaptiveVyrelSheet::show(shell.navigator, [](QWidget *) -> QWidget * {
            return new AppFormSheetFrame(QStringLiteral("Edit"), new QLabel(QStringLiteral("Name")),
                                         {new AppPrimaryButton([] {}, QStringLiteral("Save"))});
        });
        // The route's full-window layer: its first paint is the first frame that shows the sheet.
        PaintCounter layer(shell.navigator->topRoute()->widget());
        settle();
        while (layer.paints == 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.SetIterationTime(threadSeconds() - start);
        ++opens;
        paints += beneath.paints - before;
        shell.navigator->removeRoute(shell.navigator->topRoute(), QVariant());
        // Sleep through the rest of the opening and the closing, so the machine stays quiet.
        QEventLoop loop;
        QTimer::singleShot(250, &loop, &QEventLoop::quit);
        loop.exec();
    }
    state.counters["shell_paints"] = opens ? double(paints) / opens : 0;
}
// A fixed count: each open sleeps through its animations, which the time does not see.
BENCHMARK(BM_OpenSheet)->UseManualTime()->Iterations(60)->Unit(benchmark::kMillisecond);

// The anchor of a sheet: a plain panel with a title and a button built and shown at the side of
// a window of the same size, and the one paint that shows it, in processor time.
void BM_OpenBareSidePanel(benchmark::State &state)
{
    QWidget window;
    window.resize(1280, 720);
    auto *layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *rows = new QListWidget;
    for (int r = 0; r < 30; ++r)
        rows->addItem(QStringLiteral("Row %1").arg(r));
    layout->addWidget(rows);
    window.show();
    settle();
    for (auto _ : state) {
        const double start = threadSeconds();
        auto *panel = new QWidget(&window);
        panel->setAutoFillBackground(true);
        auto *column = new QVBoxLayout(panel);
        column->addWidget(new QLabel(QStringLiteral("Edit")));
        column->addWidget(new QLabel(QStringLiteral("Name")));
        column->addWidget(new QPushButton(QStringLiteral("Save")));
        column->addStretch();
        panel->setGeometry(1280 - 420, 0, 420, 720);
        panel->show();
        settle();
        state.SetIterationTime(threadSeconds() - start);
        delete panel;
        settle();
    }
}
BENCHMARK(BM_OpenBareSidePanel)->UseManualTime()->Unit(benchmark::kMillisecond);

// Wall time on the steady clock: what the user waits from the call to the frame on screen.
double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The frame as the window's backing store holds it (raster windows keep it in an image).
QImage frameOf(QWidget &window)
{
    QBackingStore *store = window.backingStore();
    QPaintDevice *device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return {};
    return static_cast<QImage *>(device)->copy();
}

// True when the frame shows something new inside `area` (window coordinates): the benchmarks
// below time a first frame, and a frame that left the place as it was showed nothing.
bool paintedWithin(const QImage &before, const QImage &after, const QRect &area)
{
    if (before.isNull() || after.isNull() || area.isEmpty())
        return false;
    const qreal ratio = after.devicePixelRatio();
    const QRect pixels = QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio).toRect()
                             .intersected(after.rect());
    return !pixels.isEmpty() && before.copy(pixels) != after.copy(pixels);
}

// Runs the event loop until `widget` has received a paint, sleeping only when nothing is queued;
// returns the wall clock when the event that painted it is done. `sleeps` counts the times the
// loop had to wait for something to happen first (a timer), which the machine's load does not
// change.
double untilPainted(QWidget *widget, int *sleeps = nullptr)
{
    PaintCounter counter(widget);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    while (counter.paints == 0) {
        if (sleeps)
            ++*sleeps;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return wallSeconds();
}

// From the call that opens a form sheet to the end of the first frame that shows it, in wall
// time: the work, and any wait for a clock before the frame is painted. Each frame is checked
// to show the sheet before it counts.
void BM_SheetCallToFirstFrame(benchmark::State &state)
{
    ShellWindow &shell = *sharedShell();
    int sleeps = 0;
    double cpu = 0;
    for (auto _ : state) {
        const QImage before = frameOf(shell.window);
        const double cpuStart = threadSeconds();
        const double start = wallSeconds();
        AppAdaptiveVyrelSheet::show(shell.navigator, [](QWidget *) -> QWidget * {
            return new AppFormSheetFrame(QStringLiteral("Edit"), new QLabel(QStringLiteral("Name")),
                                         {new AppPrimaryButton([] {}, QStringLiteral("Save"))});
        });
        AppRoute *route = shell.navigator->topRoute();
        const double painted = untilPainted(route->widget(), &sleeps);
        state.SetIterationTime(painted - start);
        cpu += threadSeconds() - cpuStart;
        const auto *sheet = qobject_cast<AppPopupRoute *>(route);
        const QRect shown = sheet && sheet->content()
                                ? QRect(sheet->content()->mapTo(&shell.window, QPoint(0, 0)), sheet->content()->size())
                                : QRect();
        if (!paintedWithin(before, frameOf(shell.window), shown)) {
            state.SkipWithError("the sheet's first frame does not show the sheet");
            break;
        }
        shell.navigator->removeRoute(route, QVariant());
        // Sleep through the rest of the opening and the closing, so the machine stays quiet.
        QEventLoop loop;
        QTimer::singleShot(250, &loop, &QEventLoop::quit);
        loop.exec();
    }
    const double opens = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    // Wall time on a loaded machine is mostly waiting for a core; these two are not.
    state.counters["cpu_ms"] = cpu / opens * 1e3;
    state.counters["loop_sleeps"] = sleeps / opens;
}
BENCHMARK(BM_SheetCallToFirstFrame)->UseManualTime()->Iterations(60)->Unit(benchmark::kMillisecond);

// The anchor of the call to the first frame: a plain panel with a title, a field name and a
// button shown at the side of a window of the same size, from the call to the end of the first
// frame that shows it, in wall time.
void BM_PlainPanelCallToFirstFrame(benchmark::State &state)
{
    QWidget window;
    window.resize(1280, 720);
    auto *layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *rows = new QListWidget;
    for (int r = 0; r < 30; ++r)
        rows->addItem(QStringLiteral("Row %1").arg(r));
    layout->addWidget(rows);
    window.show();
    untilPainted(rows->viewport());
    settle();
    for (auto _ : state) {
        const QImage before = frameOf(window);
        const double start = wallSeconds();
        auto *panel = new QWidget(&window);
        panel->setAutoFillBackground(true);
        auto *column = new QVBoxLayout(panel);
        column->addWidget(new QLabel(QStringLiteral("Edit")));
        column->addWidget(new QLabel(QStringLiteral("Name")));
        column->addWidget(new QPushButton(QStringLiteral("Save")));
        column->addStretch();
        panel->setGeometry(1280 - 420, 0, 420, 720);
        panel->show();
        const double painted = untilPainted(panel);
        state.SetIterationTime(painted - start);
        if (!paintedWithin(before, frameOf(window), panel->geometry())) {
            state.SkipWithError("the panel's first frame does not show the panel");
            break;
        }
        delete panel;
        settle();
    }
}
BENCHMARK(BM_PlainPanelCallToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// One frame of scrolling a list under a bottom glass bar: the scroll step and the paint of the
// window, the bar's backdrop changing on every frame.
void BM_ScrollUnderGlassBar(benchmark::State &state)
{
    QWidget window;
    window.resize(1280, 720);
    auto *list = new QListWidget;
    for (int i = 0; i < 400; ++i)
        list->addItem(QStringLiteral("Order %1 — 12 x 8 x 3 m tank, Ankara").arg(i));
    auto *bar = new QLabel(QStringLiteral("Offers   Orders   Customers"));
    bar->setMinimumHeight(72);
    auto *host = new AppGlassOverlayHost(AppGlassEdge::bottom, bar, list);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(host);
    window.show();
    settle();
    int step = 0;
    for (auto _ : state) {
        list->verticalScrollBar()->setValue(step++ % 300);
        settle();
    }
}
BENCHMARK(BM_ScrollUnderGlassBar)->Unit(benchmark::kMillisecond);

// The real blur of a bar's backdrop with nothing cached, as paid by a frame whose content under
// the bar changed.
void BM_GlassBackdrop(benchmark::State &state)
{
    QListWidget list;
    for (int i = 0; i < 400; ++i)
        list.addItem(QStringLiteral("Order %1 — 12 x 8 x 3 m tank, Ankara").arg(i));
    list.resize(1280, 720);
    list.show();
    settle();
    const QRect bar(0, 720 - state.range(0), 1280, state.range(0));
    int step = 0;
    for (auto _ : state) {
        list.verticalScrollBar()->setValue(step++ % 200);
        benchmark::DoNotOptimize(AppGlassChrome::blurredBackdrop(&list, bar));
    }
}
BENCHMARK(BM_GlassBackdrop)->Arg(56)->Arg(72)->Unit(benchmark::kMicrosecond);

// Prints the console table as usual and keeps each benchmark's processor time per iteration, so
// the figures can be set beside their anchors at the end of the run. Processor time, not wall
// time: all of it is work on the one UI thread, and a loaded machine would otherwise decide the
// ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter()
        : ConsoleReporter(OO_Tabular)
    {
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            // Manually timed benchmarks measure their own time (this thread's processor time, or the
            // wall clock where the wait is the figure).
            const bool isManual = run.run_name.time_type == "manual_time";
            seconds_[run.run_name.function_name] =
                (isManual ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime())
                             / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printSummary() const
    {
        const double switchTab = value("BM_SwitchTab");
        const double prebuilt = value("BM_SwitchPrebuiltPage");
        const double sheet = value("BM_OpenSheet");
        const double panel = value("BM_OpenBareSidePanel");
        const double scroll = value("BM_ScrollUnderGlassBar");
        std::printf("\n");
        if (switchTab > 0 && prebuilt > 0)
            std::printf("tab switch: %.2f ms, %.2fx the prebuilt page switch (target at most 2x)\n",
                        switchTab * 1e3, switchTab / prebuilt);
        if (sheet > 0)
            std::printf("sheet open to its first painted frame: %.2f ms (target at most 3 ms)%s\n", sheet * 1e3,
                        panel > 0 ? qPrintable(QStringLiteral(", %1x a bare side panel")
                                                   .arg(sheet / panel, 0, 'f', 2))
                                  : "");
        const double sheetWall = value("BM_SheetCallToFirstFrame");
        const double panelWall = value("BM_PlainPanelCallToFirstFrame");
        if (sheetWall > 0)
            std::printf("sheet call to its first painted frame, wall: %.2f ms (target at most 16 ms)%s\n",
                        sheetWall * 1e3,
                        panelWall > 0 ? qPrintable(QStringLiteral(", %1x a plain panel shown and painted (%2 ms)")
                                                       .arg(sheetWall / panelWall, 0, 'f', 2)
                                                       .arg(panelWall * 1e3, 0, 'f', 2))
                                      : "");
        if (scroll > 0)
            std::printf("scroll frame under a glass bar: %.2f ms (target within one 16 ms frame)\n",
                        scroll * 1e3);
    }

private:
    double value(const std::string &name) const
    {
        const auto it = seconds_.find(name);
        return it == seconds_.end() ? 0 : it->second;
    }

    std::map<std::string, double> seconds_;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppFontLoader::ensureLoaded();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printSummary();
    sharedShell().reset();
    benchmark::Shutdown();
    return 0;
}
