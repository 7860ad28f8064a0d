/*
 * Shows one order as a scrolling column of cards and runs the actions its viewer may take. A
 * shared controller holds the order; the page adds the financial record, revisions and user names,
 * and a change in these, the locale, theme or signed-in user leads to rebuild(), which replaces
 * the whole column. The constructor starts one-off loads and live follows of the same data; once a
 * follow has delivered, later one-off results for it are dropped. Actions are coroutines that
 * nobody awaits, so after a suspension they must check that the page still exists. Busy flags
 * block input and back navigation through rebuild().
 */
#include "features/features_namespace.h"
#include "features/orders/detail/pages/order_detail_page.h"

#include "common/dashboard/dashboard_list_card.h"
#include "common/inputs/form_card_width_limiter.h"
#include "common/widgets/app_haptics.h"
#include "common/widgets/app_input_blocker.h"
#include "common/widgets/app_list_divider.h"
#include "common/widgets/app_snack_bar.h"
#include "common/widgets/inset_padded_scroll_area.h"
#include "common/widgets/vyrel_text_label.h"
#include "core/localization/label_translation.h"
#include "core/startup/app_repository_registry.h"
#include "core/stores/app_settings.h"
#include "core/utils/detached_task.h"
#include "core/utils/while_alive.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/auth/controllers/auth_permission_sync.h"
#include "features/orders/detail/order_detail_controller.h"
#include "features/orders/domain/orders_errors.h"
#include "features/orders/detail/order_actor_display_name.h"
#include "features/orders/detail/order_detail_display.h"
#include "features/orders/detail/order_production_stage_display.h"
#include "features/orders/detail/pages/order_detail_handlers.h"
#include "features/orders/detail/pages/order_detail_page_loader.h"
#include "features/orders/detail/pages/order_detail_screens.h"
#include "features/orders/store/order_repository.h"
#include "features/orders/detail/order_detail_lifecycle_ops.h"
#include "features/orders/detail/order_follower.h"
#include "features/orders/domain/rules/assembly_plan_date_codec.h"
#include "features/orders/domain/rules/order_assembly_occupancy.h"
#include "features/orders/domain/rules/order_production_stage_policy.h"
#include "features/orders/domain/rules/order_production_stage_resolver.h"
#include "features/orders/detail/widgets/order_date_field_actions.h"
#include "features/orders/detail/widgets/order_detail_action_buttons.h"
#include "features/orders/detail/widgets/order_detail_section_card.h"
#include "features/orders/detail/widgets/order_production_stage_timeline.h"
#include "ui/glass/app_view_insets.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_page_route.h"
#include "ui/navigation/app_route.h"
#include "ui/scaffold/app_nested_page_header.h"
#include "ui/scaffold/app_page_scaffold.h"
#include "ui/shell/app_scroll_notifier.h"
#include "ui/theme/app_ui_layout_constants.h"
#include "ui/theme/vyrel_theme_scope.h"
#include "ui/utils/app_scroll_position.h"

#include <QAbstractButton>
#include <QPointer>
#include <QCoroFuture>
#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace features::orders {

namespace {

constexpr int kSectionGap = 12;
constexpr int kContentMaxWidth = 520;

QString languageCode()
{
    return AppSettings::instance().locale();
}

std::optional<auth::AppUser> pageViewer()
{
    return auth::AuthController::instance().currentUser();
}

// Never reports less height than the minimum size hint asks for. If the base class answers 300 for
// a width and the minimum is 340, the result is 340; the -1 that QWidget gives without a
// height-for-width layout also becomes the minimum.
class OrderDetailColumn : public QWidget {
public:
    int heightForWidth(int width) const override
    {
        return std::max(QWidget::heightForWidth(width), minimumSizeHint().height());
    }
};

// A revision of the history: its title and subtitle; pressing it opens it once the linked offer
// is known.
class OrderRevisionHistoryRow : public QAbstractButton {
public:
    OrderRevisionHistoryRow(const OrderRevision &revision, std::function<void()> onTap)
    {
        setObjectName(QStringLiteral("orderRevisionHistoryRow_%1").arg(revision.revisionNumber));
        const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(16, 12, 16, 12);
        column->setSpacing(2);
        QLabel *title = makeVyrelLabel(LabelTranslation::translate(QStringLiteral("order_revision_detail_title"))
                                           .replace(QStringLiteral("{revision}"), QString::number(revision.revisionNumber)),
                                       theme.typography.step(4).withSize(14).withWeight(600));
        VyrelThemeScope::colorLabel(title, &VyrelColorScheme::foreground);
        QLabel *subtitle = makeVyrelLabel(OrderDetailRevisionHandler::historySubtitle(revision),
                                          theme.typography.step(4).withSize(12).withWeight(400));
        subtitle->setObjectName(QStringLiteral("orderRevisionHistorySubtitle"));
        VyrelThemeScope::colorLabel(subtitle, &VyrelColorScheme::mutedForeground);
        // The labels cover the button, so they let mouse events through and the press lands on the
        // row itself.
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(title);
        column->addWidget(subtitle);
        // Without a handler the row is still shown, but as a disabled button with the normal
        // cursor and no click connection.
        setEnabled(static_cast<bool>(onTap));
        if (onTap) {
            setCursor(Qt::PointingHandCursor);
            connect(this, &QAbstractButton::clicked, this, [onTap] { onTap(); });
        }
    }

    // Both hints read the layout installed by the constructor; layout() would be null without it,
    // so the row must keep one.
    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }

protected:
    // QAbstractButton leaves painting pure virtual. The row draws nothing itself because its two
    // labels paint the text.
    void paintEvent(QPaintEvent *) override {}
};

} // namespace

