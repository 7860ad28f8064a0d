/*
 * Ends a live watch at most once, however many copies of the handle exist, because they share one
 * cancel function.
 */
#include "features/auth/repositories/user_watch.h"
#include "features/features_namespace.h"

#include <utility>

namespace features::auth {

UserWatch::UserWatch(std::function<void()> cancel)
    : cancel_(std::make_shared<std::function<void()>>(std::move(cancel)))
{
}

void UserWatch::cancel()
{
    if (cancel_ && *cancel_) {
        // Emptied before it runs, so a second cancel, from another copy or from within the
        // function itself, finds nothing to call.
        auto run = std::exchange(*cancel_, {});
        run();
    }
}

} // namespace features::auth
