#pragma once

#include "features/features_namespace.h"
#include "features/offers/pages/offer_detail/offer_detail_action_host.h"

#include <QPointer>
#include <QWidget>

namespace features::offers {

// A page may be closed and destroyed while one of its actions waits on a sheet or the back end.
// The guard remembers the page's widget, so that after every awaited step the action can ask
// whether the page is still there and open before it touches it again. The host lives exactly
// as long as its widget.
class OfferDetailHostGuard {
public:
    explicit OfferDetailHostGuard(OfferDetailActionHost &host)
        : host_(&host)
        , widget_(host.hostWidget())
    {
    }

    bool isOpen() const { return widget_ && host_->isOpen(); }
    // Only while isOpen().
    OfferDetailActionHost &host() const { return *host_; }
    // Null once the page's widget is gone.
    QWidget *widget() const { return widget_.data(); }

private:
    OfferDetailActionHost *host_;
    QPointer<QWidget> widget_;
};

} // namespace features::offers
