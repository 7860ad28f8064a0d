#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/offers/models/discount_request.h"
#include "features/offers/domain/offer.h"
#include "features/offers/models/offer_linked_order.h"

#include <QCoroTask>
#include <QList>

#include <optional>

class QWidget;

namespace features::offers {

// What the offer detail actions may read and change on the page that runs them. The page
// implements it; the actions never reach into the page's widgets.
class OfferDetailActionHost {
public:
    virtual ~OfferDetailActionHost() = default;

    // Parent for sheets, dialogs and pushed pages.
    virtual QWidget *hostWidget() = 0;
    // False once the page was closed: late results must change nothing then.
    virtual bool isOpen() const = 0;

    virtual const Offer &offer() const = 0;
    // Replaces the shown offer with a newer copy an action returned.
    virtual void setOffer(Offer offer) = 0;
    virtual std::optional<auth::AppUser> currentUser() const = 0;
    virtual const QList<OfferLinkedOrder> &linkedOrders() const = 0;
    virtual const std::optional<DiscountRequest> &pendingDiscountRequest() const = 0;

    virtual bool isOpeningPdf() const = 0;
    virtual void setOpeningPdf(bool value) = 0;
    virtual bool isDeleting() const = 0;
    virtual void setDeleting(bool value) = 0;
    virtual bool isEditingPricing() const = 0;
    virtual void setEditingPricing(bool value) = 0;
    virtual bool isDiscountActionRunning() const = 0;
    virtual void setDiscountActionRunning(bool value) = 0;

    // Pending request, history and users read again and applied together.
    virtual QCoro::Task<void> reloadDiscountRequestState() = 0;
    virtual QCoro::Task<void> reloadLinkedOrders() = 0;
    // Pops the page (after a delete).
    virtual void closePage() = 0;
};

} // namespace features::offers
