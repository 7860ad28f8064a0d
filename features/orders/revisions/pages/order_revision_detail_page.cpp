/*
 * Shows one order revision next to the offers it is compared with, and lets the user act on it.
 * The page starts as a skeleton while load() fetches the revision's offer and then the baseline
 * offer, whose lookup needs the first. Code that changes the page's state calls rebuild(), which
 * replaces the whole body instead of updating widgets. Approving, rejecting, cancelling, repricing
 * and creating an offer run one at a time through runWithBlocking(). The page can close or be
 * deleted during a wait, so resumed steps check for that before they touch its members. It closes
 * with an order, a revision or nothing.
 */
#include "features/features_namespace.h"
#include "features/orders/revisions/pages/order_revision_detail_page.h"

#include "common/dashboard/dashboard_list_card.h"
#include "common/inputs/form_card_width_limiter.h"
#include "common/widgets/app_destructive_secondary_button.h"
#include "common/widgets/app_input_blocker.h"
#include "common/widgets/app_list_divider.h"
#include "common/widgets/app_loading_destructive_secondary_button.h"
#include "common/widgets/app_loading_primary_button.h"
#include "common/widgets/app_loading_secondary_button.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/inset_padded_scroll_area.h"
#include "common/widgets/sheets/app_adaptive_vyrel_sheet.h"
#include "common/widgets/sheets/app_shrink_wrapped_sheet_body.h"
#include "common/widgets/vyrel_text_label.h"
#include "core/localization/label_translation.h"
#include "core/startup/app_repository_registry.h"
#include "features/offers/repositories/offer_repository.h"
#include "features/orders/store/financial_record_repository.h"
#include "features/orders/store/order_revision_repository.h"
#include "core/stores/app_settings.h"
#include "core/utils/detached_task.h"
#include "core/utils/error_description.h"
#include "core/utils/while_alive.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/orders/revisions/order_revision_controller.h"
#include "features/orders/detail/pages/order_action_sheets.h"
#include "features/orders/detail/pages/order_detail_page_loader.h"
#include "features/orders/revisions/pages/order_revision_detail_handler.h"
#include "features/orders/revisions/order_revision_baseline_resolver.h"
#include "features/orders/detail/widgets/order_detail_page_skeleton.h"
#include "features/orders/detail/widgets/order_detail_section_card.h"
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
#include <QCoroFuture>
#include <QDebug>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace features::orders {

namespace {

constexpr int kRevisionDetailBlockGap = 16;
constexpr int kRevisionDetailMaxWidth = 520;
// Share of the window's height that the more-actions sheet may take, before a fixed margin is
// subtracted in openMoreActions().
constexpr qreal kRevisionSheetHeightRatio = 0.92;

QString revisionDetailLanguage()
{
    return AppSettings::instance().locale();
}

// Read again on each call, so a rebuild after a change of user applies the new user's permissions.
std::optional<auth::AppUser> revisionDetailViewer()
{
    return auth::AuthController::instance().currentUser();
}

QString revisionDetailText(const char *key)
{
    return LabelTranslation::translate(QString::fromLatin1(key));
}

// The column that holds the sections. It reports no height below its minimum, so the sections are
// not squeezed together.
class RevisionDetailColumn : public QWidget {
public:
    int heightForWidth(int width) const override
    {
        // QWidget returns -1 when its layout has no height that depends on width; the maximum
        // turns that into the minimum height.
        return std::max(QWidget::heightForWidth(width), minimumSizeHint().height());
    }
};

// One offer of the links section: its title over its number; pressing it opens the offer.
class RevisionOfferLinkRow : public QAbstractButton {
public:
    // onTap must not be empty: it is called without a test on every click.
    RevisionOfferLinkRow(const QString &objectName, const QString &title, const QString &subtitle,
                         std::function<void()> onTap)
    {
        setObjectName(objectName);
        setCursor(Qt::PointingHandCursor);
        const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(16, 12, 16, 12);
        column->setSpacing(2);
        QLabel *titleLabel = makeVyrelLabel(title, theme.typography.step(4).withSize(14).withWeight(600));
        VyrelThemeScope::colorLabel(titleLabel, &VyrelColorScheme::foreground);
        QLabel *subtitleLabel = makeVyrelLabel(subtitle, theme.typography.step(4).withSize(12).withWeight(400));
        VyrelThemeScope::colorLabel(subtitleLabel, &VyrelColorScheme::mutedForeground);
        // The labels let mouse events through, so pressing the text presses the row itself.
        titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        subtitleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(titleLabel);
        column->addWidget(subtitleLabel);
        connect(this, &QAbstractButton::clicked, this, [onTap] { onTap(); });
    }

    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }

protected:
    // QAbstractButton leaves painting to its subclasses, so this override is required. It draws
    // nothing because the two labels paint themselves.
    void paintEvent(QPaintEvent *) override {}
};

