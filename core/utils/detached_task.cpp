#include "core/utils/detached_task.h"
#include "core/utils/while_alive.h"

#include <QDebug>

#include <stdexcept>

namespace core {

namespace {

DetachedTask::Sink &sink()
{
    static DetachedTask::Sink current;
    return current;
}

QCoro::Task<void> watch(QCoro::Task<void> task)
{
    try {
        co_await task;
    } catch (const OwnerGone &) {
        // Its owner went while it waited: the work ended there on purpose and has nothing to report.
    } catch (...) {
        DetachedTask::reportUncaught(std::current_exception());
    }
}

} // namespace

void DetachedTask::start(QCoro::Task<void> task)
{
    // The watching coroutine runs on by itself; its Task handle may go at once.
    watch(std::move(task));
}

void DetachedTask::setUncaughtErrorSink(Sink newSink)
{
    sink() = std::move(newSink);
}

void DetachedTask::reportUncaught(std::exception_ptr error)
{
    if (const auto &current = sink()) {
        current(error);
        return;
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        qDebug().noquote() << "Uncaught error:" << QString::fromUtf8(e.what());
    } catch (...) {
        qDebug().noquote() << "Uncaught error of an unknown type";
    }
}

} // namespace core
