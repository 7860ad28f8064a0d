#pragma once

#include "features/auth/models/app_user.h"
#include "features/features_namespace.h"
#include "features/offers/models/discount_request_list_badge_status.h"
#include "features/offers/models/offer.h"
#include "features/offers/models/offer_list_period_filter.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace features::offers {

// The state of the offers tab: the live list of the signed-in user's offers, the firm's users,
// discount-request badges, which offers have an active order, the search text and the period
// filter. One per process; the shell starts it, sign-out resets it. Screens read the cells and
// redraw on `changed`.
class OffersListController : public QObject {
    Q_OBJECT

public:
    // What the offers list needs of screens and features that come later; each is optional.
    struct Hooks {
        // Pushes the offer's detail screen and completes when it is closed. Without it the list's
        // cards are not tappable.
        std::function<QCoro::Task<void>(QWidget *context, Offer offer)> openOfferDetail;
        // Whether any order (cancelled ones included) names the offer as its source.
        std::function<QCoro::Task<bool>(QString offerId)> hasLinkedOrderForOffer;
    };

    static OffersListController &instance();
    // Tests: the next instance() is a fresh controller (running watches are cancelled).
    static void resetInstanceForTesting();
    static void setHooks(Hooks hooks);
    static const Hooks &hooks();

    ~OffersListController() override;

    // ---- cells ----
    const QList<Offer> &offers() const { return offers_; }
    const QList<auth::AppUser> &users() const { return users_; }
    bool isLoading() const { return isLoading_; }
    bool isDeleting() const { return isDeleting_; }
    const QString &searchQuery() const { return searchQuery_; }
    OfferListPeriodFilter periodFilter() const { return periodFilter_; }
    const QSet<QString> &activeOrderOfferIds() const { return activeOrderOfferIds_; }
    const QHash<QString, DiscountRequestListBadgeStatus> &discountBadgesByOfferId() const { return discountBadgesByOfferId_; }
    const std::optional<QString> &notifiedOfferId() const { return notifiedOfferId_; }

    void setPeriodFilter(OfferListPeriodFilter filter);
    void setSearchQuery(const QString &query);
    void clearSearchQuery();
    void setActiveOrderOfferIds(QSet<QString> ids);

    // ---- screen tests ----
    // The cells as the watches and the badge loads would leave them, without a back end.
    void setOffersForTesting(QList<Offer> offers, QList<auth::AppUser> users = {})
    {
        offers_ = std::move(offers);
        users_ = std::move(users);
        Q_EMIT changed();
    }
    void setLoadingForTesting(bool loading)
    {
        isLoading_ = loading;
        Q_EMIT changed();
    }
    void setDeletingForTesting(bool deleting)
    {
        isDeleting_ = deleting;
        Q_EMIT changed();
    }
    void setDiscountBadgesForTesting(QHash<QString, DiscountRequestListBadgeStatus> badges)
    {
        discountBadgesByOfferId_ = std::move(badges);
        Q_EMIT changed();
    }

    // ---- operations ----
    QCoro::Task<void> startWatching();
    QCoro::Task<void> reset();
    // One at a time; concurrent callers share the running refresh. Lasts at least 400 ms.
    QCoro::Task<void> refreshOffers();
    void prepareForPullRefresh();
    // The offers shown: `offers` through the period filter and the search, in their order.
    QList<Offer> filteredOffers(bool includePreparedBy) const;
    void replaceOffer(const Offer &offer);
    QCoro::Task<bool> deleteOffer(Offer offer);
    QCoro::Task<void> openOfferDetail(QWidget *context, Offer offer);
    QCoro::Task<void> refreshDiscountRequestListBadges();
    QCoro::Task<void> syncDiscountRequestsFromNotification(std::optional<QString> offerId);

Q_SIGNALS:
    // Any cell changed (only when its value really changed).
    void changed();

private:
    OffersListController() = default;

    QList<Offer> offers_;
    QList<auth::AppUser> users_;
    bool isLoading_ = false;
    bool isDeleting_ = false;
    QString searchQuery_;
    OfferListPeriodFilter periodFilter_ = OfferListPeriodFilter::all;
    QSet<QString> activeOrderOfferIds_;
    QHash<QString, DiscountRequestListBadgeStatus> discountBadgesByOfferId_;
    std::optional<QString> notifiedOfferId_;
    // The implementation adds its private state (subscriptions, scope key, first-load completer,
    // refresh flag and shared future) below.
};

} // namespace features::offers