// Expects reject or cancel; the sheet skips every other id before it asks for a name.
QString revisionSheetActionName(OrderRevisionDetailActionId id)
{
    return id == OrderRevisionDetailActionId::reject ? QStringLiteral("reject") : QStringLiteral("cancel");
}

// The further actions of a revision: one destructive button per action and "cancel". A chosen
// action runs after the sheet has closed.
class OrderRevisionDetailMoreActionsSheet : public QWidget {
public:
    OrderRevisionDetailMoreActionsSheet(const QList<OrderRevisionDetailActionId> &actions, bool isBlocking)
    {
        setObjectName(QStringLiteral("orderRevisionMoreActionsSheet"));
        const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        QLabel *title = makeVyrelLabel(revisionDetailText("more_actions_title"), theme.typography.step(4).withSize(17).withWeight(600));
        title->setObjectName(QStringLiteral("moreActionsTitle"));
        VyrelThemeScope::colorLabel(title, &VyrelColorScheme::foreground);
        column->addWidget(title);
        for (OrderRevisionDetailActionId action : actions) {
            // Only these two actions have a text and an icon here; any other id in the list gets
            // no button.
            if (action != OrderRevisionDetailActionId::reject && action != OrderRevisionDetailActionId::cancel)
                continue;
            const bool reject = action == OrderRevisionDetailActionId::reject;
            // The button does not run the action. It closes the sheet with the action as the
            // result, and openMoreActions() starts the work from that. While the page is blocked
            // the button gets an empty callback instead.
            auto *button = new AppLoadingDestructiveSecondaryButton(
                isBlocking,
                isBlocking ? std::function<void()>()
                           : [this, action] { AppNavigator::popRouteOf(this, QVariant::fromValue(action)); },
                revisionDetailText(reject ? "order_revision_reject" : "order_revision_cancel"),
                reject ? OrderDetailActionIcons::reject() : OrderDetailActionIcons::cancel());
            button->setExpanded(true);
            button->setObjectName(QStringLiteral("moreAction_") + revisionSheetActionName(action));
            column->addWidget(button);
        }
        // Closes the sheet without a chosen action, so nothing is started.
        auto *cancel = new AppSecondaryButton([this] { AppNavigator::popRouteOf(this); }, revisionDetailText("cancel"),
                                              std::nullopt, false, true, 44);
        cancel->setObjectName(QStringLiteral("moreActionsCancel"));
        column->addWidget(cancel);
    }
};

} // namespace

// ---- opening ------------------------------------------------------------------------------------

OrderRevisionDetailPage::OrderRevisionDetailPage(Order order, OrderRevision revision, OrderUpdated onOrderUpdated,
                                                 CreateRevisionOffer onCreateRevisionOffer, QWidget *parent)
    : QWidget(parent)
    , order_(std::move(order))
    , revision_(std::move(revision))
    , onOrderUpdated_(std::move(onOrderUpdated))
    , onCreateRevisionOffer_(std::move(onCreateRevisionOffer))
    , controller_(std::make_shared<OrderRevisionController>(order_, onOrderUpdated_))
{
    // The controller was built from the members, because the parameters had already been moved
    // from. For that to work, order_ and onOrderUpdated_ must be declared before controller_.
    setObjectName(QStringLiteral("orderRevisionDetailPage"));
    contentHost_ = new QWidget;
    auto *hostLayout = new QVBoxLayout(contentHost_);
    hostLayout->setSpacing(0);
    auto *scroll = new InsetPaddedScrollArea(contentHost_, QMargins(16, 12, 16, 32), QStringLiteral("orderRevisionDetailScroll"));
    scroll_ = scroll;
    // Created once for the life of the page; rebuild() only shows, hides and raises it.
    blocker_ = new AppInputBlocker(scroll, QStringLiteral("orderRevisionDetailInputBlocker"));
    scroll->setBlocker(blocker_);

    auto *header = new AppNestedPageHeader(QString(), std::nullopt);
    header->setObjectName(QStringLiteral("orderRevisionDetailHeader"));
    title_ = header->titleLabel();
    // The header stands outside the body that rebuild() replaces, so the title has to follow the
    // language by itself.
    VyrelThemeScope::followLanguage(title_, [this] {
        title_->setText(revisionDetailText("order_revision_detail_title")
                            .replace(QStringLiteral("{revision}"), QString::number(revision_.revisionNumber)));
    });
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(new AppPageScaffold(scroll_, header));

    AppSettings &settings = AppSettings::instance();
    // Texts, colours and permissions are fixed when the body is built, so a new language, theme or
    // user needs a rebuild. Qt drops these connections when the page is destroyed.
    connect(&settings, &AppSettings::localeChanged, this, &OrderRevisionDetailPage::rebuild);
    connect(&settings, &AppSettings::isDarkChanged, this, &OrderRevisionDetailPage::rebuild);
    connect(&auth::AuthController::instance(), &auth::AuthController::currentUserChanged, this,
            &OrderRevisionDetailPage::rebuild);

    rebuild();
    // The constructor does not wait for the offers; the loads go on while the page is already on
    // screen.
    start(load());
}

