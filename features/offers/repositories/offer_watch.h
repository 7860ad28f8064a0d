#pragma once

#include "features/features_namespace.h"

#include <functional>
#include <memory>

namespace features::offers {

// The handle of a live offers list. `cancel` ends it: no callback runs afterwards. Letting the
// handle go out of scope does not end the watch. `isActive` turns false once the stream ended on
// its own (an error that ends it, or the single list of a local or viewerless stream).
class OfferWatch {
public:
    OfferWatch() = default;
    OfferWatch(std::function<void()> cancel, std::shared_ptr<bool> active);

    void cancel();
    bool isActive() const;

private:
    std::shared_ptr<std::function<void()>> cancel_;
    std::shared_ptr<bool> active_;
};

} // namespace features::offers
