#pragma once

#include "features/features_namespace.h"
#include "features/offers/models/discount_request.h"
#include "features/offers/domain/offer.h"
#include "features/offers/pages/offer_detail/offer_detail_action_id.h"
#include "features/offers/pages/offer_detail/offer_detail_capabilities.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace features::offers {

// The offer detail page's action controls: the shortcut links, the one primary button and the
// "more actions" button, placed by OfferDetailActionLayout. It keeps nothing of its own: the page
// hands it a new state on every change and it rebuilds from that.
class OfferDetailActionButtons : public QWidget {
    Q_OBJECT

public:
    struct State {
        Offer offer;
        OfferDetailCapabilities capabilities;
        std::optional<DiscountRequest> pendingDiscountRequest;
        bool showPricing = true;
        bool isOpeningPdf = false;
        bool isEditingPricing = false;
        bool isDeleting = false;
    };

    struct Callbacks {
        std::function<void()> onOpenPdf;
        std::function<void()> onEditPricing;
        std::function<void()> onRequestDiscount;
        std::function<void()> onCreateOrder;
        std::function<void()> onOpenLinkedOrders;
        std::function<void()> onDelete;
        // The access list the record access sheet stored.
        std::function<void(const QStringList &)> onAccessSaved;
    };

    OfferDetailActionButtons(State state, Callbacks callbacks, QWidget *parent = nullptr);

    void setState(State state);
    const State &state() const { return state_; }

    // Opens the more-actions sheet, as the "more actions" button does.
    void openMoreActions();

private:
    void rebuild();
    void clearControls();
    QWidget *buildShortcuts(const QList<OfferDetailActionId> &shortcuts);
    QWidget *buildPrimary(OfferDetailActionId action);
    QWidget *hint(const char *key, const QString &objectName);
    void openRecordAccess();

    State state_;
    Callbacks callbacks_;
    QVBoxLayout *column_;
};

} // namespace features::offers
