#pragma once

#include "core/firebase/paged_list_tally.h"
#include "core/firebase/paged_watch.h"
#include "core/utils/completer.h"
#include "features/auth/domain/app_user.h"
#include "features/auth/repositories/user_watch.h"
#include "features/features_namespace.h"
#include "features/offers/models/discount_request_list_badge_status.h"
#include "features/offers/domain/offer.h"
#include "features/offers/models/offer_list_period_filter.h"
#include "features/offers/models/offer_list_query.h"
#include "features/offers/repositories/offer_repository.h"
#include "features/offers/repositories/offer_watch.h"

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
//
// The list holds what the screen shows: the back end answers the period and the search for every
// offer and hands the list out a page at a time (OfferRepository::watchOfferPages); the screen
// asks for the next page as it scrolls near the end (`loadMore`), and `totalCount` is the back
// end's count of the whole list. A new period or search text asks the back end again; the list
// shown stays, narrowed by the same rules in memory, until the new first page arrives.
class OffersListController : public QObject {
    Q_OBJECT

public:
    // What the offers list needs of screens and features that come later; each is optional.
    struct Hooks {
        // Pushes the offer's detail screen and completes when it is closed. Without it the list's
        // cards are not tappable.
        std::function<QCoro::Task<void>(QWidget *context, Offer offer)> openOfferDetail;
        // Whether any order (cancelled ones included) names the offer as its source or as its
        // offer in force. Set by the application; deleting an offer without it fails.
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
    // The loaded offers that have an order that is not cancelled (the back end's mark on each).
    const QSet<QString> &activeOrderOfferIds() const { return activeOrderOfferIds_; }
    // Whether no offer follows the last one loaded.
    bool isAtEnd() const { return tally_.atEnd(); }
    // How many offers the period and the search find in all, loaded or not; none until the back
    // end has counted them.
    const std::optional<qint64> &totalCount() const { return tally_.count(); }
    // Whether the user has any offer at all, whatever the period and the search: the screen tells
    // "no offers yet" from "nothing found" by it.
    bool hasAnyOffers() const { return !offers_.isEmpty() || anyOffers_; }
    const QHash<QString, DiscountRequestListBadgeStatus> &discountBadgesByOfferId() const { return discountBadgesByOfferId_; }
    const std::optional<QString> &notifiedOfferId() const { return notifiedOfferId_; }
    // The offer just created, shown marked in the list; none for no mark.
    const std::optional<QString> &highlightedOfferId() const { return highlightedOfferId_; }
    void setHighlightedOfferId(std::optional<QString> offerId);

    void setPeriodFilter(OfferListPeriodFilter filter);
    void setSearchQuery(const QString &query);
    void clearSearchQuery();
    // Set from the loaded offers' marks whenever they change; tests set it directly.
    void setActiveOrderOfferIds(QSet<QString> ids);

    // ---- screen tests ----
    // The cells as the watches and the badge loads would leave them, without a back end.
    void setOffersForTesting(QList<Offer> offers, QList<auth::AppUser> users = {})
    {
        setUsers(std::move(users));
        setOffers(std::move(offers));
    }
    void setLoadingForTesting(bool loading) { setLoading(loading); }
    void setDeletingForTesting(bool deleting) { setDeleting(deleting); }
    void setDiscountBadgesForTesting(QHash<QString, DiscountRequestListBadgeStatus> badges)
    {
        setDiscountBadges(std::move(badges));
    }

    // ---- operations ----
    QCoro::Task<void> startWatching();
    // Asks for the next page of the list; false when it is whole, a page is on its way, or no
    // list runs.
    bool loadMore();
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

    QCoro::Task<void> ensurePeriodFilterPrefsLoaded();
    // The list's query from the cells: period, search, and the users whose names it searches.
    OfferListQuery listQuery(const std::optional<auth::AppUser> &user) const;
    // Subscribes the offers list of the running scope afresh for the cells' query, keeping the
    // shown list until the new one arrives.
    void watchList(const std::optional<auth::AppUser> &user, std::optional<core::Completer<void>> firstLoad);
    // The list's query changed (period, search, or the names a search looks at).
    void listQueryChanged();
    // Counts the whole list again; a count already running is followed by one more.
    void recount();
    QCoro::Task<void> runCount(int generation);
    void startAuxiliaryWatchers(const std::optional<auth::AppUser> &user);
    // Listens to the discount requests of the loaded offers, anew when they are other offers.
    void followBadges();
    void cancelSubscriptions();
    // Lets whoever waits on the running watch's first list go, and forgets it.
    void releaseFirstLoad();
    QCoro::Task<void> runRefresh(core::Completer<void> done);
    QCoro::Task<void> reloadOffersFromStorage(std::optional<auth::AppUser> user);

    void setOffers(QList<Offer> offers);
    // A list the running watch delivered, with what it may differ in from the watch's last one.
    void setDeliveredOffers(QList<Offer> offers, const OfferRepository::ListChange &change);
    void setUsers(QList<auth::AppUser> users);
    void setLoading(bool loading);
    void setDeleting(bool deleting);
    void setDiscountBadges(QHash<QString, DiscountRequestListBadgeStatus> badges);

    QList<Offer> offers_;
    // Whether `offers_` is the running watch's last list: only then does a delivery's change list
    // say where the two may differ.
    bool offersAreLastDelivery_ = false;
    QList<auth::AppUser> users_;
    bool isLoading_ = false;
    bool isDeleting_ = false;
    QString searchQuery_;
    OfferListPeriodFilter periodFilter_ = OfferListPeriodFilter::all;
    QSet<QString> activeOrderOfferIds_;
    QHash<QString, DiscountRequestListBadgeStatus> discountBadgesByOfferId_;
    std::optional<QString> notifiedOfferId_;
    std::optional<QString> highlightedOfferId_;

    bool periodFilterLoaded_ = false;
    // The running list's end and count.
    core::PagedListTally tally_;
    // Counted when the period or the search finds nothing: whether any offer is there beside.
    bool anyOffers_ = false;
    std::optional<core::PagedWatch> offersWatch_;
    std::optional<auth::UserWatch> usersWatch_;
    std::optional<OfferWatch> badgesWatch_;
    QSet<QString> badgeOfferIds_;
    std::optional<QString> scopeKey_;
    std::optional<core::Completer<void>> firstLoad_;
    // Bumped by every new watch and by reset, so a late delivery of a replaced watch is dropped.
    int watchGeneration_ = 0;
    // The same for the offers list alone, which a new period or search replaces.
    int listGeneration_ = 0;
    // Why the running list ended, if it failed; a refresh reports it.
    std::exception_ptr listError_;
    // While set, the live streams' data is dropped: the refresh's own reload decides the lists.
    bool refreshing_ = false;
    std::optional<core::Completer<void>> refreshInFlight_;
};

} // namespace features::offers
