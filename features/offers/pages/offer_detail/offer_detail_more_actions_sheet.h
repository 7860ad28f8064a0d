#pragma once

#include "features/features_namespace.h"
#include "features/offers/pages/offer_detail/offer_detail_action_id.h"

#include <QCoroTask>
#include <QList>

#include <functional>

class QWidget;

namespace features::offers {

// The offer detail page's secondary actions in a sheet, one button each in the given order,
// then "cancel". A chosen action starts only after the sheet has closed, so its own sheets and
// dialogs never open under a closing one. Completes when the sheet has closed (and the chosen
// action, if any, has been started).
struct OfferDetailMoreActionsCallbacks {
    std::function<void()> onEditPricing;
    std::function<void()> onRequestDiscount;
    std::function<void()> onDelete;
    std::function<void()> onRecordAccess;
};

QCoro::Task<void> showOfferDetailMoreActionsSheet(QList<OfferDetailActionId> sheetActions, QWidget *context,
                                                  bool isDeleting, bool isEditingPricing,
                                                  OfferDetailMoreActionsCallbacks callbacks);

} // namespace features::offers
