#pragma once

#include "features/offers/pages/offer_detail/offer_detail_action_host.h"
#include "ui/navigation/app_navigator.h"

#include <QWidget>

using namespace features;
using namespace features::offers;

// A detail page as the actions see it: the state they read and change, and counters of what
// they asked it to reload. Pushed as a page, it closes by popping itself.
class OfferDetailActionHostStub : public QWidget, public OfferDetailActionHost {
public:
    explicit OfferDetailActionHostStub(Offer offer)
        : offer_(std::move(offer))
    {
    }

    QWidget *hostWidget() override { return this; }
    bool isOpen() const override { return open_; }
    const Offer &offer() const override { return offer_; }
    void setOffer(Offer offer) override
    {
        offer_ = std::move(offer);
        ++offerChanges;
    }
    std::optional<auth::AppUser> currentUser() const override { return user; }
    const QList<OfferLinkedOrder> &linkedOrders() const override { return orders; }
    const std::optional<DiscountRequest> &pendingDiscountRequest() const override { return pending; }

    bool isOpeningPdf() const override { return openingPdf; }
    void setOpeningPdf(bool value) override { openingPdf = value; }
    bool isDeleting() const override { return deleting; }
    void setDeleting(bool value) override { deleting = value; }
    bool isEditingPricing() const override { return editingPricing; }
    void setEditingPricing(bool value) override { editingPricing = value; }
    bool isDiscountActionRunning() const override { return discountActionRunning; }
    void setDiscountActionRunning(bool value) override { discountActionRunning = value; }

    QCoro::Task<void> reloadDiscountRequestState() override
    {
        ++discountReloads;
        if (onReloadDiscountState)
            co_await onReloadDiscountState(*this);
    }
    QCoro::Task<void> reloadLinkedOrders() override
    {
        ++linkedOrderReloads;
        co_return;
    }
    void closePage() override
    {
        open_ = false;
        ui::AppNavigator::popRouteOf(this);
    }

    bool isBusy() const { return openingPdf || deleting || editingPricing || discountActionRunning; }

    std::optional<auth::AppUser> user;
    QList<OfferLinkedOrder> orders;
    std::optional<DiscountRequest> pending;
    // The settled requests the last reload brought, when the reload reads them.
    QList<DiscountRequest> history;
    bool openingPdf = false;
    bool deleting = false;
    bool editingPricing = false;
    bool discountActionRunning = false;
    int discountReloads = 0;
    int linkedOrderReloads = 0;
    int offerChanges = 0;
    // What the real page's reload would read; none keeps the state as it is.
    std::function<QCoro::Task<void>(OfferDetailActionHostStub &)> onReloadDiscountState;

private:
    Offer offer_;
    bool open_ = true;
};