// Counts a load of the opening while it runs, failed or not, for as long as the page is there.
class PendingLoad {
public:
    // Raises the count at once. The count must live as long as the owner, normally as its member,
    // because the owner being alive is the only thing tested before the count is written again.
    PendingLoad(QObject *owner, int &count)
        : owner_(owner)
        , count_(&count)
    {
        ++*count_;
    }
    ~PendingLoad() { done(); }
    // A copy would lower the count a second time for the same load.
    PendingLoad(const PendingLoad &) = delete;
    PendingLoad &operator=(const PendingLoad &) = delete;

    // May be called early and is called again by the destructor: the first call clears count_, so
    // the second does nothing. If the owner has gone, the count went with it and is left
    // untouched.
    void done()
    {
        if (owner_ && count_)
            --*count_;
        count_ = nullptr;
    }

private:
    QPointer<QObject> owner_;
    int *count_;
};

// ---- opening ------------------------------------------------------------------------------------

OrderDetailPage::OrderDetailPage(Order order, OrderUpdated onOrderUpdated, QWidget *parent)
    : QWidget(parent)
    , controller_(std::make_shared<OrderDetailController>(std::move(order), std::move(onOrderUpdated)))
{
    setObjectName(QStringLiteral("orderDetailPage"));
    contentHost_ = new QWidget;
    auto *hostLayout = new QVBoxLayout(contentHost_);
    hostLayout->setSpacing(kSectionGap);
    auto *scroll = new InsetPaddedScrollArea(contentHost_, QMargins(16, 12, 16, 32), QStringLiteral("orderDetailScroll"));
    scroll_ = scroll;
    blocker_ = new AppInputBlocker(scroll, QStringLiteral("orderDetailInputBlocker"));
    scroll->setBlocker(blocker_);

    auto *header = new AppNestedPageHeader(QString(), std::nullopt);
    header->setObjectName(QStringLiteral("orderDetailHeader"));
    title_ = header->titleLabel();
    // updateTitle() writes through title_, so title_ is taken from the header before this callback
    // is registered and before the first rebuild().
    VyrelThemeScope::followLanguage(title_, [this] { updateTitle(); });
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(new AppPageScaffold(scroll_, header));

    AppSettings &settings = AppSettings::instance();
    // Each of these four signals can change the texts, the colors or the set of permitted actions,
    // so each redraws the whole page instead of patching single cards.
    connect(&settings, &AppSettings::localeChanged, this, &OrderDetailPage::rebuild);
    connect(&settings, &AppSettings::isDarkChanged, this, &OrderDetailPage::rebuild);
    connect(&auth::AuthController::instance(), &auth::AuthController::currentUserChanged, this, &OrderDetailPage::rebuild);
    connect(controller_.get(), &OrderDetailController::changed, this, &OrderDetailPage::rebuild);

    // Draws the order as handed in, before the loads below are started. rebuild() uses
    // contentHost_, scroll_, blocker_ and title_, so all four must exist by now.
    rebuild();

    // Started together; each result is applied only while the page is still shown.
    start(refreshProfile());
    start(loadLinkedOffer());
    start(loadRevisions());
    start(loadFinancialRecord());
    start(loadActors());
    watchStoredOrder();
    // The follows cover the same revisions and record as the loads above. revisionsFollowed_ and
    // recordFollowed_ settle which one counts when both answer.
    followRevisionsAndRecord();
}

OrderDetailPage::~OrderDetailPage()
{
    // Makes isOpen() false and rebuild() a no-op, so a signal that arrives during the teardown
    // cannot build a new column.
    closed_ = true;
    orderWatch_.cancel();
    // The follower is a child of the page, but Qt would delete it only in the base destructor,
    // after controller_ and the other members are gone. Deleting it here ends its connections
    // while those members still exist.
    delete follower_;
    // The widgets go first: nothing of theirs may reach the controller while it goes.
    disconnect(controller_.get(), nullptr, this, nullptr);
}

// Nobody awaits the task, so it must deal with the page closing by itself.
void OrderDetailPage::start(QCoro::Task<void> task)
{
    DetachedTask::start(std::move(task));
}

// The factory keeps its own copies of the order and the callback, because the page is built only
// when the route calls it, not when this method returns.
ui::AppRoute *OrderDetailPage::route(Order order, OrderUpdated onOrderUpdated)
{
    return new AppPageRoute([order, onOrderUpdated]() -> QWidget * { return new OrderDetailPage(order, onOrderUpdated); });
}

// Ends when the pushed route has closed, not when it appears. Without a context or a navigator it
// returns at once and shows nothing.
QCoro::Task<void> OrderDetailPage::open(QWidget *context, Order order, OrderUpdated onOrderUpdated)
{
    AppNavigator *navigator = context ? AppNavigator::of(context) : nullptr;
    if (!navigator)
        co_return;
    QFuture<QVariant> closed = navigator->push(route(std::move(order), std::move(onOrderUpdated)));
    co_await closed;
}

// Reads the order for the current user first and opens the page only if it was found. True comes
// back after the page has been closed again; false means that the page was not opened here.
QCoro::Task<bool> OrderDetailPage::openById(QWidget *context, QString orderId, OrderUpdated onOrderUpdated)
{
    const QPointer<QWidget> guard(context);
    QCoro::Task<std::optional<Order>> reading = OrderDetailPageLoader::loadVisibleOrder(std::move(orderId));
    const std::optional<Order> order = co_await std::move(reading);
    // The context may have been destroyed during the read. Then there is nothing to show a message
    // or a page on; a null context ends here too.
    if (!guard)
        co_return false;
    if (!order) {
        qDebug() << "Order detail refused: order missing or not visible to the current user";
        AppSnackBar::show(guard.data(), LabelTranslation::translate(QStringLiteral("order_detail_not_available")),
                          AppSnackBarType::alert);
        co_return false;
    }
    QCoro::Task<void> showing = open(guard.data(), *order, std::move(onOrderUpdated));
    co_await std::move(showing);
    co_return true;
}

