#pragma once

#include <QCoroTask>

#include <exception>
#include <functional>

namespace core {

// Work started without anyone waiting for it (a check after a network change, a refresh on
// resume). Nobody is there to catch its failure, so it is handed to the process's sink for
// uncaught errors: the error handler once it is installed, the debug log before that.
class DetachedTask {
public:
    using Sink = std::function<void(std::exception_ptr)>;

    static void start(QCoro::Task<void> task);

    // Null puts the debug-log sink back.
    static void setUncaughtErrorSink(Sink sink);
    static void reportUncaught(std::exception_ptr error);
};

} // namespace core