OrderRevisionDetailPage::~OrderRevisionDetailPage()
{
    // From here on isOpen() answers false and rebuild() returns at once.
    closed_ = true;
}

// Entry point for coroutines begun by a click or the constructor. The caller neither waits nor
// receives a result, so a task must itself check that the page is still there.
void OrderRevisionDetailPage::start(QCoro::Task<void> task)
{
    DetachedTask::start(std::move(task));
}

ui::AppRoute *OrderRevisionDetailPage::route(Order order, OrderRevision revision, OrderUpdated onOrderUpdated,
                                             CreateRevisionOffer onCreateRevisionOffer)
{
    // The lambda keeps its own copies, since the route may build the page after this function has
    // returned.
    return new AppPageRoute([order, revision, onOrderUpdated, onCreateRevisionOffer]() -> QWidget * {
        return new OrderRevisionDetailPage(order, revision, onOrderUpdated, onCreateRevisionOffer);
    });
}

QCoro::Task<QVariant> OrderRevisionDetailPage::open(QWidget *context, Order order, OrderRevision revision,
                                                    OrderUpdated onOrderUpdated, CreateRevisionOffer onCreateRevisionOffer)
{
    // Without a context or a navigator nothing is shown and the caller gets an invalid QVariant
    // straight away. Otherwise the wait below ends with the value the page was closed with.
    AppNavigator *navigator = context ? AppNavigator::of(context) : nullptr;
    if (!navigator)
        co_return QVariant();
    QFuture<QVariant> closed = navigator->push(
        route(std::move(order), std::move(revision), std::move(onOrderUpdated), std::move(onCreateRevisionOffer)));
    const QVariant result = co_await closed;
    co_return result;
}

QCoro::Task<std::optional<Order>> OrderRevisionDetailPage::openForOrder(QWidget *context, Order order, OrderRevision revision,
                                                                       OrderUpdated onOrderUpdated,
                                                                       std::function<QCoro::Task<void>()> createSalesOffer)
{
    // The page's callback takes a revision, while createSalesOffer takes nothing, so the wrapper
    // drops the argument. If no function is given, create stays empty and createRevisionOffer()
    // does nothing.
    CreateRevisionOffer create;
    if (createSalesOffer)
        create = [createSalesOffer](OrderRevision) { return createSalesOffer(); };
    QCoro::Task<QVariant> showing =
        open(context, std::move(order), std::move(revision), std::move(onOrderUpdated), std::move(create));
    const QVariant closedWith = co_await std::move(showing);
    // The page also closes with a revision, when a cancellation restored no order, or with
    // nothing, from its close button. Only an exact Order counts; the others become none.
    if (closedWith.metaType() != QMetaType::fromType<Order>())
        co_return std::nullopt;
    co_return closedWith.value<Order>();
}

// ---- state --------------------------------------------------------------------------------------

bool OrderRevisionDetailPage::isOpen() const
{
    // Set by the destructor, and by closeWith() when no route could be popped.
    if (closed_)
        return false;
    const AppRoute *route = AppRoute::of(this);
    // A page placed somewhere without a route counts as open.
    return !route || route->isActive();
}

OrderRevisionDetailCapabilities OrderRevisionDetailPage::capabilities() const
{
    return OrderRevisionDetailCapabilities::resolve(order_, revision_, revisionOffer_, revisionDetailViewer());
}