// ---- state --------------------------------------------------------------------------------------

const Order &OrderDetailPage::order() const
{
    return controller_->order();
}

// Once closed_ is set the answer is false for good. Before that, a page inside a route is open
// while the route is active, and a page without a route counts as open.
bool OrderDetailPage::isOpen() const
{
    if (closed_)
        return false;
    const AppRoute *route = AppRoute::of(this);
    return !route || route->isActive();
}

// Joins two states of the controller with four flags of the page. rebuild() turns the result into
// the input blocker and the hold on back navigation, so a flag that is not cleared again keeps the
// page locked.
bool OrderDetailPage::isBusy() const
{
    return controller_->isProductionBusy() || controller_->isApproving() || isDeleting_ || isOpeningWorkOrder_
        || isOpeningAccounting_ || isStartingRevision_;
}

// The flag has to be one of the page's own members that rebuild() reads. Setting the value it
// already has redraws nothing.
void OrderDetailPage::setFlag(bool &flag, bool value)
{
    if (flag == value)
        return;
    flag = value;
    rebuild();
}

// If no route could be popped, the widget stays where it is, and closed_ makes isOpen() false and
// stops further rebuilds.
void OrderDetailPage::closePage()
{
    if (!AppNavigator::popRouteOf(this))
        closed_ = true;
}

// Resolves against whatever has arrived so far, so the answer can change when the offer, the
// record or the revisions come in. It is not yet limited to the screens the app offers; both
// callers pass it through restrict().
OrderDetailCapabilities OrderDetailPage::capabilities() const
{
    return OrderDetailCapabilities::resolve(financialRecord_, controller_->linkedOffer(), order(), pendingRevision_,
                                            pageViewer());
}

// Computed afresh from the same inputs rebuild() uses for the buttons, so it agrees with them as
// long as nothing has changed since the last rebuild.
OrderDetailActionLayout OrderDetailPage::actionLayout() const
{
    return OrderDetailActionLayout::resolve(OrderDetailScreens::current().restrict(capabilities()),
                                            controller_->linkedOffer().has_value());
}

OrderDetailDisplayData OrderDetailPage::displayData() const
{
    const Order &current = order();
    std::optional<QString> createdBy;
    // Stays empty until the user list has arrived. The names below are different: they are
    // resolved against users_ even while that list is still empty.
    if (actorsLoaded_)
        createdBy = resolveOrderCreatedByName(current, users_);
    std::optional<QString> approvedBy;
    if (current.approvedByUserId)
        approvedBy = resolveOrderActorDisplayName(current.approvedByUserId, users_);
    std::optional<QString> assignedBy;
    if (current.plannedAssemblyDateAssignedByUserId)
        assignedBy = resolveOrderActorDisplayName(current.plannedAssemblyDateAssignedByUserId, users_);
    std::optional<QString> heldBy;
    // Decided by the hold itself, not by the user id, so an id left over from an ended hold would
    // not bring up a name.
    if (current.isOnHold)
        heldBy = resolveOrderActorDisplayName(current.holdSetByUserId, users_);
    std::optional<QString> cancelledBy;
    // Here too the status decides: after a reactivation, a remaining cancelledByUserId gives no
    // name.
    if (current.status == OrderStatus::cancelled)
        cancelledBy = resolveOrderActorDisplayName(current.cancelledByUserId, users_);
    return OrderDetailDisplay::fromOrder(current, languageCode(), approvedBy, assignedBy, cancelledBy, createdBy, heldBy);
}

// ---- loads --------------------------------------------------------------------------------------

QCoro::Task<void> OrderDetailPage::refreshProfile()
{
    // The refreshed user reaches the page through the sign-in's user-changed signal.
    // Lives in this frame until the refresh it runs has ended.
    const auto sync = std::make_shared<auth::AuthPermissionSync>(auth::AuthController::instance());
    QCoro::Task<void> refreshing = sync->refreshCurrentUserProfile();
    co_await std::move(refreshing);
}

QCoro::Task<void> OrderDetailPage::loadLinkedOffer()
{
    PendingLoad pending(this, pendingLoads_);
    // The loading runs on the controller, so this frame holds its own share in case the page drops
    // controller_ in the middle.
    const std::shared_ptr<OrderDetailController> keep = controller_;
    QCoro::Task<void> loading = keep->loadLinkedOffer();
    // The lines after this use the page without a check. They rely on whileAlive not resuming this
    // coroutine once the page has gone.
    co_await whileAlive(this, std::move(loading));
    // Lowered before rebuild(), so that whoever listens to rebuilt() already finds this load
    // finished. The destructor of pending would do it only when the coroutine ends.
    pending.done();
    rebuild();
}

QCoro::Task<void> OrderDetailPage::loadRevisions()
{
    PendingLoad pending(this, pendingLoads_);
    // The access sync is awaited before the read starts, so the read runs with whatever access the
    // sync has set up. If the sync throws, the revisions are not read at all.
    QCoro::Task<void> syncing = OrderDetailPageLoader::syncSharedOfferChainAccess(order());
    co_await whileAlive(this, std::move(syncing));
    QCoro::Task<OrderDetailRevisionsLoadResult> reading = OrderDetailPageLoader::loadRevisions(order().id);
    OrderDetailRevisionsLoadResult result = co_await whileAlive(this, std::move(reading));
    pending.done();
    if (!isOpen())
        co_return;
    // A one-off read can be older than what the follow has delivered, so its result is dropped.
    // The reloads after a revision was opened or requested then matter only for their access sync,
    // and the list itself comes from the follow.
    if (revisionsFollowed_)
        co_return;
    applyRevisions(std::move(result.revisions));
}

