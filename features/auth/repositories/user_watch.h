#pragma once

#include "features/features_namespace.h"

#include <functional>
#include <memory>

namespace features::auth {

// The handle of a live user list. `cancel` ends it: no callback runs afterwards. Letting the
// handle go out of scope does not end the watch.
class UserWatch {
public:
    UserWatch() = default;
    explicit UserWatch(std::function<void()> cancel);

    void cancel();

private:
    std::shared_ptr<std::function<void()>> cancel_;
};

} // namespace features::auth
