/*
 * Ends a live list by lowering the shared active flag, then running the stop action that copies of
 * the handle share.
 */
#include "features/offers/repositories/offer_watch.h"
#include "features/features_namespace.h"

#include <utility>

namespace features::offers {

OfferWatch::OfferWatch(std::function<void()> cancel, std::shared_ptr<bool> active)
    : cancel_(std::make_shared<std::function<void()>>(std::move(cancel)))
    , active_(std::move(active))
{
}

void OfferWatch::cancel()
{
    if (active_)
        *active_ = false;
    if (cancel_ && *cancel_) {
        // Emptied before it runs, so a repeated or re-entrant cancel finds nothing to call.
        auto run = std::exchange(*cancel_, {});
        run();
    }
}

bool OfferWatch::isActive() const
{
    return active_ && *active_;
}

} // namespace features::offers
