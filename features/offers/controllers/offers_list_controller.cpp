#include "features/offers/controllers/offers_list_controller.h"
#include "core/utils/state_error.h"
#include "features/features_namespace.h"

#include "core/services/firebase_connectivity_blocked_exception.h"
#include "core/startup/app_repository_registry.h"
#include "core/utils/app_clock.h"
#include "core/utils/caught.h"
#include "core/utils/detached_task.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/auth/repositories/user_repository.h"
#include "features/offers/repositories/discount_request_repository.h"
#include "features/offers/repositories/offer_repository.h"
#include "features/offers/services/offers_list_preferences_service.h"
#include "features/offers/utils/discount_request_query_scope.h"
#include "features/offers/utils/offer_delete_policy.h"
#include "features/offers/utils/offer_list_comparison.h"
#include "features/offers/utils/offer_list_filter.h"
#include "features/offers/utils/offer_prepared_by.h"
#include "features/offers/domain/offer_search_filter.h"
#include "features/offers/domain/offer_search_normalize.h"
#include "features/offers/utils/scope_key.h"

#include <QDateTime>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>
#include "core/startup/hook_audit.h"

namespace features::offers {

namespace {

// A pull-to-refresh shows its spinner at least this long, so it never flickers.
constexpr std::chrono::milliseconds kRefreshFloor{400};

std::unique_ptr<OffersListController> &slot()
{
    static std::unique_ptr<OffersListController> controller;
    return controller;
}

OffersListController::Hooks &hookSlot()
{
    static OffersListController::Hooks hooks;
    return hooks;
}

const core::HookAudit::Registration offersListHooksAudit("OffersListController::Hooks", [](core::HookAudit::Sheet &sheet) {
    const OffersListController::Hooks &hooks = hookSlot();
    sheet.coversStruct<OffersListController::Hooks>();
    sheet.hook("openOfferDetail", hooks.openOfferDetail);
    sheet.hook("hasLinkedOrderForOffer", hooks.hasLinkedOrderForOffer);
});

OfferRepository &offerRepository()
{
    return AppRepositoryRegistry::offerRepository();
}

std::optional<auth::AppUser> currentUser()
{
    return auth::AuthController::instance().currentUser();
}

DiscountRequestRepository &discountRequestRepository()
{
    return AppRepositoryRegistry::discountRequestRepository();
}

// The badges of the loaded offers: root users and managers see every request of them; everyone
// else its own requests.
QCoro::Task<QHash<QString, DiscountRequestListBadgeStatus>> readDiscountRequestListBadges(std::optional<auth::AppUser> user, QStringList offerIds)
{
    co_return co_await discountRequestRepository().getDiscountRequestListBadgesOfOffers(DiscountRequestQueryScope::requesterFilterUserId(user),
                                                                                       std::move(offerIds));
}

QStringList idsOfOffers(const QList<Offer> &offers)
{
    QStringList ids;
    ids.reserve(offers.size());
    for (const Offer &offer : offers)
        ids.append(offer.id);
    return ids;
}

// The result only refreshes the repository's stored copies. The repository is reached inside the
// task, so a failure to reach it is the task's failure too.
QCoro::Task<void> rereadOfferRequests(QString offerId)
{
    co_await discountRequestRepository().getRequestsByOfferId(std::move(offerId));
}

bool isConnectivityBlock(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const FirebaseConnectivityBlockedException &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

OffersListController &OffersListController::instance()
{
    if (!slot())
        slot().reset(new OffersListController);
    return *slot();
}

void OffersListController::resetInstanceForTesting()
{
    slot().reset();
}

void OffersListController::setHooks(Hooks hooks)
{
    hookSlot() = std::move(hooks);
}

const OffersListController::Hooks &OffersListController::hooks()
{
    return hookSlot();
}

OffersListController::~OffersListController()
{
    ++watchGeneration_;
    cancelSubscriptions();
    releaseFirstLoad();
}

// ---- cells ------------------------------------------------------------------------------------

namespace {

QSet<QString> activeOrderMarks(const QList<Offer> &offers)
{
    QSet<QString> ids;
    for (const Offer &offer : offers) {
        if (offer.hasActiveOrder)
            ids.insert(offer.id);
    }
    return ids;
}

} // namespace

void OffersListController::setOffers(QList<Offer> offers)
{
    offersAreLastDelivery_ = false;
    if (sameOfferLists(offers_, offers))
        return;
    offers_ = std::move(offers);
    activeOrderOfferIds_ = activeOrderMarks(offers_);
    Q_EMIT changed();
}

void OffersListController::setDeliveredOffers(QList<Offer> offers, const OfferRepository::ListChange &change)
{
    // Where the shown list is the watch's last one, only the offers its change list names can
    // differ: a change to one offer compares one, not every offer of the list.
    const bool same = offersAreLastDelivery_ && change.ids ? sameOfferListsApartFrom(offers_, offers, *change.ids)
                                                           : sameOfferLists(offers_, offers);
    offersAreLastDelivery_ = true;
    if (same)
        return;
    offers_ = std::move(offers);
    activeOrderOfferIds_ = activeOrderMarks(offers_);
    Q_EMIT changed();
}

void OffersListController::setUsers(QList<auth::AppUser> users)
{
    if (users_ == users)
        return;
    users_ = std::move(users);
    Q_EMIT changed();
    // A search looks for the prepared-by names too: other names may find other offers.
    if (!searchQuery_.trimmed().isEmpty())
        listQueryChanged();
}

void OffersListController::setLoading(bool loading)
{
    if (isLoading_ == loading)
        return;
    isLoading_ = loading;
    Q_EMIT changed();
}

void OffersListController::setDeleting(bool deleting)
{
    if (isDeleting_ == deleting)
        return;
    isDeleting_ = deleting;
    Q_EMIT changed();
}

void OffersListController::setDiscountBadges(QHash<QString, DiscountRequestListBadgeStatus> badges)
{
    if (discountBadgesByOfferId_ == badges)
        return;
    discountBadgesByOfferId_ = std::move(badges);
    Q_EMIT changed();
}

void OffersListController::setPeriodFilter(OfferListPeriodFilter filter)
{
    if (periodFilter_ == filter)
        return;
    periodFilter_ = filter;
    Q_EMIT changed();
    DetachedTask::start(OffersListPreferencesService::instance().savePeriodFilter(filter));
    listQueryChanged();
}

void OffersListController::setSearchQuery(const QString &query)
{
    if (searchQuery_ == query)
        return;
    const bool sameSearch = OfferSearchNormalize::normalize(searchQuery_) == OfferSearchNormalize::normalize(query);
    searchQuery_ = query;
    Q_EMIT changed();
    // Spaces around the text search the same.
    if (!sameSearch)
        listQueryChanged();
}

void OffersListController::clearSearchQuery()
{
    setSearchQuery(QString());
}

void OffersListController::setActiveOrderOfferIds(QSet<QString> ids)
{
    if (activeOrderOfferIds_ == ids)
        return;
    activeOrderOfferIds_ = std::move(ids);
    Q_EMIT changed();
}

void OffersListController::setHighlightedOfferId(std::optional<QString> offerId)
{
    if (highlightedOfferId_ == offerId)
        return;
    highlightedOfferId_ = std::move(offerId);
    Q_EMIT changed();
}

// ---- watching ---------------------------------------------------------------------------------

QCoro::Task<void> OffersListController::ensurePeriodFilterPrefsLoaded()
{
    if (periodFilterLoaded_)
        co_return;
    // Marked first: a second caller while the read runs must not read again.
    periodFilterLoaded_ = true;
    const std::optional<OfferListPeriodFilter> stored =
        co_await OffersListPreferencesService::instance().loadPeriodFilter();
    if (stored && *stored != periodFilter_) {
        periodFilter_ = *stored;
        Q_EMIT changed();
    }
}

void OffersListController::cancelSubscriptions()
{
    if (offersWatch_) {
        offersWatch_->cancel();
        offersWatch_.reset();
    }
    if (usersWatch_) {
        usersWatch_->cancel();
        usersWatch_.reset();
    }
    if (badgesWatch_) {
        badgesWatch_->cancel();
        badgesWatch_.reset();
    }
}

void OffersListController::releaseFirstLoad()
{
    // Waiters resume inside complete(), so the completer is forgotten before that.
    if (std::optional<core::Completer<void>> abandoned = std::exchange(firstLoad_, std::nullopt))
        abandoned->complete();
}

QCoro::Task<void> OffersListController::startWatching()
{
    co_await ensurePeriodFilterPrefsLoaded();

    const std::optional<auth::AppUser> user = currentUser();
    const std::optional<QString> key = scopeKey(user);
    if (!key) {
        co_await reset();
        co_return;
    }

    // A stream that ended on its own (a connectivity block at its start ends it with an error)
    // is not kept: the restart after the back end is reachable again must bring the live list
    // back, not just return.
    if (key == scopeKey_ && offersWatch_ && offersWatch_->isActive()) {
        if (!firstLoad_)
            co_return;
        const core::Completer<void> pending = *firstLoad_;
        co_await pending;
        co_return;
    }

    std::optional<core::Completer<void>> abandoned = std::exchange(firstLoad_, std::nullopt);
    scopeKey_ = key;
    ++watchGeneration_;
    core::Completer<void> firstLoad;
    firstLoad_ = firstLoad;
    // The last scope's list stays on screen until the new one arrives.
    if (offers_.isEmpty())
        setLoading(true);
    watchList(user, firstLoad);
    startAuxiliaryWatchers(user);
    // Whoever waited on the replaced watch goes on now.
    if (abandoned)
        abandoned->complete();
    co_await firstLoad;
}

OfferListQuery OffersListController::listQuery(const std::optional<auth::AppUser> &user) const
{
    OfferListQuery query;
    query.period = periodFilter_;
    query.now = QDateTime::fromMSecsSinceEpoch(AppClock::instance().nowMicroseconds() / 1000);
    query.search = searchQuery_;
    // The screen searches who prepared an offer whenever a user is signed in.
    query.includePreparedBy = user.has_value();
    query.users = users_;
    return query;
}

void OffersListController::watchList(const std::optional<auth::AppUser> &user, std::optional<core::Completer<void>> firstLoad)
{
    if (offersWatch_) {
        offersWatch_->cancel();
        offersWatch_.reset();
    }
    const int generation = ++listGeneration_;
    listError_ = nullptr;
    if (tally_.restart())
        Q_EMIT changed();
    QPointer<OffersListController> self(this);
    offersWatch_ = offerRepository().watchOfferPages(
        user, listQuery(user),
        [self, generation, firstLoad](const QList<Offer> &offers, const OfferRepository::ListChange &change, bool atEnd) mutable {
            if (!self || generation != self->listGeneration_)
                return;
            self->setDeliveredOffers(offers, change);
            self->followBadges();
            const core::PagedListTally::Delivery delivery = self->tally_.delivered(idsOfOffers(offers), atEnd);
            if (delivery.endChanged)
                Q_EMIT self->changed();
            // A refresh keeps its spinner for its floor; it ends the loading state itself.
            if (!self->refreshing_)
                self->setLoading(false);
            if (delivery.countAgain)
                self->recount();
            if (firstLoad)
                firstLoad->complete();
        },
        [self, generation, firstLoad](std::exception_ptr error, bool) mutable {
            if (!self || generation != self->listGeneration_)
                return;
            // The last list stays; the failure is not shown.
            self->listError_ = error;
            if (!self->refreshing_)
                self->setLoading(false);
            if (firstLoad)
                firstLoad->complete();
        });
}

void OffersListController::listQueryChanged()
{
    // Only a running list follows the cells; startWatching and a refresh read them when they
    // start one.
    if (!scopeKey_ || !offersWatch_ || refreshing_)
        return;
    watchList(currentUser(), std::nullopt);
}

bool OffersListController::loadMore()
{
    if (!offersWatch_ || tally_.atEnd() || !offersWatch_->loadMore())
        return false;
    tally_.pageAsked();
    return true;
}

void OffersListController::recount()
{
    if (tally_.startCount())
        runCount(listGeneration_);
}

QCoro::Task<void> OffersListController::runCount(int generation)
{
    QPointer<OffersListController> self(this);
    for (;;) {
        self->tally_.countRoundStarted();
        const std::optional<auth::AppUser> user = currentUser();
        QCoro::Task<core::Caught<qint64>> counting = core::caught(offerRepository().countOffers(user, self->listQuery(user)));
        const core::Caught<qint64> counted = co_await std::move(counting);
        if (!self)
            co_return;
        // A count of a list replaced meanwhile is not this list's; a failed one leaves the
        // screen counting what it holds.
        if (generation == self->listGeneration_ && counted.value && self->tally_.setCount(*counted.value))
            Q_EMIT self->changed();
        // Nothing found: whether that is the period and the search, or no offer at all.
        if (generation == self->listGeneration_ && counted.value) {
            bool any = *counted.value > 0;
            const OfferListQuery asked = self->listQuery(user);
            if (!any && (asked.period != OfferListPeriodFilter::all || !asked.search.trimmed().isEmpty())) {
                QCoro::Task<core::Caught<qint64>> countingAll = core::caught(offerRepository().countOffers(user, OfferListQuery{}));
                const core::Caught<qint64> all = co_await std::move(countingAll);
                if (!self)
                    co_return;
                any = all.value && *all.value > 0;
            }
            if (generation == self->listGeneration_ && self->anyOffers_ != any) {
                self->anyOffers_ = any;
                Q_EMIT self->changed();
            }
        }
        if (!self->tally_.countRoundEnded())
            break;
        generation = self->listGeneration_;
    }
}

void OffersListController::followBadges()
{
    const QStringList ids = idsOfOffers(offers_);
    const QSet<QString> wanted(ids.begin(), ids.end());
    if (badgesWatch_ && wanted == badgeOfferIds_)
        return;
    if (badgesWatch_) {
        badgesWatch_->cancel();
        badgesWatch_.reset();
    }
    badgeOfferIds_ = wanted;
    const int generation = watchGeneration_;
    badgesWatch_ = discountRequestRepository().watchDiscountRequestListBadgesOfOffers(
        DiscountRequestQueryScope::requesterFilterUserId(currentUser()), ids,
        [this, generation](const QHash<QString, DiscountRequestListBadgeStatus> &badges) {
            if (generation != watchGeneration_ || refreshing_)
                return;
            setDiscountBadges(badges);
        },
        // Without badges the cards only lack their chip.
        [](std::exception_ptr, bool) {});
}

void OffersListController::startAuxiliaryWatchers(const std::optional<auth::AppUser> &user)
{
    // The badges follow the loaded offers (followBadges), from the first list on.
    if (badgesWatch_) {
        badgesWatch_->cancel();
        badgesWatch_.reset();
    }
    badgeOfferIds_.clear();
    if (usersWatch_) {
        usersWatch_->cancel();
        usersWatch_.reset();
    }
    const int generation = watchGeneration_;
    if (!user) {
        setUsers({});
        return;
    }
    usersWatch_ = AppRepositoryRegistry::userRepository().watchUsers(
        [this, generation](const QList<auth::AppUser> &users) {
            if (generation != watchGeneration_ || refreshing_)
                return;
            setUsers(users);
        },
        // Without the users the list only lacks the prepared-by names.
        [](std::exception_ptr) {});
}

QCoro::Task<void> OffersListController::reset()
{
    ++watchGeneration_;
    ++listGeneration_;
    cancelSubscriptions();
    scopeKey_.reset();
    tally_.restart();
    anyOffers_ = false;
    std::optional<core::Completer<void>> abandoned = std::exchange(firstLoad_, std::nullopt);
    setLoading(false);
    setOffers({});
    setUsers({});
    setActiveOrderOfferIds({});
    setDiscountBadges({});
    setHighlightedOfferId(std::nullopt);
    if (abandoned)
        abandoned->complete();
    co_return;
}

// ---- refresh ----------------------------------------------------------------------------------

QCoro::Task<void> OffersListController::refreshOffers()
{
    if (refreshInFlight_) {
        const core::Completer<void> running = *refreshInFlight_;
        co_await running;
        co_return;
    }
    const core::Completer<void> done;
    refreshInFlight_ = done;
    runRefresh(done);
    co_await done;
}

void OffersListController::prepareForPullRefresh()
{
    setLoading(true);
    setOffers({});
    setUsers({});
    setDiscountBadges({});
}

QCoro::Task<void> OffersListController::runRefresh(core::Completer<void> done)
{
    refreshing_ = true;
    prepareForPullRefresh();
    co_await ensurePeriodFilterPrefsLoaded();

    QCoro::Task<void> floor = AppClock::instance().delay(kRefreshFloor);
    const core::Caught<void> reload = co_await core::caught(reloadOffersFromStorage(currentUser()));
    co_await std::move(floor);

    refreshing_ = false;
    refreshInFlight_.reset();
    if (!reload.error) {
        setLoading(false);
        done.complete();
    } else if (isConnectivityBlock(reload.error)) {
        // The blocking overlay already tells the user; the spinner stays until the next list.
        done.complete();
    } else {
        setLoading(false);
        done.completeWithError(reload.error);
    }
}

QCoro::Task<void> OffersListController::reloadOffersFromStorage(std::optional<auth::AppUser> user)
{
    // The list's first page afresh, and the count: the list goes on live from there, and the
    // screen asks for more as before.
    core::Completer<void> loaded;
    watchList(user, loaded);
    co_await loaded;
    if (listError_)
        std::rethrow_exception(listError_);
    QHash<QString, DiscountRequestListBadgeStatus> badges = co_await readDiscountRequestListBadges(user, idsOfOffers(offers_));
    setDiscountBadges(std::move(badges));
    if (!user) {
        setUsers({});
        co_return;
    }
    QList<auth::AppUser> users = co_await AppRepositoryRegistry::userRepository().getUsers();
    setUsers(std::move(users));
}

// ---- the list ---------------------------------------------------------------------------------

QList<Offer> OffersListController::filteredOffers(bool includePreparedBy) const
{
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(AppClock::instance().nowMicroseconds() / 1000);
    const bool searching = !searchQuery_.trimmed().isEmpty();
    QList<Offer> shown;
    for (const Offer &offer : offers_) {
        if (!OfferListFilter::matches(periodFilter_, offer, activeOrderOfferIds_, now))
            continue;
        if (searching) {
            const std::optional<QString> preparedBy =
                includePreparedBy ? std::optional<QString>(resolveOfferPreparedByName(offer, users_)) : std::nullopt;
            if (!OfferSearchFilter::matches(offer, preparedBy, searchQuery_))
                continue;
        }
        shown.append(offer);
    }
    return shown;
}

void OffersListController::replaceOffer(const Offer &offer)
{
    QList<Offer> updated = offers_;
    const auto same = std::find_if(updated.begin(), updated.end(), [&](const Offer &o) { return o.id == offer.id; });
    if (same != updated.end())
        *same = offer;
    else
        updated.prepend(offer);
    setOffers(std::move(updated));
}

QCoro::Task<bool> OffersListController::deleteOffer(Offer offer)
{
    if (isDeleting_)
        co_return false;
    // An offer that orders name is kept; without the orders feature's answer nothing is deleted.
    const auto &linked = hooks().hasLinkedOrderForOffer;
    if (!linked)
        throw core::StateError(QStringLiteral("OffersListController: hasLinkedOrderForOffer is not set"));
    const bool hasLinkedOrder = co_await linked(offer.id);
    if (!OfferDeletePolicy::canDeleteOffer(hasLinkedOrder, currentUser()))
        co_return false;

    setDeleting(true);
    const core::Caught<void> deleted = co_await core::caught(offerRepository().deleteOffer(offer.id));
    if (deleted.error) {
        setDeleting(false);
        std::rethrow_exception(deleted.error);
    }

    QList<Offer> remaining;
    remaining.reserve(offers_.size());
    for (const Offer &kept : offers_) {
        if (kept.id != offer.id)
            remaining.append(kept);
    }
    setOffers(std::move(remaining));
    setDeleting(false);
    recount();
    co_return true;
}

QCoro::Task<void> OffersListController::openOfferDetail(QWidget *context, Offer offer)
{
    if (const auto &open = hooks().openOfferDetail)
        co_await open(context, std::move(offer));
}

// ---- discount requests ------------------------------------------------------------------------

QCoro::Task<void> OffersListController::refreshDiscountRequestListBadges()
{
    const core::Caught<QHash<QString, DiscountRequestListBadgeStatus>> badges =
        co_await core::caught(readDiscountRequestListBadges(currentUser(), idsOfOffers(offers_)));
    setDiscountBadges(badges.value ? *badges.value : QHash<QString, DiscountRequestListBadgeStatus>());
}

QCoro::Task<void> OffersListController::syncDiscountRequestsFromNotification(std::optional<QString> offerId)
{
    co_await refreshDiscountRequestListBadges();
    // Brings the stored copies of the offer's requests up to date for the detail page.
    if (offerId && !offerId->isEmpty())
        const core::Caught<void> reread = co_await core::caught(rereadOfferRequests(*offerId));
    // The same offer notified again is no news: the detail page reacts to a change only.
    if (notifiedOfferId_ == offerId)
        co_return;
    notifiedOfferId_ = std::move(offerId);
    Q_EMIT changed();
}

} // namespace features::offers