OrderRevisionDetailActionLayout OrderRevisionDetailPage::actionLayout() const
{
    return OrderRevisionDetailActionLayout::resolve(capabilities(), revision_);
}

OrderRevisionComparisonRows OrderRevisionDetailPage::comparisonRows() const
{
    // Takes the same inputs as the call in buildBody(); keep the two alike, so that these rows
    // match the cards on screen.
    return OrderRevisionDetailDisplay::comparisonRows(baselineOffer_, capabilities().canViewPricing, revisionDetailLanguage(),
                                                      revision_, revisionOffer_);
}

void OrderRevisionDetailPage::closeWith(const QVariant &result)
{
    // When there is no route to pop, the page is only marked as closed. isOpen() then turns false
    // and redrawing stops, so late results are ignored.
    if (!AppNavigator::popRouteOf(this, result))
        closed_ = true;
}

// ---- loads --------------------------------------------------------------------------------------

QCoro::Task<void> OrderRevisionDetailPage::load()
{
    // While this is set, rebuild() draws the skeleton, even when the revision's offer has already
    // arrived.
    isLoading_ = true;
    rebuild();
    // Only adds the order's users missing from the offers of its chain, and never fails.
    QCoro::Task<void> syncing = OrderDetailPageLoader::syncSharedOfferChainAccess(order_);
    co_await core::whileAlive(this, std::move(syncing));
    try {
        // The revision's offer must be in place first, because refreshBaselineOffer() hands it to
        // the resolver. If this load fails, the baseline is not attempted.
        QCoro::Task<void> revisionOffer = refreshRevisionOffer();
        co_await std::move(revisionOffer);
        QCoro::Task<void> baseline = refreshBaselineOffer();
        co_await std::move(baseline);
    } catch (const core::OwnerGone &) {
        // The page no longer exists in this case. Treating it like a failed load would lead on to
        // code that uses the members.
        throw;
    } catch (...) {
        // The screen shows what it has, without a comparison, rather than loading forever.
        qDebug().noquote() << QStringLiteral("Order revision offers failed to load: ")
                + core::describeError(std::current_exception());
    }
    if (!isOpen())
        co_return;
    // After a successful load refreshBaselineOffer() has cleared this already; clearing it here
    // ends the skeleton after a failure too.
    isLoading_ = false;
    rebuild();
}

QCoro::Task<void> OrderRevisionDetailPage::refreshRevisionOffer()
{
    QCoro::Task<std::optional<offers::Offer>> reading = OrderRevisionDetailHandler::loadRevisionOffer(revision_);
    std::optional<offers::Offer> offer = co_await core::whileAlive(this, std::move(reading));
    if (!isOpen())
        co_return;
    // An empty result is stored as well, so an offer that the revision no longer names disappears
    // from the page.
    revisionOffer_ = std::move(offer);
    rebuild();
}

QCoro::Task<void> OrderRevisionDetailPage::refreshBaselineOffer()
{
    // The resolver is a local of this coroutine, so it stays alive throughout the wait below.
    OrderRevisionBaselineResolver resolver(AppRepositoryRegistry::offerRepository(),
                                           AppRepositoryRegistry::financialRecordRepository(),
                                           AppRepositoryRegistry::orderRevisionRepository());
    QCoro::Task<std::optional<offers::Offer>> resolving = resolver.resolveBaselineOffer(order_, revision_, revisionOffer_);
    std::optional<offers::Offer> offer = co_await core::whileAlive(this, std::move(resolving));
    if (!isOpen())
        co_return;
    baselineOffer_ = std::move(offer);
    // Cleared before the redraw, so the first full body already holds both offers and does not
    // show the comparison half filled.
    isLoading_ = false;
    rebuild();
}

// ---- actions ------------------------------------------------------------------------------------