// Runs at opening and again after an approval.
QCoro::Task<void> OrderDetailPage::loadFinancialRecord()
{
    PendingLoad pending(this, pendingLoads_);
    QCoro::Task<std::optional<FinancialRecord>> reading = OrderDetailPageLoader::loadFinancialRecord(order());
    std::optional<FinancialRecord> record = co_await whileAlive(this, std::move(reading));
    pending.done();
    // The record obeys the same rule as the revisions: once the follow has delivered, this result
    // is ignored. Otherwise an empty result is applied as well and clears a record shown before.
    if (!isOpen() || recordFollowed_)
        co_return;
    applyRecord(std::move(record));
}

QCoro::Task<void> OrderDetailPage::loadActors()
{
    PendingLoad pending(this, pendingLoads_);
    QCoro::Task<std::optional<OrderDetailActorsLoadResult>> reading = OrderDetailPageLoader::loadActors();
    std::optional<OrderDetailActorsLoadResult> result = co_await whileAlive(this, std::move(reading));
    pending.done();
    // Without a result actorsLoaded_ stays false, so the creator's name stays empty instead of
    // being resolved against no users.
    if (!result || !isOpen())
        co_return;
    actorsLoaded_ = true;
    users_ = std::move(result->users);
    rebuild();
}

// Another computer may approve, hold, cancel or move a stage of this order while it is shown:
// the page follows the stored order and redraws on every change.
void OrderDetailPage::watchStoredOrder()
{
    // The callback is a plain function and not a Qt connection, so nothing drops it when the page
    // is destroyed; it has to test the page itself.
    const QPointer<OrderDetailPage> self(this);
    orderWatch_ = AppRepositoryRegistry::orderRepository().watchOrders(pageViewer(), [self](const QList<Order> &orders) {
        if (self && self->isOpen())
            self->onStoredOrders(orders);
    });
}

// The watch delivers a list of orders, and the one shown is found by its id. If it is not in the
// list, the page stays as it is.
void OrderDetailPage::onStoredOrders(const QList<Order> &orders)
{
    for (const Order &stored : orders) {
        if (stored.id != order().id)
            continue;
        // Its own saves come back here too; a copy that says the same redraws nothing.
        if (stored == order() || stored == OrderDetailController::asStored(order()))
            return;
        // No redraw is asked for here; it comes through the controller's changed signal.
        controller_->publish(stored);
        return;
    }
}

// A revision requested, offered, approved or cancelled on another computer shows at once (its
// card, and the request button gives way to the pending one's), and the record of a newly
// approved revision replaces the old one.
void OrderDetailPage::followRevisionsAndRecord()
{
    follower_ = new OrderFollower(order(), OrderFollower::Part::revisions | OrderFollower::Part::record, this);
    connect(follower_, &OrderFollower::revisionsChanged, this, [this](const QList<OrderRevision> &revisions) {
        if (!isOpen())
            return;
        // Set before the list is compared, because applyRevisions() returns early for an unchanged
        // list and even then the follow has taken over from the one-off reads.
        revisionsFollowed_ = true;
        applyRevisions(revisions);
    });
    connect(follower_, &OrderFollower::recordChanged, this, [this](const std::optional<FinancialRecord> &record) {
        if (!isOpen())
            return;
        recordFollowed_ = true;
        applyRecord(record);
    });
    // The follower is the context object here, so this connection ends when the destructor deletes
    // it and the lambda cannot reach a dead follower_. It passes on each changed order, so that
    // the follower works with the current one.
    connect(controller_.get(), &OrderDetailController::changed, follower_, [this] { follower_->setOrder(order()); });
    // Started last, so that the first delivery finds both handlers connected.
    follower_->start();
}

// The pending revision is derived from the list and never set separately, so the history and the
// action buttons cannot disagree. Both are compared before anything is moved: the same list
// delivered twice causes one rebuild, not two.
void OrderDetailPage::applyRevisions(QList<OrderRevision> revisions)
{
    OrderDetailRevisionsLoadResult result = OrderDetailPageLoader::revisionsResult(std::move(revisions));
    if (result.revisions == revisions_ && result.pendingRevision == pendingRevision_)
        return;
    revisions_ = std::move(result.revisions);
    pendingRevision_ = std::move(result.pendingRevision);
    rebuild();
}

// Two empty records count as equal, so an answer of no record redraws nothing when none was shown.
void OrderDetailPage::applyRecord(std::optional<FinancialRecord> record)
{
    if (record == financialRecord_)
        return;
    financialRecord_ = std::move(record);
    rebuild();
}

// Awaits the task and turns only a stale-state error into a warning; any other exception goes on
// to the awaiter. The caller cannot tell a stale end from a normal one, so a result has to travel
// separately, as in approveOrder().
QCoro::Task<void> OrderDetailPage::guarded(QCoro::Task<void> task)
{
    const QPointer<OrderDetailPage> self(this);
    bool stale = false;
    try {
        co_await std::move(task);
    } catch (const OrderStaleStateError &) {
        // The controller already shows the order as stored now.
        stale = true;
    }
    // The message needs a living page as its context, and the page may have gone while the task
    // ran.
    if (stale && self) {
        qDebug() << "Order changed elsewhere; showing it as stored";
        AppSnackBar::show(self.data(), LabelTranslation::translate(QString::fromLatin1(OrderStaleStateError::kTranslationKey)),
                          AppSnackBarType::warning);
    }
}

// ---- actions ------------------------------------------------------------------------------------

