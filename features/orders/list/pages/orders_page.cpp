/*
 * Builds the orders tab once and from then on only pushes state into its widgets. Input travels
 * from the search field and the filter through callbacks into the orders list controller; the
 * controller's change signal, a change of the signed-in user or a new language then leads to a
 * rebuild, which copies the controller's cells back into the widgets. The refresh button goes
 * through the list body instead. An overlay outside the layout covers the page while the
 * controller is busy.
 */
#include "features/orders/list/pages/orders_page.h"

#include "common/dashboard/list_search_filter_toolbar.h"
#include "common/widgets/app_input_blocker.h"
#include "common/widgets/app_vyrel_count_badge.h"
#include "core/localization/label_translation.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/auth/utils/current_user.h"
#include "features/auth/utils/feature_access_policy.h"
#include "features/orders/list/orders_list_controller.h"
#include "features/orders/list/widgets/orders_assembly_plan_toolbar_link.h"
#include "features/orders/list/widgets/orders_toolbar_trigger.h"
#include "features/orders/list/widgets/orders_vyrel_list_body.h"
#include "features/orders/list/widgets/orders_vyrel_search_field.h"
#include "features/orders/list/widgets/orders_vyrel_status_filter.h"
#include "ui/scaffold/app_tab_page_scaffold.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace features::orders {

namespace {

constexpr qreal kOrdersMaxContentWidth = 1000;
constexpr int kOrdersToolbarSpacing = 6;
constexpr int kOrdersCountBadgeMinWidth = 44;
constexpr char32_t kOrdersRefreshGlyph = 0xE06B; // pull to refresh

} // namespace

OrdersPage::OrdersPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ordersPage"));
    OrdersListController &controller = OrdersListController::instance();

    // The callbacks look the controller up on each call, so they keep no reference to the instance
    // that was current when the page was built.
    search_ = new OrdersVyrelSearchField(
        controller.searchQuery(), [](const QString &text) { OrdersListController::instance().setSearchQuery(text); },
        [] { OrdersListController::instance().clearSearchQuery(); });
    filter_ = new OrdersVyrelStatusFilter(controller.statusFilterSelection(), [](const OrderListStatusFilterSelection &selection) {
        OrdersListController::instance().setStatusFilterSelection(selection);
    });
    auto *count = new AppVyrelCountBadge(0);
    count->setObjectName(QStringLiteral("ordersCountBadge"));
    count->setMinimumWidth(kOrdersCountBadgeMinWidth);
    // Stored as a plain QWidget; rebuild casts it back to AppVyrelCountBadge without a check, so
    // no other widget type may be put here.
    count_ = count;
    // The toolbar shows every control it lays out; the slots let the badge and the link come
    // and go in it.
    auto *countSlot = new QWidget;
    auto *countLayout = new QHBoxLayout(countSlot);
    countLayout->setContentsMargins(0, 0, 0, 0);
    countLayout->setSpacing(kOrdersToolbarSpacing);
    // On a desktop a pull is rare: the same refresh as F5, at hand.
    refresh_ = OrdersToolbarTrigger::iconOnly(AppIconData::duziva(kOrdersRefreshGlyph));
    refresh_->setObjectName(QStringLiteral("ordersRefreshButton"));
    countLayout->addWidget(refresh_);
    countLayout->addWidget(count_);
    assemblyLink_ = new OrdersAssemblyPlanToolbarLink;
    auto *linkSlot = new QWidget;
    auto *linkLayout = new QHBoxLayout(linkSlot);
    linkLayout->setContentsMargins(0, 0, 0, 0);
    linkLayout->addWidget(assemblyLink_);
    auto *toolbar = new ListSearchFilterToolbar(search_, filter_, countSlot, linkSlot, kOrdersToolbarSpacing);
    body_ = new OrdersVyrelListBody;
    scaffold_ = new AppTabPageScaffold(LabelTranslation::translate(QStringLiteral("orders_title")), body_, {}, toolbar,
                                       kOrdersMaxContentWidth, 0, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold_);
    // The overlay is a child of the page but in no layout, so its geometry has to be set by hand,
    // in rebuild and on every resize.
    blocker_ = new AppInputBlocker(this, QStringLiteral("ordersInputBlocker"));

    connect(refresh_, &QAbstractButton::clicked, body_, &OrdersVyrelListBody::refresh);
    connect(&controller, &OrdersListController::changed, this, &OrdersPage::rebuild);
    connect(&auth::AuthController::instance(), &auth::AuthController::currentUserChanged, this, &OrdersPage::rebuild);
    VyrelThemeScope::followLanguage(this, [this] {
        scaffold_->setTitle(LabelTranslation::translate(QStringLiteral("orders_title")));
        refresh_->setAccessibleName(LabelTranslation::translate(QStringLiteral("orders_refresh")));
        // Reads the accessible name set just before, so the two calls must keep this order for the
        // tooltip to get the new language.
        refresh_->setToolTip(refresh_->accessibleName());
        rebuild();
    });
}

void OrdersPage::rebuild()
{
    const OrdersListController &controller = OrdersListController::instance();
    const std::optional<auth::AppUser> user = auth::CurrentUser::get();
    // Filtered once per rebuild and used twice, as the list's rows and as the badge's provisional
    // number.
    const QList<Order> shown = controller.filteredOrders();

    search_->setText(controller.searchQuery());
    filter_->setSelection(controller.statusFilterSelection());
    auto *count = static_cast<AppVyrelCountBadge *>(count_);
    // The back end's count of every order the selection and the search find, loaded or not; the
    // shown ones until it has answered.
    count->setCount(controller.totalCount().value_or(shown.size()));
    // A search that finds nothing still shows its 0 as long as the user has other orders; the
    // badge is hidden during loading and for a user with no orders at all.
    count->setVisible(!controller.isLoading() && controller.hasAnyOrders());
    // The toolbar shows the slot itself on every relayout; the link inside it comes and goes.
    assemblyLink_->setVisible(auth::FeatureAccessPolicy::canAccessOrders(user));

    OrdersVyrelListBody::State state;
    state.languageCode = LabelTranslation::currentLanguage();
    // The body gets the loaded orders as well as the filtered ones, along with the flag that
    // separates an empty account from an empty search result.
    state.orders = controller.orders();
    state.hasAnyOrders = controller.hasAnyOrders();
    state.shownOrders = shown;
    state.isLoading = controller.isLoading();
    state.pendingRevisionOrderIds = controller.pendingRevisionOrderIds();
    state.revisedOrderIds = controller.revisedOrderIds();
    state.users = controller.users();
    state.usersLoaded = controller.usersLoaded();
    state.showCreator = user.has_value();
    body_->setState(std::move(state));

    const bool busy = controller.isBusy();
    if (busy != blocker_->isVisible()) {
        blocker_->setGeometry(rect());
        blocker_->setVisible(busy);
        if (busy) {
            // Raising puts the overlay above the scaffold, where it receives the mouse; taking the
            // focus keeps key presses from reaching the control that had it, such as the search
            // field.
            blocker_->raise();
            blocker_->setFocus();
        }
    }
}

void OrdersPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    blocker_->setGeometry(rect());
}

} // namespace features::orders