QCoro::Task<void> OrderRevisionDetailPage::runWithBlocking(std::function<QCoro::Task<void>()> action)
{
    // A second action is dropped, not queued. No wait lies between this test and the assignment,
    // so two quick clicks cannot both get through on the user interface thread.
    if (isBlocking_)
        co_return;
    isBlocking_ = true;
    rebuild();
    // The error is kept rather than thrown on at once, so that the flags are reset first.
    // Otherwise a failed action would leave the page blocked.
    std::exception_ptr failure;
    try {
        // A lambda that is a coroutine reads its captures from the function object, so that object
        // has to outlive its task. As a by-value parameter, action stays in this frame while the
        // wait lasts.
        QCoro::Task<void> running = action();
        co_await core::whileAlive(this, std::move(running));
    } catch (const core::OwnerGone &) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    // If the action closed the page, the flags no longer matter and nothing is redrawn.
    if (isOpen()) {
        isBlocking_ = false;
        // Reset here for every action, although only editPricing() sets it, so that it also ends
        // when the edit fails.
        isEditingPricing_ = false;
        rebuild();
    }
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> OrderRevisionDetailPage::approveRevision()
{
    const QPointer<OrderRevisionDetailPage> self(this);
    // The handler gets callbacks instead of the page, and each tests self because it may run after
    // the page is deleted. An approved order closes the page; a refusal leaves it open, and
    // runWithBlocking() makes it usable again.
    QCoro::Task<void> running = runWithBlocking([self]() -> QCoro::Task<void> {
        return OrderRevisionDetailHandler::approve(
            self.data(), [self] { return self && self->isOpen(); },
            [self](const QVariant &result) {
                if (self)
                    self->closeWith(result);
            },
            self->controller_, self->revision_);
    });
    co_await std::move(running);
}

QCoro::Task<void> OrderRevisionDetailPage::reject()
{
    // Tested here as well as in runWithBlocking(), because the confirmation sheet comes first and
    // must not open over a running action.
    if (isBlocking_)
        co_return;
    QCoro::Task<std::optional<QString>> asking = showOrderRevisionRejectConfirmSheet(this);
    const std::optional<QString> reason = co_await core::whileAlive(this, std::move(asking));
    // A missing reason ends the step. An empty text is still a reason and goes on to the
    // controller.
    if (!reason || !isOpen())
        co_return;
    const QPointer<OrderRevisionDetailPage> self(this);
    const QString text = *reason;
    QCoro::Task<void> running = runWithBlocking([self, text]() -> QCoro::Task<void> {
        // This copy of the shared pointer keeps the controller alive until the rejection is
        // finished, even if the page is deleted meanwhile.
        const std::shared_ptr<OrderRevisionController> controller = self->controller_;
        QCoro::Task<std::optional<OrderRevision>> rejecting = controller->rejectRevision(text, self->revision_);
        const std::optional<OrderRevision> rejected = co_await std::move(rejecting);
        // Unlike an approval or a cancellation, a rejection leaves the page open, now showing the
        // revision that came back. Without a result the page keeps the old one.
        if (rejected && self && self->isOpen()) {
            self->revision_ = *rejected;
            self->rebuild();
        }
    });
    co_await std::move(running);
}

QCoro::Task<void> OrderRevisionDetailPage::cancel()
{
    if (isBlocking_)
        co_return;
    const QPointer<OrderRevisionDetailPage> self(this);
    QFuture<bool> asking = showOrderRevisionCancelConfirmSheet(this, revision_.isGrouped(), revision_.status);
    // This wait is not tied to the page's life, so the page may be gone when it ends. Until self
    // has been tested, no member may be used, which is why the code below goes through self.
    const bool confirmed = co_await asking;
    if (!confirmed || !self || !self->isOpen())
        co_return;
    // A successful cancellation closes the page with the restored order or, without one, with the
    // cancelled revision. A refusal only ends the blocking.
    QCoro::Task<void> running = self->runWithBlocking([self]() -> QCoro::Task<void> {
        return OrderRevisionDetailHandler::cancelConfirmed(
            [self] { return self && self->isOpen(); },
            [self](const QVariant &result) {
                if (self)
                    self->closeWith(result);
            },
            self->controller_, self->onOrderUpdated_, self->revision_);
    });
    co_await std::move(running);
}

QCoro::Task<void> OrderRevisionDetailPage::editPricing()
{
    if (!revisionOffer_ || isBlocking_)
        co_return;
    // Set before runWithBlocking(), whose first redraw then shows the pricing button as loading.
    isEditingPricing_ = true;
    const QPointer<OrderRevisionDetailPage> self(this);
    // The closure carries its own copy, so the edit does not depend on a member of a page that may
    // go away.
    const offers::Offer offer = *revisionOffer_;
    QCoro::Task<void> running = runWithBlocking([self, offer]() -> QCoro::Task<void> {
        QCoro::Task<std::optional<offers::Offer>> editing = OrderRevisionDetailHandler::editPricing(self.data(), offer);
        const std::optional<offers::Offer> saved = co_await std::move(editing);
        if (!saved || !self || !self->isOpen())
            co_return;
        // The saved offer is on screen before the order is read and reported. All of this still
        // belongs to the action, so the page stays blocked until the listener has been told.
        self->revisionOffer_ = *saved;
        self->rebuild();
        QCoro::Task<void> notifying = self->notifyOrderIfPricingMayHaveChanged();
        co_await std::move(notifying);
    });
    co_await std::move(running);
}

QCoro::Task<void> OrderRevisionDetailPage::createRevisionOffer()
{
    // Without a callback there is no flow to run. createOfferAndRefresh() relies on this test.
    if (!onCreateRevisionOffer_ || isBlocking_)
        co_return;
    const QPointer<OrderRevisionDetailPage> self(this);
    QCoro::Task<void> running = runWithBlocking([self]() -> QCoro::Task<void> {
        QCoro::Task<std::optional<OrderRevision>> creating =
            OrderRevisionDetailHandler::createOfferAndRefresh(self->onCreateRevisionOffer_, self->revision_);
        const std::optional<OrderRevision> stored = co_await std::move(creating);
        if (!stored || !self || !self->isOpen())
            co_return;
        // The stored revision has to be in place before the reads that follow:
        // refreshRevisionOffer() takes the offer's id from revision_, and refreshBaselineOffer()
        // uses the revision together with that offer.
        self->revision_ = *stored;
        self->rebuild();
        QCoro::Task<void> offer = self->refreshRevisionOffer();
        co_await std::move(offer);
        if (!self)
            co_return;
        QCoro::Task<void> baseline = self->refreshBaselineOffer();
        co_await std::move(baseline);
    });
    co_await std::move(running);
}

QCoro::Task<void> OrderRevisionDetailPage::openOffer(std::optional<offers::Offer> offer)
{
    if (!offer)
        co_return;
    // Opening an offer does not go through runWithBlocking(), so the page is not marked as busy
    // while the offer's screen is shown.
    QCoro::Task<void> showing = OrderRevisionDetailHandler::openOffer(this, std::move(*offer));
    co_await core::whileAlive(this, std::move(showing));
    if (!isOpen())
        co_return;
    // The offer may have been changed on its own screen, so the revision's offer is read again,
    // whichever link was pressed.
    QCoro::Task<void> refreshing = refreshRevisionOffer();
    co_await std::move(refreshing);
    QCoro::Task<void> notifying = notifyOrderIfPricingMayHaveChanged();
    co_await std::move(notifying);
}

// A saved revision offer may have changed the pricing of the order it is in force for.
QCoro::Task<void> OrderRevisionDetailPage::notifyOrderIfPricingMayHaveChanged()
{
    // Saving the offer of a pending revision therefore neither reads the order nor calls the
    // listener.
    if (revision_.status != OrderRevisionStatus::approved)
        co_return;
    QCoro::Task<std::optional<Order>> reading = OrderRevisionDetailHandler::loadUpdatedOrder(order_.id, revisionDetailViewer());
    const std::optional<Order> updated = co_await core::whileAlive(this, std::move(reading));
    if (updated && onOrderUpdated_)
        onOrderUpdated_(*updated);
}

void OrderRevisionDetailPage::openMoreActions()
{
    // Resolved again at the press, since the revision or the user may have changed after the
    // button was drawn.
    const OrderRevisionDetailActionLayout layout = actionLayout();
    if (!layout.hasSheet())
        return;
    const QPointer<OrderRevisionDetailPage> self(this);
    const QList<OrderRevisionDetailActionId> actions = layout.sheetActions;
    const bool blocking = isBlocking_;
    // The builder holds values and not the page. The sheet therefore keeps the actions and the
    // blocked state of the moment it was opened.
    QFuture<QVariant> closed = AppAdaptiveVyrelSheet::show(this, [actions, blocking](QWidget *sheetContext) -> QWidget * {
        auto *body = new OrderRevisionDetailMoreActionsSheet(actions, blocking);
        const QWidget *window = sheetContext ? sheetContext->window() : nullptr;
        AppShrinkWrappedSheetBodyOptions wrap;
        // A window 1000 high allows 1000 * 0.92 - 32 = 888. Without a window of known height the
        // default limit stays.
        if (window && window->height() > 0)
            wrap.maxHeight = window->height() * kRevisionSheetHeightRatio - 32;
        wrap.scrollObjectName = QStringLiteral("orderRevisionMoreActionsScroll");
        wrap.topAligned = AppAdaptiveVyrelSheet::isSideSheet(sheetContext);
        return appShrinkWrappedSheetBody(body, wrap);
    });
    // With the page as context, Qt runs the continuation in the page's thread and drops it if the
    // page is destroyed first. The type test filters out a sheet closed without a choice.
    closed.then(this, [self](const QVariant &chosen) {
        if (!self || chosen.metaType() != QMetaType::fromType<OrderRevisionDetailActionId>())
            return;
        // The sheet returns only reject or cancel, so everything else here means cancel. Both
        // start with their own confirmation.
        if (chosen.value<OrderRevisionDetailActionId>() == OrderRevisionDetailActionId::reject)
            self->start(self->reject());
        else
            self->start(self->cancel());
    });
}

// ---- drawing ------------------------------------------------------------------------------------

void OrderRevisionDetailPage::rebuild()
{
    // Signals and resumed steps may still arrive after the page was closed.
    if (closed_)
        return;
    // The page keeps its place across the rebuild (an action done, a change from another computer).
    // Held before anything changes the content's height (the busy blocker, the old column).
    AppScrollPosition::of(static_cast<QScrollArea *>(scroll_)->verticalScrollBar()).hold();
    blocker_->setVisible(isBlocking_);
    if (isBlocking_)
        blocker_->raise();
    // The old body may be the sender of the click that got here: it goes after this event.
    if (body_) {
        // Hiding and removing take effect at once, so the old body takes no space beside the new
        // one while its deletion is pending.
        body_->hide();
        contentHost_->layout()->removeWidget(body_);
        body_->deleteLater();
    }
    // buildOfferLinks() fills the list again, so it must be emptied before the body is built. It
    // stays empty under the skeleton.
    linkTitles_.clear();
    QWidget *body = nullptr;
    if (isLoading_) {
        body = new FormCardWidthLimiter(new OrderRevisionDetailPageSkeleton, kRevisionDetailMaxWidth);
    } else {
        body = new FormCardWidthLimiter(buildBody(capabilities()), kRevisionDetailMaxWidth);
    }
    body_ = body;
    contentHost_->layout()->addWidget(body);
    // Sent once the new body is in the layout, for the skeleton as well.
    Q_EMIT rebuilt();
}

QWidget *OrderRevisionDetailPage::buildBody(const OrderRevisionDetailCapabilities &caps)
{
    auto *column = new RevisionDetailColumn;
    column->setObjectName(QStringLiteral("orderRevisionDetailBody"));
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kRevisionDetailBlockGap);
    const OrderRevisionComparisonRows rows = OrderRevisionDetailDisplay::comparisonRows(
        baselineOffer_, caps.canViewPricing, revisionDetailLanguage(), revision_, revisionOffer_);
    // A section without rows gets no card, and so leaves no gap. The key serves both as the card's
    // title key and as the end of its object name. The order of the calls below is the order on
    // screen.
    const auto card = [&](const char *key, const QList<OrderDetailInfoRow> &cardRows) {
        if (cardRows.isEmpty())
            return;
        auto *section = new OrderDetailSectionCard(QString::fromLatin1(key), cardRows);
        section->setObjectName(QStringLiteral("orderRevisionSection_") + QString::fromLatin1(key));
        layout->addWidget(section);
    };
    card("order_revision_section_status", OrderRevisionDetailDisplay::statusRows(revision_));
    card("order_revision_section_original_order", rows.originalOrderRows);
    card("order_revision_section_revised_order", rows.revisedOrderRows);
    if (QWidget *links = buildOfferLinks(caps))
        layout->addWidget(links);
    card("order_revision_section_operational_cost", rows.operationalCostRows);
    if (QWidget *buttons = buildActionButtons(caps))
        layout->addWidget(buttons);
    // Takes up the spare height, so the sections stay at the top of a tall page.
    layout->addStretch(1);
    return column;
}

