#pragma once

#include "features/features_namespace.h"

#include <functional>
#include <memory>

namespace features::orders {

// The handle of a live orders list. `cancel` ends it: no callback runs afterwards. Dropping the
// handle does not end the watch. `isActive` turns false once the stream ended on its own.
class OrderWatch {
public:
    OrderWatch() = default;
    OrderWatch(std::function<void()> cancel, std::shared_ptr<bool> active)
        : cancel_(std::make_shared<std::function<void()>>(std::move(cancel)))
        , active_(std::move(active))
    {
    }

    void cancel()
    {
        if (cancel_ && *cancel_)
            (*cancel_)();
    }
    bool isActive() const { return active_ && *active_; }

private:
    std::shared_ptr<std::function<void()>> cancel_;
    std::shared_ptr<bool> active_;
};

} // namespace features::orders
