#pragma once

#include <QCoroTask>
#include <QList>

#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace core {

// The handle of a live list read one page at a time. `loadMore` asks for the next page (false
// when the list is at its end, a page is on its way or the watch ended); `cancel` ends the watch:
// no callback runs afterwards. Letting the handle go out of scope does not end the watch.
// `isActive` turns false once the watch ended on its own (an error that ends it).
class PagedWatch {
public:
    PagedWatch() = default;
    PagedWatch(std::function<bool()> loadMore, std::function<void()> cancel, std::shared_ptr<bool> active)
        : loadMore_(std::make_shared<std::function<bool()>>(std::move(loadMore)))
        , cancel_(std::make_shared<std::function<void()>>(std::move(cancel)))
        , active_(std::move(active))
    {
    }

    bool loadMore() { return isActive() && loadMore_ && *loadMore_ && (*loadMore_)(); }
    void cancel()
    {
        if (active_)
            *active_ = false;
        if (cancel_ && *cancel_) {
            auto run = std::exchange(*cancel_, {});
            run();
        }
    }
    bool isActive() const { return active_ && *active_; }

private:
    std::shared_ptr<std::function<bool()>> loadMore_;
    std::shared_ptr<std::function<void()>> cancel_;
    std::shared_ptr<bool> active_;
};

// A list this device holds whole (the local-only stores), handed out a page at a time as a
// PagedWatch: `deliver` gets the pages shown so far, how many of them were shown before, and
// whether no record follows. A failed read reaches `fail` and ends the watch.
template<typename T>
PagedWatch pagesOfList(QCoro::Task<QList<T>> reading, qsizetype pageSize,
                       std::function<void(const QList<T> &shown, qsizetype shownBefore, bool atEnd)> deliver,
                       std::function<void(std::exception_ptr)> fail)
{
    struct State {
        bool active = true;
        bool read = false;
        QList<T> all;
        qsizetype shown = 0;
    };
    auto state = std::make_shared<State>();
    auto active = std::make_shared<bool>(true);
    const auto show = [state, active, pageSize, deliver](qsizetype more) {
        const qsizetype before = state->shown;
        state->shown = std::min<qsizetype>(state->all.size(), state->shown + more);
        if (*active && deliver)
            deliver(state->all.mid(0, state->shown), before, state->shown >= state->all.size());
    };
    [](QCoro::Task<QList<T>> reading, std::shared_ptr<State> state, std::shared_ptr<bool> active, qsizetype pageSize,
       std::function<void(qsizetype)> show, std::function<void(std::exception_ptr)> fail) -> QCoro::Task<void> {
        std::exception_ptr failure;
        try {
            QList<T> all = co_await std::move(reading);
            if (!*active)
                co_return;
            state->all = std::move(all);
            state->read = true;
            show(pageSize);
            co_return;
        } catch (...) {
            failure = std::current_exception();
        }
        if (*active) {
            *active = false;
            if (fail)
                fail(failure);
        }
    }(std::move(reading), state, active, pageSize, show, std::move(fail));
    return PagedWatch(
        [state, pageSize, show] {
            if (!state->read || state->shown >= state->all.size())
                return false;
            show(pageSize);
            return true;
        },
        [] {}, active);
}

} // namespace core
