#include "common/widgets/app_primary_button.h"
#include "common/widgets/sheets/app_adaptive_vyrel_sheet.h"
#include "common/widgets/sheets/app_form_sheet_frame.h"
#include "core/firebase/firebase_bootstrap.h"
#include "features/shell/pages/app_shell_route.h"
#include "features/shell/utils/app_shell_current_user.h"
#include "features/shell/utils/app_shell_tab_activation.h"
#include "ui/glass/app_glass_chrome.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_root_navigator.h"
#include "ui/shell/app_shell_controller.h"
#include "ui/theme/app_font_loader.h"

#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QVBoxLayout>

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
    AppShellCurrentUser::setForTesting(
        AppUser(QStringLiteral("u1"), QStringLiteral("Ada"), QStringLiteral("ada@example.org"))
            .withIsManager(true));
}

// One tab switch: the selection, the rebuild it causes, and a full repaint of the window.
void BM_SwitchTab(benchmark::State &state)
{
    signInManager();
    ShellWindow shell(QSize(1280, 720));
    const int tabs[] = {0, 1, 2, 3, 4};
    int i = 0;
    for (auto _ : state) {
        activateShellTab(tabs[i++ % 5]);
        settle();
        shell.window.repaint();
    }
}
BENCHMARK(BM_SwitchTab)->Unit(benchmark::kMillisecond);

// Opening a form sheet: the route, its content, its layout and the repaint of the window.
void BM_OpenSheet(benchmark::State &state)
{
    signInManager();
    ShellWindow shell(QSize(1280, 720));
    for (auto _ : state) {
        AppAdaptiveVyrelSheet::show(shell.navigator, [](QWidget *) -> QWidget * {
            return new AppFormSheetFrame(QStringLiteral("Edit"), new QLabel(QStringLiteral("Name")),
                                         {new AppPrimaryButton([] {}, QStringLiteral("Save"))});
        });
        settle();
        shell.window.repaint();
        state.PauseTiming();
        shell.navigator->removeRoute(shell.navigator->topRoute(), QVariant());
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 200)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenSheet)->Unit(benchmark::kMillisecond);

// The real blur of a bar's backdrop, as paid on every frame of scrolling under the bar.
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

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppFontLoader::ensureLoaded();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