QWidget *OrderRevisionDetailPage::buildOfferLinks(const OrderRevisionDetailCapabilities &caps)
{
    // Returns null when there is nothing to link to or the user may not open offers; buildBody()
    // then leaves the section out.
    if (!caps.canOpenOffers || (!baselineOffer_ && !revisionOffer_))
        return nullptr;
    const QPointer<OrderRevisionDetailPage> self(this);
    // Makes a click handler with its own copy of the offer, so a press opens the offer the row was
    // drawn for.
    const auto opener = [self](std::optional<offers::Offer> offer) {
        return [self, offer] {
            if (self)
                self->start(self->openOffer(offer));
        };
    };
    auto *stack = new QWidget;
    auto *stackLayout = new QVBoxLayout(stack);
    stackLayout->setContentsMargins(0, 0, 0, 0);
    stackLayout->setSpacing(0);
    if (baselineOffer_) {
        // For revision 1 the comparison is with the original offer; from revision 2 on the link is
        // titled as the baseline.
        const QString title = revisionDetailText(revision_.revisionNumber > 1 ? "order_revision_view_baseline_offer"
                                                                      : "order_revision_view_original_offer");
        linkTitles_ << title;
        stackLayout->addWidget(new RevisionOfferLinkRow(QStringLiteral("orderRevisionBaselineOfferLink"), title,
                                                        baselineOffer_->offerNumber, opener(baselineOffer_)));
    }
    if (revisionOffer_) {
        // The divider is needed only between two rows, not above a single one.
        if (baselineOffer_)
            stackLayout->addWidget(new AppListDivider);
        // The number stored with the revision comes first. If it is missing or empty, the offer's
        // own number is shown.
        const QString number = revision_.revisionOfferNumber.value_or(QString()).isEmpty()
            ? revisionOffer_->offerNumber
            : *revision_.revisionOfferNumber;
        const QString title = revisionDetailText("order_revision_view_offer");
        linkTitles_ << title;
        stackLayout->addWidget(
            new RevisionOfferLinkRow(QStringLiteral("orderRevisionOfferLink"), title, number, opener(revisionOffer_)));
    }
    return OrderDetailSectionCard::titled(QStringLiteral("order_revision_section_offer"), stack,
                                          QStringLiteral("orderRevisionOfferLinks"));
}

