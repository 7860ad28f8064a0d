/*
 * Holds the orders screen's state and keeps it live. startWatching() resolves the viewer's scope
 * and opens the list watch; each list delivery fills the orders, lets the revision badges follow
 * the loaded ids and may start a count, while the users are watched beside it. Setters emit
 * changed() only when their cell really changes. Two generation counters make late callbacks
 * harmless: one for the list, restarted with every new query, and one for the scope. Loads and
 * refreshes restart the same list watch and wait for its first answer, and filteredOrders() then
 * narrows the loaded orders locally.
 */
#include "features/orders/list/orders_list_controller.h"

#include "core/localization/label_translation.h"
#include "core/services/firebase_connectivity_blocked_exception.h"
#include "core/startup/app_repository_registry.h"
#include "core/utils/app_clock.h"
#include "core/utils/caught.h"
#include "core/utils/detached_task.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/auth/repositories/user_repository.h"
#include "features/offers/utils/scope_key.h"
#include "features/orders/store/order_repository.h"
#include "features/orders/store/order_revision_repository.h"
#include "features/orders/list/orders_list_preferences_service.h"
#include "features/orders/domain/rules/order_list_filter.h"
#include "features/orders/domain/rules/order_search_filter.h"

#include <QPointer>

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>
#include "core/startup/hook_audit.h"

