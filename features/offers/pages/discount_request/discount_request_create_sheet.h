#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/offers/models/discount_request.h"
#include "features/offers/domain/offer.h"

#include <QCoroTask>

#include <optional>

class QWidget;

namespace features::offers {

// Asks the requester for a manager and a reason and stores the request. Completes with the
// stored request, or none when the sheet was closed without one. `fromExistingOfferDetail` is
// true from a stored offer's detail page and false from the create-offer form, whose offer is
// not stored yet.
QCoro::Task<std::optional<DiscountRequest>> showDiscountRequestCreateSheet(QWidget *context, Offer offer,
                                                                           auth::AppUser requester,
                                                                           bool fromExistingOfferDetail = false);

} // namespace features::offers
