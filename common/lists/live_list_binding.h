#pragma once

#include "common/common_namespace.h"

#include <QList>

#include <exception>
#include <functional>
#include <utility>

class QWidget;

namespace common {

// Keeps a list view drawn from live streams. Every delivery of a stream lands in the view's own
// copy of the data and the view is rebuilt, as it is after every theme and language change. A
// failed stream leaves its data empty, so the view shows its empty state rather than stale rows.
// The streams end when the binding goes: declare it after the data it writes into.
class LiveListBinding {
public:
    explicit LiveListBinding(std::function<void()> rebuild);
    ~LiveListBinding();
    LiveListBinding(const LiveListBinding &) = delete;
    LiveListBinding &operator=(const LiveListBinding &) = delete;

    // `open(onNext, onError)` starts the stream and returns its handle, anything with `cancel()`.
    // What it delivers lands in `data`.
    template <typename T, typename Open>
    void bind(T &data, Open &&open)
    {
        auto handle = std::forward<Open>(open)(
            [this, &data](const T &next) {
                data = next;
                rebuild_();
            },
            [this, &data](std::exception_ptr) {
                data = T{};
                rebuild_();
            });
        cancels_.append([handle]() mutable { handle.cancel(); });
    }

    // Rebuilds now and after every theme and language change, for as long as `view` lives.
    void followThemeAndLanguage(QWidget *view);

    // Ends every stream; no delivery reaches the view afterwards.
    void cancel();

private:
    std::function<void()> rebuild_;
    QList<std::function<void()>> cancels_;
};

} // namespace common