QWidget *OrderRevisionDetailPage::buildActionButtons(const OrderRevisionDetailCapabilities &caps)
{
    const OrderRevisionDetailActionLayout layout = OrderRevisionDetailActionLayout::resolve(caps, revision_);
    if (layout.isEmpty())
        return nullptr;
    auto *buttons = new QWidget;
    buttons->setObjectName(QStringLiteral("orderRevisionActionButtons"));
    auto *column = new QVBoxLayout(buttons);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(12);
    const QPointer<OrderRevisionDetailPage> self(this);
    // Turns one of the page's coroutine methods into a click handler. The coroutine is created
    // only at the press, and only if the page still exists.
    const auto run = [self](QCoro::Task<void> (OrderRevisionDetailPage::*action)()) -> std::function<void()> {
        return [self, action] {
            if (self)
                self->start((self.data()->*action)());
        };
    };
    for (OrderRevisionDetailActionId id : layout.primaryActions) {
        VyrelButton *button = nullptr;
        switch (id) {
        case OrderRevisionDetailActionId::createOffer:
            button = new AppLoadingPrimaryButton(isBlocking_, run(&OrderRevisionDetailPage::createRevisionOffer),
                                                 revisionDetailText("order_revision_create_offer_action"));
            break;
        case OrderRevisionDetailActionId::approve:
            button = new AppLoadingPrimaryButton(isBlocking_, run(&OrderRevisionDetailPage::approveRevision),
                                                 revisionDetailText("order_revision_approve_customer"),
                                                 OrderDetailActionIcons::approve());
            break;
        case OrderRevisionDetailActionId::editPricing:
            // The loading state follows isEditingPricing_, so this button does not look busy
            // during another action. It is then disabled by the line below instead.
            button = new AppLoadingSecondaryButton(isEditingPricing_, run(&OrderRevisionDetailPage::editPricing),
                                                   revisionDetailText("offer_edit_pricing_action"),
                                                   AppIconData::duziva(0xE3C9));
            button->setEnabled(!isBlocking_);
            break;
        case OrderRevisionDetailActionId::close:
            // Closes with an invalid QVariant, which openForOrder() reports as no order.
            button = new AppSecondaryButton([self] {
                if (self)
                    self->closeWith(QVariant());
            }, revisionDetailText("order_revision_close"), std::nullopt, false, true, 44);
            break;
        // Reject and cancel are drawn by the sheet. An id without a case leaves the button null
        // and is skipped below.
        default:
            break;
        }
        if (!button)
            continue;
        button->setExpanded(true);
        button->setObjectName(orderRevisionDetailActionName(id));
        column->addWidget(button);
    }
    if (layout.hasSheet()) {
        auto *more = new AppSecondaryButton([self] {
            if (self)
                self->openMoreActions();
        }, revisionDetailText("more_actions_action"), std::nullopt, false, true, 44);
        more->setObjectName(QStringLiteral("moreActionsButton"));
        column->addWidget(more);
    }
    return buttons;
}

} // namespace features::orders
