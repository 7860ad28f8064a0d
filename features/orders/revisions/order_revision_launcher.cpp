/*
 * Carries an order revision from request to attached offer as coroutines on top of the pages. For
 * a request, launchRevisionRequest puts the order's tank into the configurator and opens it; the
 * page's action then reaches submitRevisionRequest through the hook set by install, which checks
 * again, asks for sibling orders, saves and closes the page. For an offer, launchSalesOffer runs
 * the sales set-up and price adjustment, and attachRevisionOffer links the stored offer to the
 * revision. The flows share one configurator controller, so the tank must be loaded before a page
 * opens and read back before anything else changes it. Widgets are held in QPointer because they
 * can be destroyed during any co_await.
 */
#include "features/features_namespace.h"
#include "features/orders/revisions/order_revision_launcher.h"

#include "core/startup/app_repository_registry.h"
#include "core/utils/ui_yield.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/auth/utils/current_user.h"
#include "features/calculator/controllers/tank_configurator_controller.h"
#include "features/calculator/utils/configurator_navigation.h"
#include "features/exchange_rates/controllers/exchange_rate_controller.h"
#include "features/offers/controllers/create_offer_controller.h"
#include "features/offers/utils/tank_configurator_offer_loader.h"
#include "features/orders/revisions/order_revision_controller.h"
#include "features/orders/domain/revision_offer_context.h"
#include "features/orders/domain/orders_errors.h"
#include "features/orders/store/order_repository.h"
#include "features/orders/store/order_revision_repository.h"
#include "features/orders/domain/rules/order_revision_policy.h"
#include "features/orders/domain/rules/order_revision_sibling_eligibility.h"
#include "features/orders/revisions/widgets/order_revision_siblings_sheet.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_page_route.h"

#include <QCoroFuture>
#include <QPointer>
#include <QSet>
#include "core/startup/hook_audit.h"

