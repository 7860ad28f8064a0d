#include "core/stores/local_preferences.h"
#include "features/calculator/controllers/tank_configurator_controller.h"
#include "features/calculator/pages/tank_configurator_page.h"
#include "ui/theme/app_font_loader.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

using namespace features;
using namespace features::calculator;

namespace {

void click(QWidget *target)
{
    const QPointF at = QRectF(target->rect()).center();
    const QPointF global = target->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// One press of a counter as the user has it: the mouse event, the controller's recomputation,
// every piece of the page that follows it, the posted relayouts, and a full repaint of the
// window. Plus and minus take turns so the tank stays the same size on average.
void BM_ConfiguratorPageCounterPress(benchmark::State &state)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *page = new features::calculator::TankConfiguratorPage;
    layout->addWidget(page);
    window.resize(int(state.range(0)), int(state.range(1)));
    window.show();
    QCoreApplication::processEvents();
    window.repaint();

    QWidget *plus = page->findChild<QWidget *>(QStringLiteral("lengthPlus"));
    QWidget *minus = page->findChild<QWidget *>(QStringLiteral("lengthMinus"));
    if (!plus || !minus) {
        state.SkipWithError("the length counter is missing");
        return;
    }
    bool up = true;
    for (auto _ : state) {
        click(up ? plus : minus);
        up = !up;
        QCoreApplication::processEvents();
        window.repaint();
    }
}
BENCHMARK(BM_ConfiguratorPageCounterPress)
    ->Args({1280, 720})
    ->Args({500, 800})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    AppFontLoader::ensureLoaded();
    // The page saves every change of the tank: into a folder of its own, never the user's.
    QTemporaryDir preferences;
    LocalPreferences::resetInstanceForTesting(preferences.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