QCoro::Task<void> OrderDetailPage::approveOrder()
{
    const std::shared_ptr<OrderDetailController> keep = controller_;
    bool approved = false;
    // guarded() takes a task without a result, so the answer comes back through a pointer into
    // this frame. If the order was stale, the assignment is never reached and approved stays
    // false.
    const auto approve = [](QWidget *context, OrderDetailController &controller, bool *result) -> QCoro::Task<void> {
        QCoro::Task<bool> approving = OrderDetailApprovalHandler::approve(context, controller);
        *result = co_await std::move(approving);
    };
    QCoro::Task<void> running = guarded(approve(this, *controller_, &approved));
    co_await whileAlive(this, std::move(running));
    // The approval has just written the record.
    if (approved && isOpen()) {
        QCoro::Task<void> reloading = loadFinancialRecord();
        co_await std::move(reloading);
    }
}

QCoro::Task<void> OrderDetailPage::deleteOrder()
{
    if (isDeleting_)
        co_return;
    // Locks the page before the confirmation is shown, so no other action can be started from it
    // while the deletion is undecided.
    setFlag(isDeleting_, true);
    const std::shared_ptr<OrderDetailController> keep = controller_;
    const QPointer<OrderDetailPage> self(this);
    bool deleted = false;
    // A failure is kept instead of leaving at once, so that the flag is cleared first; otherwise
    // the page would stay blocked after an error.
    std::exception_ptr failure;
    try {
        QCoro::Task<bool> deleting = OrderDetailNavigationHandler::confirmAndDelete(this, *controller_);
        deleted = co_await std::move(deleting);
    } catch (...) {
        failure = std::current_exception();
    }
    // With the page gone there is no flag left to clear. The coroutine ends here, and a kept
    // failure is not rethrown either.
    if (!self)
        co_return;
    self->setFlag(self->isDeleting_, false);
    if (failure)
        std::rethrow_exception(failure);
    // The flag is already down at this point, so the deletion itself no longer holds back
    // navigation when closePage() pops the route.
    if (deleted && self->isOpen()) {
        DetachedTask::start(AppHaptics::success());
        self->closePage();
    }
}

// A handler's operation keeps its controller alive (the page can close under it) and runs with
// the page's busy guard.
QCoro::Task<void> OrderDetailPage::runHandler(std::function<QCoro::Task<void>(OrderDetailController &)> handler)
{
    const std::shared_ptr<OrderDetailController> keep = controller_;
    // Calling the handler creates its task, which works on a reference to the controller. keep is
    // what makes the controller outlast that task.
    QCoro::Task<void> running = guarded(handler(*keep));
    co_await std::move(running);
}

// Not a coroutine itself, it only hands on the task. QCoro tasks run up to their first suspension
// when called, so the lambda uses this while the page still exists. The six wrappers that follow
// work the same way.
QCoro::Task<void> OrderDetailPage::rejectOrder()
{
    return runHandler([this](OrderDetailController &controller) { return OrderDetailApprovalHandler::reject(this, controller); });
}

QCoro::Task<void> OrderDetailPage::setOnHold()
{
    return runHandler([this](OrderDetailController &controller) { return OrderDetailHoldHandler::setOnHold(this, controller); });
}

QCoro::Task<void> OrderDetailPage::clearOnHold()
{
    return runHandler([this](OrderDetailController &controller) { return OrderDetailHoldHandler::clearOnHold(this, controller); });
}

QCoro::Task<void> OrderDetailPage::cancelOrder()
{
    return runHandler([this](OrderDetailController &controller) { return OrderDetailCancelHandler::cancel(this, controller); });
}

QCoro::Task<void> OrderDetailPage::reactivateOrder()
{
    return runHandler([this](OrderDetailController &controller) { return OrderDetailCancelHandler::reactivate(this, controller); });
}

QCoro::Task<void> OrderDetailPage::completeNextStage()
{
    return runHandler([this](OrderDetailController &controller) { return OrderDetailProductionHandler::completeNextStage(this, controller); });
}

QCoro::Task<void> OrderDetailPage::revertLastStage()
{
    return runHandler([this](OrderDetailController &controller) { return OrderDetailProductionHandler::revertLastStage(this, controller); });
}

void OrderDetailPage::applyAccessList(const QStringList &userIds)
{
    if (!isOpen())
        return;
    // Starts from the order as it is now, not as it was when the sheet opened, so a change that
    // came in meanwhile survives and only the access list is replaced.
    Order updated = order();
    updated.visibleToUserIds = userIds;
    // The sheet has stored the list already.
    controller_->publish(updated);
}

QCoro::Task<void> OrderDetailPage::openRecordAccess()
{
    // The screen is supplied from outside and may be missing; then the action does nothing.
    const auto open = OrderDetailScreens::current().openRecordAccess;
    if (!open)
        co_return;
    const QPointer<OrderDetailPage> self(this);
    // The sheet can report its list after the page has gone, so the callback goes through a
    // QPointer.
    QCoro::Task<void> showing = open(this, order(), [self](const QStringList &userIds) {
        if (self)
            self->applyAccessList(userIds);
    });
    co_await std::move(showing);
}

QCoro::Task<void> OrderDetailPage::openAccountingDetail()
{
    // The flag does two jobs: it turns away a second start, and through setFlag() it draws the
    // page as busy.
    if (isOpeningAccounting_)
        co_return;
    setFlag(isOpeningAccounting_, true);
    const QPointer<OrderDetailPage> self(this);
    std::exception_ptr failure;
    try {
        QCoro::Task<void> opening = OrderDetailNavigationHandler::openAccountingDetail(this, financialRecord_, order());
        co_await std::move(opening);
    } catch (...) {
        failure = std::current_exception();
    }
    // The flag is cleared before the failure goes on, so the page is usable again. Unlike in
    // deleteOrder(), the failure is rethrown even if the page has gone.
    if (self)
        self->setFlag(self->isOpeningAccounting_, false);
    if (failure)
        std::rethrow_exception(failure);
}

