#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>

#include <functional>
#include <ostream>

// Readable QString values in failure messages (found by argument-dependent lookup).
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace testsupport {

// Runs the event loop until `condition` holds or `timeoutMs` passes; whether it held. A bound on
// waiting, not a measurement: tests assert on what happened, never on how fast.
inline bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// The build tree the tests run from (set by CTest; falls back to the executable's parent).
QString buildDir();

} // namespace testsupport
