#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace cloud {

// Runs `work` on `pool` (the global thread pool when null) and gives back a future that a
// coroutine on the event loop can await. What `work` throws is rethrown to the one awaiting: a
// worker thread never lets it escape, which would end the process.
template <class Work>
QFuture<std::invoke_result_t<Work>> runOnWorker(Work work, QThreadPool *pool = nullptr)
{
    using Result = std::invoke_result_t<Work>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    (pool ? pool : QThreadPool::globalInstance())->start([promise, work = std::move(work)]() mutable {
        try {
            if constexpr (std::is_void_v<Result>)
                work();
            else
                promise->addResult(work());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

} // namespace cloud