// Same course as openAccountingDetail(), but with its own flag, so the action buttons can show
// which of the two is being opened.
QCoro::Task<void> OrderDetailPage::openWorkOrderDetail()
{
    if (isOpeningWorkOrder_)
        co_return;
    setFlag(isOpeningWorkOrder_, true);
    const QPointer<OrderDetailPage> self(this);
    std::exception_ptr failure;
    try {
        QCoro::Task<void> opening = OrderDetailNavigationHandler::openWorkOrderDetail(this, order());
        co_await std::move(opening);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        self->setFlag(self->isOpeningWorkOrder_, false);
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> OrderDetailPage::startRevision()
{
    const auto launch = OrderDetailScreens::current().launchRevisionRequest;
    // Does nothing when the app supplies no request screen or when a revision is already being
    // opened.
    if (isStartingRevision_ || !launch)
        co_return;
    setFlag(isStartingRevision_, true);
    const QPointer<OrderDetailPage> self(this);
    std::exception_ptr failure;
    try {
        QCoro::Task<void> launching = launch(this, order());
        co_await std::move(launching);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        self->setFlag(self->isStartingRevision_, false);
    if (failure)
        std::rethrow_exception(failure);
    // Reached only without a failure. The reload is detached, so this action ends without waiting
    // for it.
    if (self && self->isOpen())
        DetachedTask::start(self->loadRevisions());
}

QCoro::Task<void> OrderDetailPage::openPendingRevision()
{
    // Shares isStartingRevision_ with startRevision(), so requesting a revision and opening the
    // pending one cannot overlap.
    if (!pendingRevision_ || !isOpen() || isStartingRevision_)
        co_return;
    setFlag(isStartingRevision_, true);
    const std::shared_ptr<OrderDetailController> keep = controller_;
    const QPointer<OrderDetailPage> self(this);
    // Lets the opened screen hand back a changed order. Publishing it redraws this page, which may
    // already be gone when the call comes.
    const auto adopt = [self](const Order &changed) {
        if (self)
            self->controller_->publish(changed);
    };
    std::exception_ptr failure;
    try {
        QCoro::Task<void> opening = OrderDetailRevisionHandler::openPendingRevision(this, *controller_, *pendingRevision_, adopt);
        co_await std::move(opening);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        self->setFlag(self->isStartingRevision_, false);
    if (failure)
        std::rethrow_exception(failure);
    if (self && self->isOpen())
        DetachedTask::start(self->loadRevisions());
}

// Takes the revision by value: a rebuild while the screen is open deletes the row that was
// pressed, and the copy in this frame stays valid.
QCoro::Task<void> OrderDetailPage::openRevisionFromHistory(OrderRevision revision)
{
    // A copy as well, so an offer loaded later does not alter the one this operation works with.
    // Without an offer nothing is opened.
    const std::optional<offers::Offer> linked = controller_->linkedOffer();
    if (!linked)
        co_return;
    const QPointer<OrderDetailPage> self(this);
    const auto adopt = [self](const Order &changed) {
        if (self)
            self->controller_->publish(changed);
    };
    QCoro::Task<void> opening = OrderDetailRevisionHandler::openRevisionFromHistory(this, order(), std::move(revision), *linked, adopt);
    co_await std::move(opening);
    if (self && self->isOpen())
        DetachedTask::start(self->loadRevisions());
}

QCoro::Task<void> OrderDetailPage::openLinkedOffer()
{
    const std::optional<offers::Offer> linked = controller_->linkedOffer();
    if (!linked)
        co_return;
    QCoro::Task<void> opening = OrderDetailNavigationHandler::openLinkedOffer(this, *linked);
    co_await std::move(opening);
}

// ---- build --------------------------------------------------------------------------------------

void OrderDetailPage::updateTitle()
{
    // The number shown is that of the source offer. A translation such as "Order {number}" with
    // the number 17 becomes "Order 17".
    title_->setText(LabelTranslation::translate(QStringLiteral("order_detail_title"))
                        .replace(QStringLiteral("{number}"), order().sourceOfferNumber));
}

QWidget *OrderDetailPage::buildLogistics(const OrderDetailCapabilities &caps, const OrderDetailDisplayData &display)
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    const Order &current = order();
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(4);
    QLabel *caption = makeVyrelLabel(LabelTranslation::translate(QStringLiteral("order_assembly_date_label")),
                                     theme.typography.step(4).withSize(12).withWeight(400));
    VyrelThemeScope::colorLabel(caption, &VyrelColorScheme::mutedForeground);
    column->addWidget(caption);
    // Whether a date is shown depends on the days the order occupies. With no day keys the value
    // reads as not set instead of showing an empty range.
    const bool occupiesDays = !OrderAssemblyOccupancy::dateKeys(current).isEmpty();
    QLabel *value = makeVyrelLabel(occupiesDays ? OrderAssemblyOccupancy::rangeLabel(current, languageCode())
                                                : LabelTranslation::translate(QStringLiteral("order_date_not_set")),
                                   theme.typography.step(4).withSize(15).withWeight(600));
    value->setObjectName(QStringLiteral("orderAssemblyDateValue"));
    value->setWordWrap(true);
    VyrelThemeScope::colorLabel(value, &VyrelColorScheme::foreground);
    column->addWidget(value);
    for (const OrderDetailInfoRow &row : display.assemblyRows) {
        QLabel *line = makeVyrelLabel(row.label + QStringLiteral(": ") + row.value,
                                      theme.typography.step(4).withSize(12).withWeight(400));
        line->setObjectName(QStringLiteral("orderAssemblyRow"));
        VyrelThemeScope::colorLabel(line, &VyrelColorScheme::mutedForeground);
        column->addWidget(line);
    }
    // Cleared first because the old widget is deleted along with the previous column; if neither
    // action is permitted, the pointer must not keep pointing at it.
    dateActions_ = nullptr;
    if (caps.canSetAssemblyDate || caps.canClearAssemblyDate) {
        OrderDateFieldActions::Options options;
        options.hasDate = current.plannedAssemblyDate.has_value();
        options.canEdit = caps.canSetAssemblyDate;
        options.canClear = caps.canClearAssemblyDate;
        // Has no value while no assembly date is planned, and the picker then falls back to today.
        const std::optional<QString> key = AssemblyPlanDateCodec::dateKeyFromAssemblyDate(current.plannedAssemblyDate);
        // Without a day the picker opens on today as the plan counts days, in Istanbul.
        options.initialDate = AssemblyPlanDateCodec::calendarDateFromDateKey(
            key ? *key : AssemblyPlanDateCodec::dateKeyFromUtc(cloud::Timestamp::now()));
        const QPointer<OrderDetailPage> self(this);
        // This lambda is no coroutine, it only returns a task. The inner coroutine captures
        // nothing and gets the controller and the day as parameters, which are copied into its
        // frame. Captures would live in the lambda object, and that can be deleted with the old
        // column while the task is still suspended.
        options.onPicked = [self](QDate date) -> QCoro::Task<void> {
            // The caller expects a task in every case, so a closed page gets one that has nothing
            // to do.
            if (!self || !self->isOpen())
                return []() -> QCoro::Task<void> { co_return; }();
            // The picked day is turned into its date key and then into the stored timestamp, so
            // what is saved depends only on the calendar day.
            const cloud::Timestamp day =
                AssemblyPlanDateCodec::storageUtcFromDateKey(AssemblyPlanDateCodec::dateKeyFromCalendarDate(date));
            return self->guarded([](std::shared_ptr<OrderDetailController> controller, cloud::Timestamp at) -> QCoro::Task<void> {
                QCoro::Task<std::optional<Order>> setting = OrderDetailLifecycleOps::setPlannedAssemblyDate(*controller, at);
                co_await std::move(setting);
            }(self->controller_, day));
        };
        options.onCleared = [self]() -> QCoro::Task<void> {
            if (!self || !self->isOpen())
                return []() -> QCoro::Task<void> { co_return; }();
            // As for picking a date, the controller is passed as a parameter so that it stays
            // alive until the clearing has ended.
            return self->guarded([](std::shared_ptr<OrderDetailController> controller) -> QCoro::Task<void> {
                QCoro::Task<std::optional<Order>> clearing = OrderDetailLifecycleOps::clearPlannedAssemblyDate(*controller);
                co_await std::move(clearing);
            }(self->controller_));
        };
        dateActions_ = new OrderDateFieldActions(std::move(options));
        column->addSpacing(8);
        column->addWidget(dateActions_);
    }
    return OrderDetailSectionCard::titled(QStringLiteral("order_logistics_title"), body, QStringLiteral("orderLogisticsSection"));
}

QWidget *OrderDetailPage::buildTimeline(const OrderDetailCapabilities &caps)
{
    const Order &current = order();
    // An order without production stages gets no card; rebuild() skips the null. timeline_ is
    // cleared so that it does not point into the old column.
    if (OrderProductionStageResolver::pipeline(current).isEmpty()) {
        timeline_ = nullptr;
        return nullptr;
    }
    OrderProductionStageTimeline::Options options;
    options.order = current;
    const QString language = languageCode();
    // One line for each completed stage, in the order of the active run: two completed stages give
    // two lines.
    for (const OrderProductionStageEntry &entry : OrderProductionStageResolver::activeRun(current).completedStages)
        options.metadata << OrderProductionStageDisplay::metadataLine(entry, language);
    // The right to revert comes straight from the stage policy, while the label of the next stage
    // comes from the capabilities already limited by the caller.
    options.canRevert = OrderProductionStagePolicy::canRevertLastStage(current, pageViewer());
    options.nextStageLabel = caps.nextStageLabel;
    options.busy = controller_->isProductionBusy();
    const QPointer<OrderDetailPage> self(this);
    // The timeline can outlive a click that closes the page, so both callbacks check the page
    // before starting anything.
    options.onRevert = [self] {
        if (self)
            self->start(self->revertLastStage());
    };
    options.onComplete = [self] {
        if (self)
            self->start(self->completeNextStage());
    };
    timeline_ = new OrderProductionStageTimeline(std::move(options));
    return OrderDetailSectionCard::titled(QStringLiteral("order_detail_section_production_stages"), timeline_,
                                          QStringLiteral("orderProductionStagesSection"));
}

QWidget *OrderDetailPage::buildRevisionHistory()
{
    if (revisions_.isEmpty())
        return nullptr;
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Rows can be pressed only when the offer has loaded and the app supplies a detail screen.
    // Rows drawn earlier are disabled; the rebuild after loadLinkedOffer() replaces them.
    const bool tappable = controller_->linkedOffer().has_value() && OrderDetailScreens::current().openRevisionDetail;
    const QPointer<OrderDetailPage> self(this);
    for (qsizetype i = 0; i < revisions_.size(); ++i) {
        // Dividers stand between rows only: three revisions get two.
        if (i > 0)
            column->addWidget(new AppListDivider);
        // Copied into the click handler, because revisions_ may be replaced while the old row
        // still exists.
        const OrderRevision revision = revisions_.at(i);
        std::function<void()> onTap;
        if (tappable) {
            onTap = [self, revision] {
                if (self)
                    self->start(self->openRevisionFromHistory(revision));
            };
        }
        column->addWidget(new OrderRevisionHistoryRow(revision, onTap));
    }
    return OrderDetailSectionCard::titled(QStringLiteral("order_revision_history_title"), body,
                                          QStringLiteral("orderRevisionHistorySection"));
}

void OrderDetailPage::rebuild()
{
    if (closed_)
        return;
    // The page keeps its place across the rebuild (a stage completed, a change from elsewhere).
    // Held before anything changes the content's height (the busy blocker, the old column).
    AppScrollPosition::of(static_cast<QScrollArea *>(scroll_)->verticalScrollBar()).hold();
    updateTitle();
    const OrderDetailDisplayData display = displayData();
    const OrderDetailCapabilities caps = OrderDetailScreens::current().restrict(capabilities());
    const bool busy = isBusy();
    // The route reads this property to refuse going back while an operation runs. It is written on
    // every rebuild, so it is released as soon as the page is no longer busy.
    setProperty(AppPageRoute::kHoldsBackNavigationProperty, busy);
    blocker_->setVisible(busy);
    if (busy)
        blocker_->raise();

    // The old column may be the sender of the click that got here: it goes after this event.
    if (column_) {
        // Hidden at once because the deletion waits for the event loop, and until then the old
        // cards would show together with the new ones.
        column_->hide();
        // The host layout holds the width limiter that wraps the column, not the column itself.
        // Removing and deleting that parent takes the column and its cards along.
        contentHost_->layout()->removeWidget(column_->parentWidget());
        column_->parentWidget()->deleteLater();
    }
    auto *column = new OrderDetailColumn;
    column->setObjectName(QStringLiteral("orderDetailColumn"));
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSectionGap);
    // The list still points at cards of the old column, so it is emptied before the new ones are
    // added.
    sections_.clear();
    // Builders return null for a section that does not apply, and such a section leaves neither a
    // card nor a gap.
    const auto add = [&](QWidget *section) {
        if (!section)
            return;
        sections_ << section;
        layout->addWidget(section);
    };
    // The key serves both as the title's translation key and as part of the object name. A section
    // without rows is left out.
    const auto card = [&](const char *key, const QList<OrderDetailInfoRow> &rows) {
        if (rows.isEmpty())
            return;
        auto *section = new OrderDetailSectionCard(QString::fromLatin1(key), rows);
        section->setObjectName(QStringLiteral("orderSection_") + QString::fromLatin1(key));
        add(section);
    };
    // The order of these calls is the order of the cards on the page.
    card("order_detail_section_summary", display.summaryRows);
    card("order_detail_section_cancellation", display.cancellationRows);
    card("offer_detail_section_customer", display.customerRows);
    card("offer_detail_section_tank", display.tankRows);
    card("order_detail_section_approval", display.approvalRows);
    card("order_detail_section_hold", display.holdRows);
    if (caps.showAssemblySection)
        add(buildLogistics(caps, display));
    else
        dateActions_ = nullptr;
    add(buildTimeline(caps));
    history_ = buildRevisionHistory();
    add(history_);

    OrderDetailActionButtons::State state;
    state.order = order();
    // caps has already been restricted to the screens the app offers, so no button is laid out for
    // a missing one.
    state.layout = OrderDetailActionLayout::resolve(caps, controller_->linkedOffer().has_value());
    state.pendingRevision = pendingRevision_;
    state.isApproving = controller_->isApproving();
    state.isDeleting = isDeleting_;
    state.isOpeningWorkOrder = isOpeningWorkOrder_;
    state.isOpeningAccounting = isOpeningAccounting_;
    state.isStartingRevision = isStartingRevision_;
    const QPointer<OrderDetailPage> self(this);
    // Turns a member function into a click handler that checks the page and starts the action
    // detached. A handler still held by an old button therefore does nothing once the page has
    // gone.
    const auto run = [self](QCoro::Task<void> (OrderDetailPage::*action)()) {
        return [self, action] {
            if (self)
                self->start((self.data()->*action)());
        };
    };
    // Handlers are registered whatever the viewer may do; which actions are offered is decided by
    // the layout in state.
    QHash<OrderDetailActionId, std::function<void()>> actions{
        {OrderDetailActionId::viewLinkedOffer, run(&OrderDetailPage::openLinkedOffer)},
        {OrderDetailActionId::workOrder, run(&OrderDetailPage::openWorkOrderDetail)},
        {OrderDetailActionId::accounting, run(&OrderDetailPage::openAccountingDetail)},
        {OrderDetailActionId::approve, run(&OrderDetailPage::approveOrder)},
        {OrderDetailActionId::openPendingRevision, run(&OrderDetailPage::openPendingRevision)},
        {OrderDetailActionId::reactivate, run(&OrderDetailPage::reactivateOrder)},
        {OrderDetailActionId::clearHold, run(&OrderDetailPage::clearOnHold)},
        {OrderDetailActionId::requestRevision, run(&OrderDetailPage::startRevision)},
        {OrderDetailActionId::recordAccess, run(&OrderDetailPage::openRecordAccess)},
        {OrderDetailActionId::reject, run(&OrderDetailPage::rejectOrder)},
        {OrderDetailActionId::setHold, run(&OrderDetailPage::setOnHold)},
        {OrderDetailActionId::cancel, run(&OrderDetailPage::cancelOrder)},
        {OrderDetailActionId::deleteOrder, run(&OrderDetailPage::deleteOrder)},
    };
    // Stays null when no action is permitted, and then no button area is added.
    actionButtons_ = nullptr;
    if (!state.layout.isEmpty()) {
        actionButtons_ = new OrderDetailActionButtons(std::move(state), std::move(actions));
        layout->addWidget(actionButtons_);
    }
    // Takes up spare height, so a short page keeps its cards at the top instead of spreading them.
    layout->addStretch(1);

    column_ = column;
    // Only the wrapper goes into the host layout. The next rebuild() finds it again through
    // column_'s parent, so the column must stay its direct child.
    contentHost_->layout()->addWidget(new FormCardWidthLimiter(column, kContentMaxWidth));
    // Sent last, when the pointers to the column, the sections and the buttons all belong to the
    // new build. A closed page returns earlier and does not send it.
    Q_EMIT rebuilt();
}

} // namespace features::orders
