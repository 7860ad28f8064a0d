#include "core/stores/local_preferences.h"
#include "features/calculator/controllers/tank_configurator_controller.h"
#include "features/calculator/pages/tank_configurator_page.h"
#include "features/calculator/widgets/configurator_text.h"
#include "ui/theme/app_font_loader.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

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

// Processor time of this thread: the UI thread's share of a press, whatever else the machine runs
// (the drawing's bands on the pool's threads are not the UI thread's).
double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Counts every event the application delivers: how `settle` knows a pass of the event loop found
// nothing left to do.
class Deliveries : public QObject {
public:
    Deliveries() { QCoreApplication::instance()->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *) override
    {
        ++count;
        return false;
    }
};

// Delivers everything a change set in motion, to the last relayout and its frame. One pass of the
// event loop delivers only the events posted before the pass began: a relayout that asks its
// parent for the next one, or the paint the relayouts ask for, waits for a later pass, which
// without this would be the other side's timed pass.
void settle()
{
    static Deliveries *const deliveries = new Deliveries;
    constexpr int kMaxPasses = 64;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        const int before = deliveries->count;
        QCoreApplication::processEvents();
        if (deliveries->count == before)
            return;
    }
}

// Every text the page shows, in the order of its widgets: what a user reads after a press.
QStringList shownTexts(QWidget *root)
{
    QStringList texts;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(root))
            continue;
        QString text;
        if (auto *label = qobject_cast<QLabel *>(widget))
            text = label->text();
        else if (auto *line = dynamic_cast<ConfiguratorLineText *>(widget))
            text = line->text();
        else if (auto *clamped = dynamic_cast<ConfiguratorClampedText *>(widget))
            text = clamped->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            text = button->text();
        else
            text = widget->accessibleName(); // the painted figures name what they show
        if (!text.isEmpty())
            texts.append(text);
    }
    return texts;
}

// The anchor: a plain window of the same size whose labels (one per text of the page) all take
// the page's texts of the other state, then the same full repaint.
struct RelabelAnchor {
    QWidget window;
    QList<QLabel *> labels;

    RelabelAnchor(const QStringList &texts, QSize size)
    {
        auto *grid = new QGridLayout(&window);
        constexpr int kColumns = 4;
        for (int i = 0; i < texts.size(); ++i) {
            auto *label = new QLabel(texts[i]);
            grid->addWidget(label, i / kColumns, i % kColumns);
            labels.append(label);
        }
        window.resize(size);
        window.show();
        settle();
        window.repaint();
    }

    void show(const QStringList &texts, bool fullRepaint)
    {
        for (int i = 0; i < labels.size(); ++i)
            labels[i]->setText(texts.value(i));
        settle();
        if (fullRepaint)
            window.repaint();
    }

    QStringList texts() const
    {
        QStringList shown;
        for (const QLabel *label : labels)
            shown.append(label->text());
        return shown;
    }
};

// Counts the relayouts and paints delivered to the page's widgets: what a press sets in motion
// besides the new texts.
class EventTally : public QObject {
public:
    explicit EventTally(QWidget *root)
        : root_(root)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~EventTally() override { QCoreApplication::instance()->removeEventFilter(this); }

    int layouts = 0;
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::LayoutRequest && event->type() != QEvent::Paint)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || (widget != root_ && !root_->isAncestorOf(widget)))
            return false;
        ++(event->type() == QEvent::LayoutRequest ? layouts : paints);
        return false;
    }

private:
    QWidget *root_;
};

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

// One press of a counter as the user has it: the mouse event, the controller's recomputation,
// every piece of the page that follows it, the posted relayouts and the frame they ask for (what
// changed, painted). With the third argument 1, a full repaint of the window follows as well (the
// figure measured before the page relabelled in place). Plus and minus take turns so the tank
// stays the same size on average. Timed in the UI thread's processor time; beside each press the
// anchor relabels its plain window with the same texts, in the same way, so the ratio is of pairs
// taken in turn. The counters give the anchor, the ratio and the 99th percentile of a press's
// wall time; beside them, the relayouts and paint events one press delivers to the page's window.
void BM_ConfiguratorPageCounterPress(benchmark::State &state)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    const bool fullRepaint = state.range(2) != 0;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *page = new features::calculator::TankConfiguratorPage;
    layout->addWidget(page);
    window.resize(size);
    window.show();
    settle();
    window.repaint();

    QWidget *plus = page->findChild<QWidget *>(QStringLiteral("lengthPlus"));
    QWidget *minus = page->findChild<QWidget *>(QStringLiteral("lengthMinus"));
    if (!plus || !minus) {
        state.SkipWithError("the length counter is missing");
        return;
    }
    const auto press = [&](QWidget *button) {
        click(button);
        settle();
        if (fullRepaint)
            window.repaint();
    };
    // The texts of both states, and an anchor that shows the very same texts.
    press(plus);
    const QStringList longer = shownTexts(page);
    press(minus);
    const QStringList shorter = shownTexts(page);
    RelabelAnchor anchor(shorter, size);
    for (const QStringList *texts : {&longer, &shorter}) {
        anchor.show(*texts, fullRepaint);
        if (anchor.texts() != *texts || longer == shorter) {
            state.SkipWithError("the anchor does not show the page's texts");
            return;
        }
    }

    // The relayouts and paints of one pair of presses, counted outside the timed loop.
    double layoutsPerPress = 0;
    double paintsPerPress = 0;
    {
        EventTally tally(&window);
        press(plus);
        press(minus);
        layoutsPerPress = tally.layouts / 2.0;
        paintsPerPress = tally.paints / 2.0;
    }

    bool up = true;
    double oursSeconds = 0;
    double anchorSeconds = 0;
    std::vector<double> walls;
    for (auto _ : state) {
        const double wallStart = wallSeconds();
        const double start = threadSeconds();
        press(up ? plus : minus);
        const double ours = threadSeconds() - start;
        state.SetIterationTime(ours);
        oursSeconds += ours;
        walls.push_back(wallSeconds() - wallStart);
        const double anchorStart = threadSeconds();
        anchor.show(up ? longer : shorter, fullRepaint);
        anchorSeconds += threadSeconds() - anchorStart;
        up = !up;
    }
    if (shownTexts(page) != (up ? shorter : longer)) {
        state.SkipWithError("the page does not show the texts of its state");
        return;
    }
    const double iterations = double(state.iterations());
    state.counters["texts"] = double(longer.size());
    state.counters["anchor_ms"] = anchorSeconds / iterations * 1e3;
    state.counters["ratio"] = anchorSeconds > 0 ? oursSeconds / anchorSeconds : 0;
    state.counters["layout_requests"] = layoutsPerPress;
    state.counters["paints"] = paintsPerPress;
    state.counters["p99_wall_ms"] = percentile(walls, 0.99) * 1e3;
}
BENCHMARK(BM_ConfiguratorPageCounterPress)
    ->ArgNames({"w", "h", "full_repaint"})
    ->Args({1280, 720, 0})
    ->Args({500, 800, 0})
    ->Args({1280, 720, 1})
    ->Args({500, 800, 1})
    ->UseManualTime()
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