namespace features::orders {

namespace {

// A refresh shows its loading state at least this long, so it never flickers.
constexpr std::chrono::milliseconds kOrdersRefreshFloor{400};

// Empty until instance() is first called, and again after a reset, so the next instance() call
// builds a new controller.
std::unique_ptr<OrdersListController> &ordersListSlot()
{
    static std::unique_ptr<OrdersListController> controller;
    return controller;
}

// Kept outside the controller, so hooks set once survive resetInstanceForTesting() and can be set
// before a controller exists.
OrdersListController::Hooks &ordersListHookSlot()
{
    static OrdersListController::Hooks hooks;
    return hooks;
}

const core::HookAudit::Registration ordersListHooksAudit("OrdersListController::Hooks", [](core::HookAudit::Sheet &sheet) {
    const OrdersListController::Hooks &hooks = ordersListHookSlot();
    sheet.coversStruct<OrdersListController::Hooks>();
    sheet.hook("openOrderDetail", hooks.openOrderDetail);
});

std::optional<auth::AppUser> ordersViewer()
{
    return auth::AuthController::instance().currentUser();
}

QStringList idsOfOrders(const QList<Order> &orders)
{
    QStringList ids;
    ids.reserve(orders.size());
    for (const Order &order : orders)
        ids.append(order.id);
    return ids;
}

// The badge sets of the loaded orders. The registry is reached inside the task, so a failure to
// reach it is the task's failure too.
QCoro::Task<OrderRevisionBadgeSets> readRevisionBadgeSets(QStringList orderIds)
{
    QCoro::Task<OrderRevisionBadgeSets> reading =
        core::AppRepositoryRegistry::orderRevisionRepository().getRevisionBadgeSetsOf(std::move(orderIds));
    co_return co_await std::move(reading);
}

// Rethrowing is how the type behind an exception_ptr is found. The pointer must not be null, so
// callers ask only after a failure.
bool isOrdersConnectivityBlock(std::exception_ptr error)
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

OrdersListController &OrdersListController::instance()
{
    if (!ordersListSlot())
        ordersListSlot().reset(new OrdersListController);
    return *ordersListSlot();
}

void OrdersListController::resetInstanceForTesting()
{
    ordersListSlot().reset();
}

void OrdersListController::setHooks(Hooks hooks)
{
    ordersListHookSlot() = std::move(hooks);
}

const OrdersListController::Hooks &OrdersListController::hooks()
{
    return ordersListHookSlot();
}

OrdersListController::~OrdersListController()
{
    ++watchGeneration_;
    cancelSubscriptions();
    // A startWatching() call still waiting for the first list would otherwise never resume. After
    // that wait it touches no member.
    if (std::optional<core::Completer<void>> abandoned = std::exchange(firstLoad_, std::nullopt))
        abandoned->complete();
}

// ---- cells ------------------------------------------------------------------------------------

void OrdersListController::setOrders(QList<Order> orders)
{
    if (orders_ == orders)
        return;
    orders_ = std::move(orders);
    unreadableDays_.note(orders_);
    // Prepared texts and remembered matches are tied to positions in orders_, so both must go
    // whenever the list changes; an old position could name another order or lie past the end.
    searchTexts_.reset();
    recentMatches_.clear();
    Q_EMIT changed();
}

void OrdersListController::setUsers(QList<auth::AppUser> users)
{
    // The flag is part of the test: a first delivery of no users equals the empty start value, yet
    // must still mark the users as loaded.
    if (users_ == users && usersLoaded_)
        return;
    users_ = std::move(users);
    usersLoaded_ = true;
    Q_EMIT changed();
}

void OrdersListController::forgetUsers()
{
    if (users_.isEmpty() && !usersLoaded_)
        return;
    users_.clear();
    usersLoaded_ = false;
    Q_EMIT changed();
}

void OrdersListController::setBadgeSets(QSet<QString> pendingRevisionOrderIds, QSet<QString> revisedOrderIds)
{
    // Both sets are replaced under one signal, so a listener never sees a new set beside an old
    // one.
    if (pendingRevisionOrderIds_ == pendingRevisionOrderIds && revisedOrderIds_ == revisedOrderIds)
        return;
    pendingRevisionOrderIds_ = std::move(pendingRevisionOrderIds);
    revisedOrderIds_ = std::move(revisedOrderIds);
    Q_EMIT changed();
}

void OrdersListController::setLoading(bool loading)
{
    if (isLoading_ == loading)
        return;
    isLoading_ = loading;
    Q_EMIT changed();
}

void OrdersListController::setSearchQuery(const QString &query)
{
    if (searchQuery_ == query)
        return;
    const OrderSearchFilter::Query before = OrderSearchFilter::prepareQuery(searchQuery_);
    const OrderSearchFilter::Query after = OrderSearchFilter::prepareQuery(query);
    // Must be stored before listQueryChanged() runs, because the new watch reads its search text
    // from this cell.
    searchQuery_ = query;
    Q_EMIT changed();
    // Spaces around the text search the same.
    if (before.folded != after.folded)
        listQueryChanged();
}

void OrdersListController::clearSearchQuery()
{
    setSearchQuery(QString());
}

void OrdersListController::setStatusFilterSelection(const OrderListStatusFilterSelection &selection)
{
    if (statusFilterSelection_ == selection)
        return;
    statusFilterSelection_ = selection;
    Q_EMIT changed();
    // The save runs on its own and is not waited for, so the list switches at once.
    DetachedTask::start(OrdersListPreferencesService::instance().saveStatusFilterSelection(selection));
    listQueryChanged();
}

// ---- watching ---------------------------------------------------------------------------------

QCoro::Task<void> OrdersListController::ensureStatusFilterLoaded()
{
    if (statusFilterLoaded_)
        co_return;
    // Marked first: a second caller while the read runs must not read again.
    statusFilterLoaded_ = true;
    const std::optional<OrderListStatusFilterSelection> stored =
        co_await OrdersListPreferencesService::instance().loadStatusFilterSelection();
    // Taken as it is, not stored again.
    if (stored && *stored != statusFilterSelection_) {
        // No list is restarted here: the callers wait for this method first and start their list
        // afterwards, with the stored selection already in the cell.
        statusFilterSelection_ = *stored;
        Q_EMIT changed();
    }
}

// Can be called repeatedly, since each handle is dropped after its cancel. It leaves firstLoad_
// alone, so a caller that ends the watching must complete that one itself.
void OrdersListController::cancelSubscriptions()
{
    if (ordersWatch_) {
        ordersWatch_->cancel();
        ordersWatch_.reset();
    }
    if (badgesWatch_) {
        badgesWatch_->cancel();
        badgesWatch_.reset();
    }
    if (usersWatch_) {
        usersWatch_->cancel();
        usersWatch_.reset();
    }
}

QCoro::Task<void> OrdersListController::startWatching()
{
    co_await ensureStatusFilterLoaded();

    // Read after the wait above, so a user who changed during the stored filter's loading is taken
    // into account.
    const std::optional<auth::AppUser> user = ordersViewer();
    const std::optional<QString> key = offers::scopeKey(user);
    // Without a scope there is nothing to watch, and what an earlier scope loaded must not stay on
    // the screen.
    if (!key) {
        co_await reset();
        co_return;
    }

    // A stream that ended on its own (a failed query, a connectivity block at its start) is not
    // kept: the next start, when the back end is reachable again, must bring the live list back.
    if (key == scopeKey_ && ordersWatch_ && ordersWatch_->isActive()) {
        if (!firstLoad_)
            co_return;
        // A repeated call for the same scope joins the first load instead of opening a second
        // watch. It waits on a copy, because the member may be cleared or replaced meanwhile.
        const core::Completer<void> pending = *firstLoad_;
        co_await pending;
        co_return;
    }

    // The earlier scope's waiters are taken aside here and released only once the new watches are
    // running, so they do not resume in the middle of the switch.
    std::optional<core::Completer<void>> abandoned = std::exchange(firstLoad_, std::nullopt);
    scopeKey_ = key;
    // From here on, badge and user callbacks of the earlier scope fail their generation test and
    // are ignored.
    ++watchGeneration_;
    core::Completer<void> firstLoad;
    firstLoad_ = firstLoad;
    // Orders already held stay visible while the new watch starts; only an empty screen shows
    // loading.
    if (orders_.isEmpty())
        setLoading(true);
    watchList(user, firstLoad);
    startSideWatchers(user);
    if (abandoned)
        abandoned->complete();
    co_await firstLoad;
}

OrderListQuery OrdersListController::listQuery() const
{
    return OrderListQuery{statusFilterSelection_, searchQuery_};
}

// Starts the list from its first page for the current selection and search. Only the list
// generation moves on, so the users' watch carries on undisturbed. The given completer is
// completed by a failure too; whoever needs the difference reads listError_.
void OrdersListController::watchList(const std::optional<auth::AppUser> &user, std::optional<core::Completer<void>> firstLoad)
{
    if (ordersWatch_) {
        ordersWatch_->cancel();
        ordersWatch_.reset();
    }
    const int generation = ++listGeneration_;
    // Cleared for each start, so a reload never reports the failure of an earlier list.
    listError_ = nullptr;
    if (tally_.restart())
        Q_EMIT changed();
    QPointer<OrdersListController> self(this);
    ordersWatch_ = core::AppRepositoryRegistry::orderRepository().watchOrderPages(
        user, listQuery(),
        [self, generation, firstLoad](const QList<Order> &orders, bool atEnd) mutable {
            // The pointer is tested before the generation, which lives in the controller. A
            // delivery from a replaced list must not overwrite the newer one.
            if (!self || generation != self->listGeneration_)
                return;
            // The orders go in first, since followBadges() takes the ids from that cell.
            self->setOrders(orders);
            self->followBadges();
            const core::PagedListTally::Delivery delivery = self->tally_.delivered(idsOfOrders(orders), atEnd);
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
            // The last list stays; the failure is not shown. Unreachable, an empty list keeps
            // its loading state until the back end answers.
            self->listError_ = error;
            // For example, a connectivity block with 0 orders shows loading, while the same block
            // with 20 orders held, or another error, ends it.
            if (!self->refreshing_)
                self->setLoading(isOrdersConnectivityBlock(error) && self->orders_.isEmpty());
            if (firstLoad)
                firstLoad->complete();
        });
}

void OrdersListController::listQueryChanged()
{
    // Only a running list follows the cells; startWatching and a reload read them when they
    // start one.
    if (!scopeKey_ || !ordersWatch_ || refreshing_)
        return;
    // The loaded orders stay until the new query delivers; meanwhile filteredOrders() already
    // applies the new selection and search to them.
    watchList(ordersViewer(), std::nullopt);
}

bool OrdersListController::loadMore()
{
    // The order matters: the watch is asked for a page only if it exists and the end is not
    // reached, and the tally notes a page only when the watch accepted. The result says whether a
    // page was really requested.
    if (!ordersWatch_ || tally_.atEnd() || !ordersWatch_->loadMore())
        return false;
    tally_.pageAsked();
    return true;
}

void OrdersListController::recount()
{
    if (tally_.startCount())
        runCount(listGeneration_);
}

// Counts in rounds until the tally asks for no further one. Each round belongs to the list
// generation it was given, and its result is dropped if another list has started meanwhile.
QCoro::Task<void> OrdersListController::runCount(int generation)
{
    QPointer<OrdersListController> self(this);
    for (;;) {
        self->tally_.countRoundStarted();
        QCoro::Task<core::Caught<qint64>> counting = core::caught(core::AppRepositoryRegistry::orderRepository().countOrders(ordersViewer(), self->listQuery()));
        const core::Caught<qint64> counted = co_await std::move(counting);
        // The controller may be gone after a wait, so this is tested before any member is read.
        if (!self)
            co_return;
        // A count of a list replaced meanwhile is not this list's; a failed one leaves the
        // screen counting what it holds.
        if (generation == self->listGeneration_ && counted.value && self->tally_.setCount(*counted.value))
            Q_EMIT self->changed();
        // Nothing found: whether that is the selection and the search, or no order at all.
        if (generation == self->listGeneration_ && counted.value) {
            bool any = *counted.value > 0;
            const OrderListQuery asked = self->listQuery();
            // Only an empty result of a narrowed list needs the second, unrestricted count. With 0
            // matches for a search among 12 orders, the first count gives 0 and this one 12, so
            // anyOrders_ becomes true; with nothing narrowed, 0 already is the answer.
            if (!any && (!asked.selection.isAllSelected() || !asked.search.trimmed().isEmpty())) {
                QCoro::Task<core::Caught<qint64>> countingAll =
                    core::caught(core::AppRepositoryRegistry::orderRepository().countOrders(ordersViewer(), OrderListQuery{}));
                const core::Caught<qint64> all = co_await std::move(countingAll);
                if (!self)
                    co_return;
                any = all.value && *all.value > 0;
            }
            // Tested again because the second count may have waited while a new list started.
            if (generation == self->listGeneration_ && self->anyOrders_ != any) {
                self->anyOrders_ = any;
                Q_EMIT self->changed();
            }
        }
        if (!self->tally_.countRoundEnded())
            break;
        // The next round counts for the list that is current now; with the old number its result
        // would be thrown away.
        generation = self->listGeneration_;
    }
}

void OrdersListController::followBadges()
{
    const QStringList ids = idsOfOrders(orders_);
    // Compared as a set, so a list that only changed its order keeps its watch: A, B to B, A
    // changes nothing, while adding C starts a new one.
    const QSet<QString> wanted(ids.begin(), ids.end());
    if (badgesWatch_ && wanted == badgeOrderIds_)
        return;
    if (badgesWatch_) {
        badgesWatch_->cancel();
        badgesWatch_.reset();
    }
    badgeOrderIds_ = wanted;
    // The scope's generation, not the list's: a new query that loads the same ids keeps this
    // watch, and its deliveries must still count.
    const int generation = watchGeneration_;
    badgesWatch_ = core::AppRepositoryRegistry::orderRevisionRepository().watchRevisionBadgeSetsOf(
        ids,
        [this, generation](const OrderRevisionBadgeSets &sets) {
            // During a refresh the live sets are dropped; the reload reads the sets itself once
            // its list has arrived.
            if (generation != watchGeneration_ || refreshing_)
                return;
            setBadgeSets(sets.pendingOrderIds, sets.revisedOrderIds);
        },
        // Without the sets the cards only lack their revision badges.
        [](std::exception_ptr, bool) {});
}

void OrdersListController::startSideWatchers(const std::optional<auth::AppUser> &user)
{
    if (badgesWatch_) {
        badgesWatch_->cancel();
        badgesWatch_.reset();
    }
    if (usersWatch_) {
        usersWatch_->cancel();
        usersWatch_.reset();
    }
    // The badge sets follow the loaded orders (followBadges), from the first list on.
    badgeOrderIds_.clear();
    const int generation = watchGeneration_;
    if (!user) {
        // With no user the list is empty but counts as loaded, unlike after forgetUsers().
        setUsers({});
        return;
    }
    usersWatch_ = core::AppRepositoryRegistry::userRepository().watchUsers(
        [this, generation](const QList<auth::AppUser> &users) {
            if (generation != watchGeneration_ || refreshing_)
                return;
            setUsers(users);
        },
        // Without the users the cards only lack the creators' names.
        [](std::exception_ptr) {});
}

QCoro::Task<void> OrdersListController::reset()
{
    // Both generations move on before anything is cancelled or emptied, so a callback still under
    // way cannot refill the cells.
    ++watchGeneration_;
    ++listGeneration_;
    cancelSubscriptions();
    scopeKey_.reset();
    tally_.restart();
    anyOrders_ = false;
    // Taken out before the setters signal and completed last, so a waiter resumes only when all
    // cells are empty.
    std::optional<core::Completer<void>> abandoned = std::exchange(firstLoad_, std::nullopt);
    setLoading(false);
    setOrders({});
    forgetUsers();
    setBadgeSets({}, {});
    if (abandoned)
        abandoned->complete();
    co_return;
}

void OrdersListController::prepareForReload()
{
    // Loading is set first; otherwise listeners would see an empty list that is not loading, as if
    // there were no orders.
    setLoading(true);
    setOrders({});
    forgetUsers();
    setBadgeSets({}, {});
}

// Needs the selection already loaded, because the new list reads it at its start. Orders, badges
// and users are filled one after another, and a failure on the way is thrown to the caller with
// the earlier cells already updated.
QCoro::Task<void> OrdersListController::reloadOrdersFromStorage(std::optional<auth::AppUser> user)
{
    // The list's first page afresh, and the count: the list goes on live from there, and the
    // screen asks for more as before.
    core::Completer<void> loaded;
    watchList(user, loaded);
    co_await loaded;
    // The list's error callback completes the wait normally, so the failure has to be fetched from
    // here.
    if (listError_)
        std::rethrow_exception(listError_);
    // Read once directly, since the badge watch's deliveries are ignored while a refresh runs.
    QCoro::Task<OrderRevisionBadgeSets> badges = readRevisionBadgeSets(idsOfOrders(orders_));
    const OrderRevisionBadgeSets sets = co_await std::move(badges);
    setBadgeSets(sets.pendingOrderIds, sets.revisedOrderIds);
    if (!user) {
        setUsers({});
        co_return;
    }
    QCoro::Task<QList<auth::AppUser>> readingUsers = core::AppRepositoryRegistry::userRepository().getUsers();
    QList<auth::AppUser> users = co_await std::move(readingUsers);
    setUsers(std::move(users));
}

// ---- reloads ----------------------------------------------------------------------------------

QCoro::Task<void> OrdersListController::reloadForRefresh()
{
    co_await ensureStatusFilterLoaded();
    QCoro::Task<void> reload = reloadOrdersFromStorage(ordersViewer());
    co_await std::move(reload);
}

// Reloads while keeping orders already on the screen. A connectivity block ends the call normally
// with loading still on; other failures are thrown after loading has ended.
QCoro::Task<void> OrdersListController::loadOrders()
{
    co_await ensureStatusFilterLoaded();
    if (orders_.isEmpty())
        prepareForReload();
    QCoro::Task<core::Caught<void>> reloading = core::caught(reloadOrdersFromStorage(ordersViewer()));
    const core::Caught<void> reload = co_await std::move(reloading);
    if (!reload.error) {
        setLoading(false);
        co_return;
    }
    if (isOrdersConnectivityBlock(reload.error)) {
        // The blocking overlay already tells the user; the list waits for the back end.
        setLoading(true);
        co_return;
    }
    setLoading(false);
    std::rethrow_exception(reload.error);
}

QCoro::Task<void> OrdersListController::refreshOrders()
{
    // Callers during a running refresh share it and its outcome, an error included. The copy is
    // needed because the refresh clears the member before it completes.
    if (refreshInFlight_) {
        const core::Completer<void> running = *refreshInFlight_;
        co_await running;
        co_return;
    }
    const core::Completer<void> done;
    // Set before the refresh starts, so a call made from a changed() listener joins this one.
    refreshInFlight_ = done;
    runRefresh(done);
    co_await done;
}

QCoro::Task<void> OrdersListController::runRefresh(core::Completer<void> done)
{
    // Raised before the cells are emptied: from here the list callbacks leave the loading state
    // alone, and badge and user deliveries are dropped.
    refreshing_ = true;
    prepareForReload();

    // Started before the reload so that both run side by side: a reload of 150 ms shows loading
    // for 400 ms, one of 900 ms is not lengthened.
    QCoro::Task<void> floor = AppClock::instance().delay(kOrdersRefreshFloor);
    // The error is kept as a value, so the floor is still waited for and the flags below are still
    // cleared after a failure.
    QCoro::Task<core::Caught<void>> reloading = core::caught(reloadForRefresh());
    const core::Caught<void> reload = co_await std::move(reloading);
    co_await std::move(floor);

    // Both marks are cleared before the waiters are released, so one that refreshes again at once
    // starts a new run instead of joining the finished one.
    refreshing_ = false;
    refreshInFlight_.reset();
    if (!reload.error) {
        setLoading(false);
        done.complete();
    } else if (isOrdersConnectivityBlock(reload.error)) {
        // The spinner stays until the live list delivers again; no error is shown.
        done.complete();
    } else {
        setLoading(false);
        done.completeWithError(reload.error);
    }
}

// ---- the list ---------------------------------------------------------------------------------

QList<Order> OrdersListController::filteredOrders() const
{
    const bool searching = !searchQuery_.trimmed().isEmpty();
    const OrderSearchFilter::Query query = OrderSearchFilter::prepareQuery(searchQuery_);
    // Texts are prepared on the first search, not with each delivery, and again when the language
    // changes.
    if (searching && (!searchTexts_ || searchTextsLanguage_ != LabelTranslation::currentLanguage())) {
        searchTextsLanguage_ = LabelTranslation::currentLanguage();
        QList<OrderSearchFilter::Prepared> texts;
        texts.reserve(orders_.size());
        for (const Order &order : orders_)
            texts.append(OrderSearchFilter::prepare(order));
        searchTexts_ = std::move(texts);
        // These matches came from the texts just replaced.
        recentMatches_.clear();
    }
    QList<Order> shown;
    if (searching) {
        // Positions come in ascending order, so the result keeps the order of the loaded list.
        for (qsizetype i : searchMatches(query)) {
            // The selection is applied after the search, so remembered matches stay valid when
            // only the selection changes.
            if (OrderListFilter::matchesSelection(orders_.at(i), statusFilterSelection_))
                shown.append(orders_.at(i));
        }
        return shown;
    }
    for (const Order &order : orders_) {
        if (OrderListFilter::matchesSelection(order, statusFilterSelection_))
            shown.append(order);
    }
    return shown;
}

// Gives the positions in searchTexts_ that match, and needs those texts prepared. Recent answers
// are remembered, newest first, so going back to a query costs no scan and typing on searches only
// the earlier hits.
QList<qsizetype> OrdersListController::searchMatches(const OrderSearchFilter::Query &query) const
{
    constexpr qsizetype kRemembered = 4;
    for (qsizetype k = 0; k < recentMatches_.size(); ++k) {
        const SearchMatches &m = recentMatches_.at(k);
        if (m.query.folded == query.folded && m.query.digits == query.digits) {
            recentMatches_.move(k, 0);
            return recentMatches_.constFirst().positions;
        }
    }
    // An order the longer query finds, the shorter one found too: by its text, or by its digits
    // when the shorter query's digits lie inside the longer one's (none in either also holds).
    std::optional<QList<qsizetype>> within;
    for (const SearchMatches &m : std::as_const(recentMatches_)) {
        // With "an" remembered without digits, "anna" scans only its hits. A query that also
        // carries digits must scan everything, because it may find by number an order that "an"
        // did not.
        const bool digitsNarrow = m.query.digits.isEmpty() ? query.digits.isEmpty() : query.digits.contains(m.query.digits);
        if (query.folded.contains(m.query.folded) && digitsNarrow) {
            within = m.positions;
            break;
        }
    }
    SearchMatches next{query, {}};
    if (within) {
        for (qsizetype i : std::as_const(*within)) {
            if (OrderSearchFilter::matches(searchTexts_->at(i), query))
                next.positions.append(i);
        }
    } else {
        for (qsizetype i = 0; i < searchTexts_->size(); ++i) {
            if (OrderSearchFilter::matches(searchTexts_->at(i), query))
                next.positions.append(i);
        }
    }
    recentMatches_.prepend(std::move(next));
    // A fifth entry pushes out the one used longest ago, as each reuse moves its entry to the
    // front.
    if (recentMatches_.size() > kRemembered)
        recentMatches_.removeLast();
    return recentMatches_.constFirst().positions;
}

void OrdersListController::removeFromCache(const QString &orderId)
{
    QList<Order> remaining;
    remaining.reserve(orders_.size());
    for (const Order &order : std::as_const(orders_)) {
        if (order.id != orderId)
            remaining.append(order);
    }
    // Only the loaded list changes, not the store. An unknown id gives an equal list, which
    // setOrders() ignores.
    setOrders(std::move(remaining));
}

void OrdersListController::replaceOrder(const Order &order)
{
    QList<Order> updated = orders_;
    // The order keeps its place even if a sort key changed, and an id that is not loaded is not
    // added.
    for (Order &entry : updated) {
        if (entry.id == order.id)
            entry = order;
    }
    setOrders(updated);
}

QCoro::Task<void> OrdersListController::refreshRevisionBadgeOrderIds()
{
    QCoro::Task<core::Caught<OrderRevisionBadgeSets>> reading = core::caught(readRevisionBadgeSets(idsOfOrders(orders_)));
    const core::Caught<OrderRevisionBadgeSets> sets = co_await std::move(reading);
    // A failed read leaves the badges as they were.
    if (sets.value)
        setBadgeSets(sets.value->pendingOrderIds, sets.value->revisedOrderIds);
}

QCoro::Task<void> OrdersListController::openOrderDetail(QWidget *context, Order order)
{
    // The reference points into the static hook slot, so it does not depend on this controller
    // staying alive.
    const auto &open = hooks().openOrderDetail;
    if (!open)
        co_return;
    // The detail screen may outlast the controller, so both its update callback and the steps
    // after the wait go through this guarded pointer.
    QPointer<OrdersListController> self(this);
    QCoro::Task<void> shown = open(context, std::move(order), [self](const Order &updated) {
        if (self)
            self->replaceOrder(updated);
    });
    co_await std::move(shown);
    if (!self)
        co_return;
    // Revisions may have changed while the detail was open, so the badges are read again once its
    // task has ended.
    QCoro::Task<void> badges = self->refreshRevisionBadgeOrderIds();
    co_await std::move(badges);
}

} // namespace features::orders
