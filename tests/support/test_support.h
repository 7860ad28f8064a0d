#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>
#include <QThreadPool>

#include <exception>
#include <functional>
#include <ostream>

// Readable QString values in failure messages (found by argument-dependent lookup).
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace testsupport {

// How long a test waits for a condition before it gives up: far beyond what any condition needs
// on an idle machine, so a loaded one (the suite runs in parallel beside builds) only slows the
// test down and never fails it. Still below CTest's limit on a test.
constexpr int kWaitCeilingMs = 120000;

// Runs the event loop until `condition` holds or `timeoutMs` passes; whether it held. A bound on
// waiting, not a measurement: tests assert on what happened, never on how fast.
inline bool waitUntil(const std::function<bool()> &condition, int timeoutMs = kWaitCeilingMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Runs the event loop until no thread of the global pool is busy (the back end hashes passwords
// there), so a driven clock is never moved past a limit while real work is still running.
inline bool waitForIdleWorkers()
{
    return waitUntil([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; });
}

// The build tree the tests run from (set by CTest; falls back to the executable's parent).
QString buildDir();

// True when `error` holds an exception of type E (or one derived from it).
template <class E>
bool is(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const E &) {
        return true;
    } catch (...) {
    }
    return false;
}

} // namespace testsupport