namespace features::orders {

namespace {

// Orders whose request is being prepared (siblings looked up, sheet open): the page's busy flag
// only goes up once the sheet is answered, and a second tap meanwhile must not open a second one.
QSet<QString> &preparing()
{
    // Keyed by order id, not by page, so different orders can be prepared side by side while the
    // same order is refused from anywhere.
    static QSet<QString> ids;
    return ids;
}

OrderRevisionLauncher::SalesOfferScreens &salesOfferScreens()
{
    // A local static is built on first use, so it is ready even for code that runs during static
    // initialisation.
    static OrderRevisionLauncher::SalesOfferScreens screens;
    return screens;
}

// The lambda fetches the screens each time it runs instead of capturing them, so it reports what
// is set at that moment. A new member of SalesOfferScreens needs its own hook line here.
const core::HookAudit::Registration salesOfferScreensAudit("OrderRevisionLauncher::SalesOfferScreens",
                                                          [](core::HookAudit::Sheet &sheet) {
                                                              const OrderRevisionLauncher::SalesOfferScreens &screens = salesOfferScreens();
                                                              sheet.coversStruct<OrderRevisionLauncher::SalesOfferScreens>();
                                                              sheet.hook("openSalesSetup", screens.openSalesSetup);
                                                              sheet.hook("buildPriceAdjustment", screens.buildPriceAdjustment);
                                                          });

// The order of the tests matters: QPointer turns null once the widget is destroyed, and only then
// is it sound to ask for visibility and for a navigator. Called again after waits, since an
// earlier answer no longer holds.
bool stillShown(const QPointer<QWidget> &context)
{
    return context && context->isVisible() && AppNavigator::of(context);
}

} // namespace

void OrderRevisionLauncher::setSalesOfferScreens(SalesOfferScreens screens)
{
    salesOfferScreens() = std::move(screens);
}

// Overwrites the shared controller's tank. Half modules are stored as counts but the controller
// takes a flag, so any count above 0 switches the half on. Volume and material are not loaded:
// requestedConfigurationFromConfigurator obtains them from the controller's state.
void OrderRevisionLauncher::loadRequestedConfiguration(const OrderRevisionRequestedConfiguration &configuration)
{
    auto &c = calculator::tankConfigController();
    c.setAFull(static_cast<int>(configuration.aFull));
    c.setAHalf(configuration.aHalf > 0);
    c.setBFull(static_cast<int>(configuration.bFull));
    c.setBHalf(configuration.bHalf > 0);
    c.setHFull(static_cast<int>(configuration.hFull));
    c.setHHalf(configuration.hHalf > 0);
    c.setIsStainless(configuration.isStainless);
    c.setIsOfficial(configuration.isOfficial);
}

QCoro::Task<void> OrderRevisionLauncher::launchSalesOffer(QWidget *context, Order order, offers::Offer parentOffer,
                                                          OrderRevision revision)
{
    const QPointer<QWidget> caller(context);
    // A copy, so that a later setSalesOfferScreens cannot swap the screens between the steps of a
    // launch already under way.
    const SalesOfferScreens screens = salesOfferScreens();
    if (!screens.openSalesSetup || !screens.buildPriceAdjustment
        || !OrderRevisionPolicy::canCreateRevisionOffer(revision, auth::CurrentUser::get()) || !stillShown(caller))
        co_return;
    QCoro::Task<std::optional<RevisionOfferContext>> settingUp = screens.openSalesSetup(caller, order, parentOffer, revision);
    const std::optional<RevisionOfferContext> chosen = co_await std::move(settingUp);
    // No context means the set-up was left. The configurator has not been touched up to here, so
    // leaving keeps its tank as it was.
    if (!chosen || !stillShown(caller))
        co_return;
    loadRequestedConfiguration(revision.requestedConfiguration);
    // The flow goes on whichever result the refresh reports; only an exception would end it. Rates
    // are refreshed before the parent offer's set-up is applied.
    QCoro::Task<bool> refreshing = exchange_rates::ExchangeRateController::instance().refresh();
    co_await std::move(refreshing);
    QCoro::Task<void> currency = offers::RevisionOfferConfiguratorSetup::applyFromParentOffer(parentOffer);
    co_await std::move(currency);
    if (!stillShown(caller))
        co_return;
    // Converts to the offers side's own context type, the form in which attachRevisionOffer takes
    // it and turns it back.
    const offers::RevisionOfferContext pricing = chosen->toOfferContext();
    const auto build = screens.buildPriceAdjustment;
    // The route's builder captures copies, so it does not depend on this coroutine's locals. The
    // page's result is ignored; awaiting it only keeps the task open until the page closes.
    QFuture<QVariant> closed = AppNavigator::of(caller)->push(new AppPageRoute([build, pricing] { return build(pricing); }));
    co_await closed;
}

// Sets the same properties as loadRequestedConfiguration, but from an order. A tank property added
// to one belongs in the other and in requestedConfigurationFromConfigurator, or it is lost on the
// way through the configurator.
void OrderRevisionLauncher::loadOrderIntoConfigurator(const Order &order)
{
    auto &c = calculator::tankConfigController();
    c.setAFull(static_cast<int>(order.aFull));
    c.setAHalf(order.aHalf > 0);
    c.setBFull(static_cast<int>(order.bFull));
    c.setBHalf(order.bHalf > 0);
    c.setHFull(static_cast<int>(order.hFull));
    c.setHHalf(order.hHalf > 0);
    c.setIsStainless(order.isStainless);
    c.setIsOfficial(order.isOfficial);
}

// The reverse of the loaders: three full modules with the half flag on come back as aFull 3 and
// aHalf 1, so a half count is only ever 0 or 1 here. The material is a label derived from the
// stainless flag.
OrderRevisionRequestedConfiguration OrderRevisionLauncher::requestedConfigurationFromConfigurator()
{
    const auto &c = calculator::tankConfigController();
    OrderRevisionRequestedConfiguration configuration;
    configuration.aFull = c.aFull();
    configuration.aHalf = c.aHalf() ? 1 : 0;
    configuration.bFull = c.bFull();
    configuration.bHalf = c.bHalf() ? 1 : 0;
    configuration.hFull = c.hFull();
    configuration.hHalf = c.hHalf() ? 1 : 0;
    configuration.isStainless = c.isStainless();
    configuration.isOfficial = c.isOfficial();
    configuration.volume = c.volumeM3();
    configuration.material = offers::CreateOfferController::offerMaterialLabel(c.isStainless());
    return configuration;
}

QCoro::Task<void> OrderRevisionLauncher::launchRevisionRequest(QWidget *context, Order order)
{
    const QPointer<QWidget> caller(context);
    // The policy needs to know about a request already pending, so this is read before the right
    // is judged.
    QCoro::Task<std::optional<OrderRevision>> reading =
        AppRepositoryRegistry::orderRevisionRepository().getPendingRevisionByOrderId(order.id);
    const std::optional<OrderRevision> pending = co_await std::move(reading);
    if (!OrderRevisionPolicy::canRequestRevision(order, auth::CurrentUser::get(), pending))
        co_return;
    // The page is opened with the order id only; the tank itself travels through the shared
    // controller, which is why it is loaded first.
    loadOrderIntoConfigurator(order);
    AppNavigator *navigator = caller ? AppNavigator::of(caller) : nullptr;
    if (!navigator || !caller->isVisible())
        co_return;
    QCoro::Task<void> configuring = calculator::openRevisionConfigurator(
        caller, calculator::RevisionRequestContext{order.id}, std::make_shared<OrderRevisionConfiguratorPricing>());
    co_await std::move(configuring);
}

bool OrderRevisionLauncher::isPreparing(const QString &orderId)
{
    // True from the insert to the removal in submitRevisionRequest. While the request is being
    // saved it is false again, and the page's submitting flag takes over.
    return preparing().contains(orderId);
}

// The two kinds of "nothing" differ: an empty list lets submitRevisionRequest go on with this
// order alone, while nullopt makes it stop without saving.
QCoro::Task<std::optional<QList<Order>>> OrderRevisionLauncher::selectAdditionalRevisionOrders(
    QWidget *context, Order order, std::optional<auth::AppUser> user)
{
    const QPointer<QWidget> page(context);
    QCoro::Task<QList<Order>> listing = AppRepositoryRegistry::orderRepository().getOrdersBySourceOfferId(order.sourceOfferId);
    const QList<Order> orders = co_await std::move(listing);
    QCoro::Task<QSet<QString>> pendingReading = AppRepositoryRegistry::orderRevisionRepository().getPendingRevisionOrderIds();
    const QSet<QString> pending = co_await std::move(pendingReading);
    const QList<Order> eligible = OrderRevisionSiblingEligibility::eligibleSiblings(order, pending, orders, user);
    // Comes before the page check because no sheet is needed in this case; the caller tests the
    // page itself before it goes on.
    if (eligible.isEmpty())
        co_return QList<Order>();
    if (!page)
        co_return std::nullopt;
    QCoro::Task<std::optional<OrderRevisionSiblingsSelection>> choosing = showOrderRevisionSiblingsSheet(page, eligible);
    const std::optional<OrderRevisionSiblingsSelection> selection = co_await std::move(choosing);
    if (!selection)
        co_return std::nullopt;
    co_return selection->orders;
}

QCoro::Task<void> OrderRevisionLauncher::submitRevisionRequest(QWidget *context, calculator::RevisionRequestContext revision)
{
    // The page, not the widget the tap came from: an arrangement change replaces the panels.
    const QPointer<QWidget> page(calculator::configuratorPageOf(context));
    // The page is tested first because the submitting flag is looked up on it. The flag covers the
    // saving phase and the set covers the phase before it.
    if (!page || calculator::revisionSubmittingOf(page)->value() || preparing().contains(revision.orderId))
        co_return;
    // There is no co_await between the check above and this insert, so a second tap cannot slip in
    // between.
    preparing().insert(revision.orderId);
    const QString orderId = revision.orderId;
    std::optional<QList<Order>> siblings;
    std::optional<Order> order;
    // Failures are held back so that the order leaves the set on every path. Rethrown at once, one
    // would leave the order marked as preparing and block its later requests.
    std::exception_ptr failure;
    try {
        const std::optional<auth::AppUser> user = auth::CurrentUser::get();
        // Production and assembly staff request revisions without the configurator tab, so the
        // right to request is what counts here, checked on the order as it is stored now.
        QCoro::Task<std::optional<Order>> reading = AppRepositoryRegistry::orderRepository().getOrderById(orderId, user);
        order = co_await std::move(reading);
        QCoro::Task<std::optional<OrderRevision>> pendingReading =
            AppRepositoryRegistry::orderRevisionRepository().getPendingRevisionByOrderId(orderId);
        const std::optional<OrderRevision> pending = co_await std::move(pendingReading);
        // A refusal leaves siblings unset, so it ends in the same quiet return as a dismissed
        // sheet.
        if (order && OrderRevisionPolicy::canRequestRevision(*order, user, pending)) {
            QCoro::Task<std::optional<QList<Order>>> choosing = selectAdditionalRevisionOrders(page, *order, user);
            siblings = co_await std::move(choosing);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    preparing().remove(orderId);
    if (failure)
        std::rethrow_exception(failure);
    // An optional holding an empty list passes this test: it means no siblings, not a cancelled
    // request.
    if (!order || !siblings || !page)
        co_return;

    // Nothing is awaited between leaving the set and raising this flag, so the two guards meet
    // without a gap. The yield gives the interface a turn to show the busy state before the saving
    // starts.
    calculator::revisionSubmittingOf(page)->setValue(true);
    QCoro::Task<void> painting = core::yieldToUi();
    co_await std::move(painting);
    if (!page)
        co_return;
    std::optional<OrderRevision> saved;
    try {
        // The tank is read only now, after the sheet and the yield, so the request holds what the
        // configurator contains at this moment and not what was loaded when the page opened.
        const OrderRevisionRequestedConfiguration configuration = requestedConfigurationFromConfigurator();
        OrderRevisionController controller(*order);
        QCoro::Task<std::optional<OrderRevision>> submitting = controller.submitRevisionRequest(*siblings, configuration);
        saved = co_await std::move(submitting);
    } catch (...) {
        failure = std::current_exception();
    }
    // The flag is lowered before a failure is rethrown, so the page can be used again by the time
    // the error is seen. The page may have gone while saving, hence the test.
    if (page)
        calculator::revisionSubmittingOf(page)->setValue(false);
    if (failure)
        std::rethrow_exception(failure);
    // Without a saved revision the page stays open for another try. Otherwise its route closes
    // with the revision's id as the result.
    if (saved && page)
        AppNavigator::popRouteOf(page, saved->id);
}

// The order and revision are read again by id, since either may have changed while the price was
// being worked out.
QCoro::Task<void> OrderRevisionLauncher::attachRevisionOffer(offers::RevisionOfferContext context, offers::Offer offer)
{
    QCoro::Task<std::optional<OrderRevision>> revisionReading =
        AppRepositoryRegistry::orderRevisionRepository().getRevisionById(context.revisionId);
    const std::optional<OrderRevision> revision = co_await std::move(revisionReading);
    QCoro::Task<std::optional<Order>> orderReading =
        AppRepositoryRegistry::orderRepository().getOrderById(context.order.id, auth::CurrentUser::get());
    const std::optional<Order> order = co_await std::move(orderReading);
    // The last test refuses a context that pairs a revision with another order. The error carries
    // the order as just read, which may be empty.
    if (!revision || !order || revision->orderId != order->id)
        throw OrderStaleStateError(order);
    // Order and revision come from the fresh reads, the remaining fields from the context. Reason
    // and bearer arrive as storage values and are turned back into enums.
    RevisionOfferContext full;
    full.order = *order;
    full.parentOffer = context.parentOffer;
    full.offerRevisionNumber = context.offerRevisionNumber;
    full.rootOfferNumber = context.rootOfferNumber;
    full.groupedOrderIds = context.groupedOrderIds;
    full.revision = *revision;
    full.reason = OrderRevisionReasonStorage::fromStorageValue(context.reason);
    full.reasonNote = context.reasonNote;
    // A value that maps to no known bearer counts as the customer.
    full.operationalCostBearer = OrderRevisionOperationalCostBearerStorage::fromStorageValue(context.operationalCostBearer)
                                     .value_or(OrderRevisionOperationalCostBearer::customer);
    full.operationalCostInclVat = context.operationalCostInclVat;
    OrderRevisionController controller(*order);
    QCoro::Task<std::optional<OrderRevision>> attaching = controller.attachRevisionOffer(*revision, offer, full);
    const std::optional<OrderRevision> attached = co_await std::move(attaching);
    // An empty result becomes the same error as a vanished order, so normal completion means that
    // the offer was attached.
    if (!attached)
        throw OrderStaleStateError(order);
}

void OrderRevisionLauncher::install()
{
    // The lambda captures nothing and so depends on no object's lifetime. It has to be set before
    // the configurator's revision action is used, and assigning the hook again replaces it.
    calculator::configuratorNavigationHooks().submitRevisionRequest = [](QWidget *context,
                                                                         calculator::RevisionRequestContext revision) {
        return submitRevisionRequest(context, std::move(revision));
    };
}

OrderRevisionConfiguratorPricing::OrderRevisionConfiguratorPricing(QObject *parent)
    : calculator::ConfiguratorPricingAccess(parent)
{
    // Passes a change of user straight on as this object's own signal. With this object as the
    // receiver, the connection ends when it is destroyed, even though the auth controller lives
    // on.
    connect(&auth::AuthController::instance(), &auth::AuthController::currentUserChanged, this,
            &OrderRevisionConfiguratorPricing::changed);
}

bool OrderRevisionConfiguratorPricing::canViewConfiguratorPricing(bool isRevisionMode) const
{
    // The user is looked up on each call and not stored, so an answer asked for after the signal
    // is about the new user.
    return OrderRevisionPolicy::canViewConfiguratorPricing(isRevisionMode, auth::CurrentUser::get());
}

} // namespace features::orders
