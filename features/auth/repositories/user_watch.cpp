#include "features/auth/repositories/user_watch.h"

#include <utility>

UserWatch::UserWatch(std::function<void()> cancel)
    : cancel_(std::make_shared<std::function<void()>>(std::move(cancel)))
{
}

void UserWatch::cancel()
{
    if (cancel_ && *cancel_) {
        auto run = std::exchange(*cancel_, {});
        run();
    }
}
