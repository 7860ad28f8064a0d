#pragma once

#include "features/features_namespace.h"
#include "features/offers/models/discount_request.h"
#include "features/offers/domain/offer.h"
#include "features/offers/pages/record_access/record_access_sheet_config.h"

#include <QCoroTask>
#include <QStringList>

#include <functional>
#include <optional>

namespace features::offers {

class OfferDetailActionHost;

// The offer detail page's actions as the page starts them: each checks its busy flag, holds it
// for its whole run and clears it at the end, whether the action succeeded or failed, unless the
// page closed meanwhile. Failures the actions do not handle themselves are passed on to the
// caller (the page starts these as detached work, which hands them to the error handler).
class OfferDetailPageActions {
public:
    static QCoro::Task<void> openPdf(OfferDetailActionHost &host);
    // Editing the pricing and fulfilling the pending request are one action; fulfilling passes
    // the request the banner showed.
    static QCoro::Task<void> editPricing(OfferDetailActionHost &host,
                                         std::optional<DiscountRequest> discountRequest = std::nullopt);
    static QCoro::Task<void> fulfilDiscountRequest(OfferDetailActionHost &host);
    static QCoro::Task<void> createDiscountRequest(OfferDetailActionHost &host);
    static QCoro::Task<void> cancelDiscountRequest(OfferDetailActionHost &host);
    static QCoro::Task<void> rejectDiscountRequest(OfferDetailActionHost &host);
    // Closes the page once the offer is deleted.
    static QCoro::Task<void> confirmDelete(OfferDetailActionHost &host);
    static QCoro::Task<void> openLinkedOrders(OfferDetailActionHost &host);
    static QCoro::Task<void> createOrder(OfferDetailActionHost &host);

    // The access sheet's settings for `offer`; `onSaved` gets the list as stored.
    static RecordAccessSheetConfig recordAccessConfig(const Offer &offer,
                                                      std::function<void(const QStringList &)> onSaved);
    // What the page gives the access sheet as its completion: the stored list becomes the shown
    // offer's, unless the page has closed meanwhile.
    static std::function<void(const QStringList &)> accessSavedHandler(OfferDetailActionHost &host);
};

} // namespace features::offers
