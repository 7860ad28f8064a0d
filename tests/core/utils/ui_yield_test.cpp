/*
 * Checks that a coroutine awaiting yieldToUi resumes only after the event loop has run a call
 * queued earlier and repainted a widget that asked for it. The widget counts its paint events, and
 * the coroutine records what had already happened when it resumed.
 */
#include "core/utils/ui_yield.h"
#include "tests/core/support/task_result.h"

#include <QMetaObject>
#include <QWidget>

#include <gtest/gtest.h>

using namespace core;

namespace {

class CountingWidget : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

TEST(UiYieldTest, QueuedEventsAndRequestedPaintsRunBeforeTheWorkGoesOn)
{
    CountingWidget widget;
    widget.resize(200, 100);
    widget.show();
    resultOf(yieldToUi()); // let the first show settle

    bool queuedRan = false;
    QMetaObject::invokeMethod(&widget, [&] { queuedRan = true; }, Qt::QueuedConnection);
    // The first show has painted already, so only an increase from here proves that update() was
    // served.
    const int paintsBefore = widget.paints;
    widget.update(); // a button showing its busy state

    QStringList order;
    auto work = [&]() -> QCoro::Task<void> {
        co_await yieldToUi();
        order << (queuedRan ? QStringLiteral("queued first") : QStringLiteral("work first"));
        order << (widget.paints > paintsBefore ? QStringLiteral("painted") : QStringLiteral("not painted"));
    };
    auto task = work();
    EXPECT_FALSE(task.isReady()) << "the work must wait for the event loop";
    resultOf(task);
    EXPECT_EQ(order, (QStringList{QStringLiteral("queued first"), QStringLiteral("painted")}));
}

} // namespace
