#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/offers/models/discount_request.h"
#include "features/offers/domain/offer.h"
#include "features/offers/models/offer_linked_order.h"
#include "features/offers/pages/offer_detail/offer_detail_action_host.h"
#include "features/offers/pages/offer_detail/offer_detail_action_layout.h"
#include "features/offers/pages/offer_detail/offer_detail_capabilities.h"
#include "features/offers/pages/offer_detail/offer_detail_display.h"
#include "features/offers/repositories/offer_watch.h"

#include <QCoroTask>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace common {
class AppInputBlocker;
}

namespace ui {
class AppRoute;
}

namespace features::offers {

class DiscountRequestHistorySection;
class DiscountRequestPendingBanner;
class OfferDetailSectionCard;
class OfferDetailSummaryCard;

// One offer: its summary, the pending discount request, the info cards, the answered requests
// and the actions the signed-in user has on it. It loads the creator's name, the linked orders and
// the discount requests when it opens, reloads the requests when a notification names the offer,
// and otherwise only shows what the actions hand back.
class OfferDetailPage : public QWidget, public OfferDetailActionHost {
    Q_OBJECT

public:
    explicit OfferDetailPage(Offer offer, QWidget *parent = nullptr);
    ~OfferDetailPage() override;

    // The route the navigator pushes.
    static ui::AppRoute *route(Offer offer);
    // From the offers list, whose offers are already the user's visible ones. Completes when the
    // page is closed.
    static QCoro::Task<void> open(QWidget *context, Offer offer);
    // From anywhere else (a notification, an order, a link): the offer is shown only to a user
    // who may see it, otherwise a "not available" message. True when the page was opened.
    static QCoro::Task<bool> openChecked(QWidget *context, Offer offer);
    static bool mayOpen(const Offer &offer, const std::optional<auth::AppUser> &user);

    // ---- OfferDetailActionHost ----
    QWidget *hostWidget() override { return this; }
    bool isOpen() const override;
    const Offer &offer() const override { return offer_; }
    void setOffer(Offer offer) override;
    std::optional<auth::AppUser> currentUser() const override;
    const QList<OfferLinkedOrder> &linkedOrders() const override { return linkedOrders_; }
    const std::optional<DiscountRequest> &pendingDiscountRequest() const override { return pendingDiscountRequest_; }
    bool isOpeningPdf() const override { return isOpeningPdf_; }
    void setOpeningPdf(bool value) override { setBusyFlag(isOpeningPdf_, value); }
    bool isDeleting() const override { return isDeleting_; }
    void setDeleting(bool value) override { setBusyFlag(isDeleting_, value); }
    bool isEditingPricing() const override { return isEditingPricing_; }
    void setEditingPricing(bool value) override { setBusyFlag(isEditingPricing_, value); }
    bool isDiscountActionRunning() const override { return isDiscountActionRunning_; }
    void setDiscountActionRunning(bool value) override { setBusyFlag(isDiscountActionRunning_, value); }
    QCoro::Task<void> reloadDiscountRequestState() override;
    QCoro::Task<void> reloadLinkedOrders() override;
    void closePage() override;

    // ---- state, for the screen's tests ----
    bool isBusy() const;
    bool preparedByLoaded() const { return preparedByLoaded_; }
    const std::optional<QString> &preparedByName() const { return preparedByName_; }
    const QList<DiscountRequest> &discountRequestHistory() const { return discountRequestHistory_; }
    const QList<auth::AppUser> &users() const { return users_; }
    bool showPricing() const;
    OfferDetailCapabilities capabilities() const;
    OfferDetailActionLayout actionLayout() const;
    // Discount-request loads started so far (the opening one included).
    int discountLoadCount() const { return discountLoadCount_; }

    // ---- the built sections, in screen order ----
    QList<QWidget *> sectionWidgets() const { return sections_; }
    OfferDetailSummaryCard *summaryCard() const { return summaryCard_; }
    // Null while no request is pending.
    DiscountRequestPendingBanner *pendingBanner() const { return banner_; }
    // Null until the creator's name has loaded.
    OfferDetailSectionCard *metaCard() const { return metaCard_; }
    // Null while no request was answered.
    DiscountRequestHistorySection *historySection() const { return history_; }
    // Null while the user has no action here.
    QWidget *actionButtons() const { return actionButtons_; }
    common::AppInputBlocker *inputBlocker() const { return blocker_; }

Q_SIGNALS:
    // Any state of the page changed and its content was rebuilt.
    void rebuilt();

private:
    QCoro::Task<void> loadPreparedBy();
    QCoro::Task<void> loadLinkedOrders();
    QCoro::Task<void> loadDiscountRequestState();
    void onListControllerChanged();
    void watchStoredOffer();
    void onStoredOffer(const Offer &offer);
    void updateTitle();
    void setBusyFlag(bool &flag, bool value);
    void rebuild();
    QWidget *buildActionButtons(const OfferDetailCapabilities &capabilities, bool pricing);

    Offer offer_;
    std::optional<QString> preparedByName_;
    bool preparedByLoaded_ = false;
    bool isOpeningPdf_ = false;
    bool isDeleting_ = false;
    bool isEditingPricing_ = false;
    bool isDiscountActionRunning_ = false;
    QList<OfferLinkedOrder> linkedOrders_;
    std::optional<DiscountRequest> pendingDiscountRequest_;
    QList<DiscountRequest> discountRequestHistory_;
    QList<auth::AppUser> users_;
    // The notification cell's value last seen: the page reacts to a change only.
    std::optional<QString> seenNotifiedOfferId_;
    int discountLoadCount_ = 0;
    int appliedDiscountLoad_ = 0;
    bool closed_ = false;
    // The stored offer and its requests, followed live from every computer while the page is open.
    OfferWatch offerWatch_;
    OfferWatch requestsWatch_;
    QLabel *title_ = nullptr;

    QWidget *scroll_ = nullptr;
    QWidget *contentHost_ = nullptr;
    QPointer<QWidget> column_;
    common::AppInputBlocker *blocker_ = nullptr;
    QList<QWidget *> sections_;
    OfferDetailSummaryCard *summaryCard_ = nullptr;
    DiscountRequestPendingBanner *banner_ = nullptr;
    OfferDetailSectionCard *metaCard_ = nullptr;
    DiscountRequestHistorySection *history_ = nullptr;
    QWidget *actionButtons_ = nullptr;
};

} // namespace features::offers
