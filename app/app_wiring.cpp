#include "app/app_namespace.h"
#include "app/app_wiring.h"
#include "app/assembly_plan_order_links.h"
#include "features/offers/widgets/offer_company_profile_hint.h"
#include "features/settings/pages/offer_company_profile_page.h"
#include "app/back_end_features.h"
#include "app/offer_order_links.h"
#include "app/user_admin_widgets.h"

#include "app/widgets/app_error_dialog.h"
#include "app/widgets/app_update_available_dialog.h"
#include "app/widgets/app_update_required_dialog.h"
#include "cloud/backend/back_end.h"
#include "core/services/app_config_persistence_service.h"
#include "core/startup/app_bootstrap.h"
#include "features/calculator/controllers/tank_configurator_controller.h"
#include "core/services/app_version_gate_service.h"
#include "core/services/connectivity_refresh_coordinator.h"
#include "core/services/firebase_connectivity_guard.h"
#include "core/services/firestore_legacy_migration_service.h"
#include "core/services/firestore_legacy_migration_state.h"
#include "core/services/network_controller.h"
#include "core/services/organization_settings_persistence_service.h"
#include "core/startup/app_repository_registry.h"
#include "core/stores/app_settings.h"
#include "core/utils/detached_task.h"
#include "core/utils/ui_yield.h"
#include "engine/channel_registry.h"
#include "features/assembly_plan/controllers/assembly_plan_controller.h"
#include "features/auth/auth_errors.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/auth/controllers/auth_post_gate_controller.h"
#include "features/auth/controllers/session_controller.h"
#include "features/auth/controllers/session_revocation_notice_store.h"
#include "features/auth/pages/auth_routes.h"
#include "features/auth/widgets/settings_delete_account_button.h"
#include "features/auth/repositories/account_repositories.h"
#include "features/auth/services/tenant_resolver_service.h"
#include "features/auth/domain/user_edit_policy.h"
#include "features/announcements/pages/announcement_detail_page.h"
#include "features/announcements/pages/announcements_page.h"
#include "features/announcements/widgets/announcement_unread_badge.h"
#include "features/calculator/controllers/configurator_template_controller.h"
#include "features/calculator/pages/tank_configurator_page.h"
#include "features/calculator/utils/configurator_navigation.h"
#include "features/calculator/widgets/configurator_share_price_button.h"
#include "features/calculator/widgets/configurator_templates_button.h"
#include "features/calculator/widgets/tank_configurator_controls_card.h"
#include "features/exchange_rates/controllers/exchange_rate_controller.h"
#include "features/settings/controllers/users_controller.h"
#include "features/offers/controllers/offers_list_controller.h"
#include "features/offers/pages/record_access/record_access_sheet.h"
#include <QCoroFuture>
#include "features/orders/detail/pages/order_detail_screens.h"
#include "features/orders/documents/pages/order_accounting_detail_page.h"
#include "features/orders/documents/pages/order_work_order_detail_page.h"
#include "features/orders/documents/widgets/order_document_views.h"
#include "features/orders/list/widgets/orders_assembly_plan_toolbar_link.h"
#include "features/offers/widgets/offer_detail_section_card.h"
#include "features/offers/widgets/offer_detail_section_title.h"
#include "features/parameters/widgets/price_currency_toggle.h"
#include "features/reporting/pages/reporting_page.h"
#include "features/reporting/widgets/reporting_views.h"
#include "features/calculator/widgets/tank3d_visualizer.h"
#include "features/notifications/controllers/desktop_notification_inbox_controller.h"
#include "features/notifications/controllers/push_notification_controller.h"
#include "features/notifications/services/notification_platform_policy.h"
#include "features/notifications/pages/notification_preferences_page.h"
#include "features/notifications/services/desktop_local_notification_service.h"
#include "features/notifications/services/freedesktop_notification_platform.h"
#include "features/notifications/services/notification_navigation_service.h"
#include "features/notifications/services/notification_preferences_service.h"
#include "features/notifications/domain/notification_preference_visibility.h"
#include "features/notifications/widgets/tray_notification_platform.h"
#include "features/offers/pages/offer_detail/offer_detail_page.h"
#include "features/offers/pages/offers_list_page.h"
#include "features/offers/pages/price_adjustment/price_adjustment_page.h"
#include "features/offers/pages/price_adjustment/widgets/price_adjustment_footer_actions.h"
#include "features/offers/repositories/local_discount_request_repository.h"
#include "features/offers/repositories/local_offer_repository.h"
#include "features/offers/repositories/offer_repositories.h"
#include "features/offers/services/discount_request_edit_follow_ups.h"
#include "features/offers/services/offer_creation_discount_request_flow.h"
#include "features/offers/services/offer_deliverables_service.h"
#include "features/offers/utils/offer_post_creation_navigation.h"
#include "core/localization/label_translation.h"
#include "features/orders/list/orders_list_controller.h"
#include "features/orders/creation/create_order_submit_handler.h"
#include "features/orders/detail/pages/order_detail_page.h"
#include "features/orders/revisions/pages/order_revision_detail_handler.h"
#include "features/orders/revisions/pages/order_revision_detail_page.h"
#include "features/offers/pages/offer_detail/offer_detail_action_host.h"
#include <QPointer>
#include "features/offers/pages/offer_detail/offer_detail_navigation_handler.h"
#include "features/orders/list/pages/orders_page.h"
#include "features/orders/store/order_repositories.h"
#include "features/assembly_plan/pages/assembly_plan_page.h"
#include "features/assembly_plan/repositories/assembly_reservation_repositories.h"
#include "features/orders/revisions/pages/order_revision_sales_setup_page.h"
#include "features/orders/revisions/order_revision_launcher.h"
#include "features/orders/store/order_repository.h"
#include "features/orders/domain/rules/order_visibility.h"
#include "features/orders/domain/rules/order_work_order_display.h"
#include "features/parameters/pages/parameters_page.h"
#include "features/parameters/pages/raw_materials_page.h"
#include "features/parameters/pages/services_page.h"
#include "features/settings/widgets/settings_unsaved_changes_guard.h"
#include "features/settings/pages/settings_page.h"
#include "features/settings/pages/user_form_page.h"
#include "features/settings/pages/users_page.h"
#include "features/shell/pages/app_shell_page.h"
#include "features/shell/pages/app_shell_route.h"
#include "plugins/api/channel_names.h"
#include "ui/application/app_error_handler.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/navigation_service.h"
#include "ui/shell/app_shell_controller.h"

#include <QApplication>
#include <QWidget>

#include <exception>
#include <utility>

namespace app {

namespace {

// How often the update dialogs look for the root navigator before giving up; a dialog asked for
// right after a route change may find none mounted yet.
constexpr int kNavigatorLookupAttempts = 3;

QCoro::Task<AppNavigator *> findRootNavigator()
{
    for (int attempt = 1; attempt <= kNavigatorLookupAttempts; ++attempt) {
        if (AppNavigator *navigator = NavigationService::navigator())
            co_return navigator;
        if (attempt < kNavigatorLookupAttempts)
            co_await yieldToUi();
    }
    co_return nullptr;
}

QCoro::Task<bool> showUpdateRequired()
{
    QCoro::Task<AppNavigator *> lookup = findRootNavigator();
    AppNavigator *navigator = co_await std::move(lookup);
    if (!navigator)
        co_return false;
    QCoro::Task<void> dialog = AppUpdateRequiredDialog::show(navigator);
    co_await std::move(dialog);
    co_return true;
}

QCoro::Task<bool> showUpdateAvailable(QString version)
{
    QCoro::Task<AppNavigator *> lookup = findRootNavigator();
    AppNavigator *navigator = co_await std::move(lookup);
    if (!navigator)
        co_return false;
    QCoro::Task<bool> dialog = AppUpdateAvailableDialog::show(navigator, version);
    co_await std::move(dialog);
    co_return true;
}

bool isCurrentUserRoot()
{
    const std::optional<AppUser> &user = AuthController::instance().currentUser();
    return user && UserEditPolicy::isRootUser(*user);
}

// The organisation settings of the signed-in tenant into the store, then followed live. The
// sync stops in the session clear of the authentication controller.
QCoro::Task<void> loadOrganizationSettings()
{
    OrganizationSettingsPersistenceService &service = AppRepositoryRegistry::organizationSettings();
    QCoro::Task<void> load = service.loadInto(AppSettings::instance(), /*syncRemote*/ true);
    co_await std::move(load);
    service.startRemoteSync(AppSettings::instance());
}

AuthSessionHooks authSessionHooks()
{
    AuthSessionHooks hooks;
    hooks.registerRevocationCallback = [](std::function<QCoro::Task<void>()> signOut) {
        SessionController::instance().setRemoteSignOutCallback(std::move(signOut));
    };
    hooks.prefetchDeviceContext = [] { DetachedTask::start(SessionController::instance().prefetchDeviceContext()); };
    hooks.beginVoluntarySignOut = [] { SessionController::instance().beginVoluntarySignOut(); };
    hooks.endVoluntarySignOut = [] { SessionController::instance().endVoluntarySignOut(); };
    hooks.endRemoteRevocation = [] { SessionController::instance().endRemoteRevocation(); };
    hooks.releaseSession = [](bool recordLogoutEvent) {
        return SessionController::instance().release(recordLogoutEvent);
    };
    hooks.claimSession = [](QString uid) { return SessionController::instance().claimAndBind(std::move(uid)); };
    hooks.clearRevocationNotice = [] { SessionRevocationNoticeStore::instance().clear(); };
    hooks.deletePushTokenIfNeeded = [] { return features::notifications::PushNotificationController::instance().deleteTokenIfNeeded(); };
    hooks.resetPushController = [] { features::notifications::PushNotificationController::instance().reset(); };
    hooks.stopNotificationInbox = [] { features::notifications::DesktopNotificationInboxController::instance().stopListening(); };
    hooks.resetListControllers = []() -> QCoro::Task<void> {
        co_await features::offers::OffersListController::instance().reset();
        co_await features::orders::OrdersListController::instance().reset();
        features::assembly_plan::AssemblyPlanController::instance().reset();
        co_await features::settings::UsersController::instance().reset();
    };
    hooks.resetPostGateWork = [] { AuthPostGateController::instance().reset(); };
    hooks.scheduleFreshSignIn = [](const QString &uid) { AuthPostGateController::instance().scheduleFreshSignIn(uid); };
    hooks.scheduleColdStartRestore = [](const QString &uid) {
        AuthPostGateController::instance().scheduleColdStartRestore(uid);
    };
    hooks.forgetConnectivityVerification = [] { FirebaseConnectivityGuard::forgetVerifiedAccess(); };
    hooks.stopTemplateWatch = [] { DetachedTask::start(features::calculator::ConfiguratorTemplateController::instance().stopWatching()); };
    hooks.clearTenantCaches = [] {
        features::offers::LocalOfferRepository::clearFirmCaches();
        features::offers::LocalDiscountRequestRepository::clearFirmCaches();
        features::orders::OrderRepositories::clearFirmCaches();
        features::assembly_plan::AssemblyReservationRepositories::clearFirmCaches();
    };
    hooks.navigator = [] { return NavigationService::navigator(); };
    hooks.resetToDefaultTab = [] { AppShellController::instance().resetToDefaultTab(); };
    hooks.releaseInputFocus = [] {
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
    };
    hooks.showSignIn = [](AppNavigator *navigator) {
        if (navigator)
            navigator->pushAndRemoveAll(makeLoginRoute());
    };
    hooks.showHome = [](AppNavigator *navigator) {
        if (navigator)
            navigator->pushAndRemoveAll(makeAppShellRoute());
    };
    return hooks;
}

AuthPostGateSteps postGateSteps()
{
    AuthPostGateSteps steps;
    steps.claimSession = [](QString uid) { return SessionController::instance().claimAndBind(std::move(uid)); };
    steps.validateSession = [](QString uid) { return SessionController::instance().validateAndBind(std::move(uid)); };
    steps.signOutFromRemoteRevocation = [] { return AuthController::instance().signOutFromRemoteSessionRevocation(); };
    steps.isDesktopInboxSupported = [] { return features::notifications::NotificationPlatformPolicy::isDesktopInboxSupported(); };
    steps.startNotificationInbox = [] { return features::notifications::DesktopNotificationInboxController::instance().startListening(); };
    steps.loadOrganizationSettings = loadOrganizationSettings;
    steps.syncMinRequiredVersion = [](bool isRoot) {
        return AppRepositoryRegistry::appConfig().syncMinRequiredVersionForUser(isRoot);
    };
    steps.shouldBlockUser = [] { return AppVersionGateService::instance().shouldBlockUser(isCurrentUserRoot()); };
    steps.optionalUpdateRecommendedVersion = [] {
        return AppVersionGateService::instance().optionalUpdateRecommendedVersion();
    };
    steps.showUpdateRequired = showUpdateRequired;
    steps.showUpdateAvailable = showUpdateAvailable;
    steps.refreshExchangeRates = [] { return ExchangeRateController::instance().tryRefreshIfStaleOrUseStoredRates(); };
    steps.checkNetwork = []() -> QCoro::Task<void> {
        QCoro::Task<ConnectivityCheckResult> check = NetworkController::instance().checkNow();
        co_await std::move(check);
    };
    return steps;
}

// The error rules drop a refusal that a sign-out in progress, or nobody being signed in,
// explains.
void installErrorSessionState()
{
    AppErrorHandler::SessionState session;
    session.isSignedIn = [] { return AuthController::instance().isSignedIn(); };
    session.isEndingSession = [] {
        const SessionController &sessions = SessionController::instance();
        return sessions.isRemoteRevocationInProgress() || sessions.isVoluntarySignOutInProgress();
    };
    session.isAuthFirestoreAccessError = [](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const AuthFirestorePermissionDeniedException &) {
            return true;
        } catch (const AuthFirestoreUnavailableException &) {
            return true;
        } catch (...) {
            return false;
        }
    };
    AppErrorHandler::setSessionState(std::move(session));
}

// The offers list runs from the moment its tab opens, and is started again when the back end is
// reachable after a block (a list still running for the same user is kept); sign-out resets it
// through the session hooks above.
void installOffersList()
{
    AppShellController::instance().setOffersWatchStarter(
        [] { DetachedTask::start(features::offers::OffersListController::instance().startWatching()); });
    ConnectivityRefreshCoordinator::setListStarters({
        [] { return features::offers::OffersListController::instance().startWatching(); },
        [] { return features::orders::OrdersListController::instance().startWatching(); },
    });
    // A tapped card opens the offer's detail page; the list shows only offers the user may see.
    features::offers::OffersListController::Hooks listHooks = features::offers::OffersListController::hooks();
    listHooks.openOfferDetail = [](QWidget *context, features::offers::Offer offer) {
        return features::offers::OfferDetailPage::open(context, std::move(offer));
    };
    features::offers::OffersListController::setHooks(std::move(listHooks));
    // The offer screens' pointer to an empty company profile opens its settings page.
    features::offers::OfferCompanyProfileHint::setOpener(
        [](QWidget *context) { return features::settings::OfferCompanyProfilePage::open(context); });
    // The orders tab's link to the installation calendar.
    features::orders::OrdersAssemblyPlanToolbarLink::setOpener(
        [](QWidget *context) { return features::assembly_plan::AssemblyPlanPage::open(context); });
    // A created offer opens on its detail page above the offers tab.
    features::offers::OfferPostCreationNavigation::install();
    // Creating an offer makes its PDF, shows it above the offers tab and sends the archive
    // e-mail; the create-offer form offers its PDF preview.
    features::offers::OfferDeliverablesService::install();
    // Saving new pricing for a pending discount request completes it; the create-offer form
    // lets a sales user ask for a discount before the offer is stored.
    features::offers::DiscountRequestEditFollowUps::install();
    features::offers::OfferCreationDiscountRequestFlow::install();
}

// The revision detail screen edits its revision offer's pricing the way the offer detail does; this
// stands for the offer page there, on the revision screen's widget.
class RevisionOfferPricingHost : public features::offers::OfferDetailActionHost {
public:
    RevisionOfferPricingHost(QWidget *screen, features::offers::Offer offer)
        : screen_(screen)
        , offer_(std::move(offer))
    {
    }

    QWidget *hostWidget() override { return screen_.data(); }
    bool isOpen() const override { return !screen_.isNull(); }
    const features::offers::Offer &offer() const override { return offer_; }
    void setOffer(features::offers::Offer offer) override { offer_ = std::move(offer); }
    std::optional<AppUser> currentUser() const override { return AuthController::instance().currentUser(); }
    const QList<features::offers::OfferLinkedOrder> &linkedOrders() const override { return linkedOrders_; }
    const std::optional<features::offers::DiscountRequest> &pendingDiscountRequest() const override { return noRequest_; }
    bool isOpeningPdf() const override { return false; }
    void setOpeningPdf(bool) override {}
    bool isDeleting() const override { return false; }
    void setDeleting(bool) override {}
    bool isEditingPricing() const override { return editing_; }
    void setEditingPricing(bool value) override { editing_ = value; }
    bool isDiscountActionRunning() const override { return false; }
    void setDiscountActionRunning(bool) override {}
    QCoro::Task<void> reloadDiscountRequestState() override { co_return; }
    QCoro::Task<void> reloadLinkedOrders() override { co_return; }
    void closePage() override {}

private:
    QPointer<QWidget> screen_;
    features::offers::Offer offer_;
    QList<features::offers::OfferLinkedOrder> linkedOrders_;
    std::optional<features::offers::DiscountRequest> noRequest_;
    bool editing_ = false;
};

// The order detail leads to the offer it follows, to the access sheet of the offers, to the
// order's accounting and work order, and to its revisions.
void installOrderDetail()
{
    features::orders::OrderDetailScreens screens = features::orders::OrderDetailScreens::current();
    screens.openLinkedOffer = [](QWidget *context, features::offers::Offer offer) -> QCoro::Task<void> {
        QCoro::Task<bool> opening = features::offers::OfferDetailPage::openChecked(context, std::move(offer));
        co_await std::move(opening);
    };
    screens.openRecordAccess = [](QWidget *context, features::orders::Order order,
                                  std::function<void(const QStringList &)> onSaved) -> QCoro::Task<void> {
        features::offers::RecordAccessSheetConfig config;
        config.target = features::offers::RecordAccessTarget::order;
        config.recordId = order.id;
        config.creatorUserId = order.createdByUserId;
        config.visibleToUserIds = order.visibleToUserIds;
        const QString active = order.activeSourceOfferId.value_or(QString()).trimmed();
        config.sourceOfferId = active.isEmpty() ? order.sourceOfferId : active;
        config.onSaved = std::move(onSaved);
        QFuture<void> closed = features::offers::showRecordAccessSheet(std::move(config), context);
        co_await closed;
    };
    screens.openRevisionDetail = &features::orders::OrderRevisionDetailPage::openForOrder;
    // A revision request: the order's tank in the configurator, whose action saves the request.
    screens.launchRevisionRequest = &features::orders::OrderRevisionLauncher::launchRevisionRequest;
    // A revision offer: the sales set-up, then price adjustment, which stores the offer; the
    // revision (and its group) then takes it over.
    screens.launchSalesOffer = &features::orders::OrderRevisionLauncher::launchSalesOffer;
    screens.openAccounting = [](QWidget *context, features::orders::Order order,
                                features::orders::FinancialRecord record) -> QCoro::Task<void> {
        QCoro::Task<bool> opening =
            features::orders::OrderAccountingDetailPage::open(context, std::move(order), std::move(record));
        co_await std::move(opening);
    };
    screens.openWorkOrder = [](QWidget *context, features::orders::Order order) -> QCoro::Task<void> {
        QCoro::Task<void> opening = features::orders::OrderWorkOrderDetailPage::open(context, std::move(order));
        co_await std::move(opening);
    };
    features::orders::OrderDetailScreens::install(std::move(screens));
    features::orders::OrderRevisionLauncher::install();
    features::orders::OrderRevisionLauncher::SalesOfferScreens salesScreens;
    salesScreens.openSalesSetup = &features::orders::OrderRevisionSalesSetupPage::open;
    salesScreens.buildPriceAdjustment = [](features::offers::RevisionOfferContext context) -> QWidget * {
        return new features::offers::PriceAdjustmentPage(std::move(context));
    };
    features::orders::OrderRevisionLauncher::setSalesOfferScreens(std::move(salesScreens));
    features::offers::PriceAdjustmentPage::setRevisionOfferAttacher(&features::orders::OrderRevisionLauncher::attachRevisionOffer);

    features::orders::OrderRevisionDetailScreens revisionScreens;
    revisionScreens.openOffer = [](QWidget *context, features::offers::Offer offer) -> QCoro::Task<void> {
        QCoro::Task<bool> opening = features::offers::OfferDetailPage::openChecked(context, std::move(offer));
        co_await std::move(opening);
    };
    revisionScreens.editPricing = [](QWidget *context,
                                     features::offers::Offer offer) -> QCoro::Task<std::optional<features::offers::Offer>> {
        // The revision offer is linked to an active order by its nature.
        auto host = std::make_shared<RevisionOfferPricingHost>(context, offer);
        QCoro::Task<std::optional<features::offers::Offer>> editing =
            features::offers::OfferDetailNavigationHandler::openEditPricing(*host, true, std::move(offer));
        std::optional<features::offers::Offer> saved = co_await std::move(editing);
        co_return saved;
    };
    features::orders::OrderRevisionDetailScreens::install(std::move(revisionScreens));

    // Those two screens are made of the offer detail's cards, the price currency switch and the
    // configurator's tank drawing.
    features::orders::OrderDocumentViews views;
    views.sectionCard = [](const QString &titleKey, const QList<features::offers::OfferDetailInfoRow> &rows) -> QWidget * {
        return new features::offers::OfferDetailSectionCard(titleKey, rows);
    };
    views.sectionTitle = [](const QString &titleKey) -> QWidget * {
        auto *title = new features::offers::OfferDetailSectionTitle(titleKey);
        title->setContentsMargins(4, 0, 4, 0);
        return title;
    };
    views.currencyToggle = [](PriceCurrency selected, std::function<void(PriceCurrency)> onChanged) -> QWidget * {
        return new features::parameters::PriceCurrencyToggle(selected, std::move(onChanged));
    };
    views.tankDrawing = [](double b, double a, double h) -> QWidget * {
        return new features::calculator::Tank3DVisualizer(b, a, h);
    };
    features::orders::OrderDocumentViews::install(std::move(views));
}

// The reports tab's currency switch is the parameters' price currency toggle.
void installReporting()
{
    features::reporting::ReportingViews views;
    views.currencyToggle = [](PriceCurrency selected, std::function<void(PriceCurrency)> onChanged) -> QWidget * {
        return new features::parameters::PriceCurrencyToggle(selected, std::move(onChanged));
    };
    features::reporting::ReportingViews::install(std::move(views));
}

// The configurator's primary action opens price adjustment for a new offer; on the phone layouts
// price adjustment offers the configurator's share-with-prices button.
void installPriceAdjustment()
{
    features::calculator::configuratorNavigationHooks().buildPriceAdjustmentPage = [] {
        return new features::offers::PriceAdjustmentPage;
    };
    features::offers::PriceAdjustmentFooterActions::setSharePriceButtonFactory(
        [](std::function<features::calculator::ConfiguratorSharePricingOverlay()> pricingOverlay) -> QWidget * {
            return new features::calculator::ConfiguratorSharePriceButton(std::move(pricingOverlay));
        });
}

// The copy of the older single-firm layout runs while a tenant is resolved at sign-in.
void installLegacyMigration()
{
    TenantResolverService::LegacyMigration migration;
    migration.isComplete = [](const QString &companyId) { return FirestoreLegacyMigrationState::isComplete(companyId); };
    migration.migrateIfNeeded = [](QString companyId) -> QCoro::Task<void> {
        FirestoreLegacyMigrationService service;
        QCoro::Task<void> copy = service.migrateIfNeeded(std::move(companyId));
        co_await std::move(copy);
    };
    TenantResolverService::setLegacyMigration(std::move(migration));
}

// In the embedded mode this process is the back end, so it brings the back end's rules, index
// hints, callables and triggers, before the store opens. Without the back-end channel (a test
// that runs the wiring alone) there is nothing to serve.
void installBackEndFunctions()
{
    const auto name = QString::fromLatin1(plugins::channels::kFirebaseCore);
    if (!engine::ChannelRegistry::instance().isServed(name))
        return;
    const auto core = engine::ChannelRegistry::instance().lookup<cloud::BackEnd>(name);
    cloud::BackEndRegistry backEnd = core->backEnd();
    BackEndFeatures::registerIn(backEnd);
}

// The settings tab is the settings home; the rows and pictures that belong to the accounts
// feature are put on it from here.
void installSettingsHome()
{
    using features::settings::SettingsPage;
    AppShellPage::setTabPageFactory(AppShellController::kSettingsTab, [] { return new SettingsPage; });
    SettingsPage::setDeleteAccountRowFactory(
        [](const AppUser &user) -> QWidget * { return new features::auth::SettingsDeleteAccountButton(user); });
    // The parameters and price pages ask before unsaved edits are left behind; the guard is the
    // settings home's, which the parameters feature cannot reach itself.
    SettingsPage::setEntryPageFactory(SettingsPage::Entry::parameters, [] {
        auto *page = new features::parameters::ParametersPage;
        return new features::settings::SettingsUnsavedChangesGuard(
            [page] { return page->controller().hasValidChanges() && !page->isSaving(); },
            [page] { return page->saveParameters(); }, page);
    });
    SettingsPage::setEntryPageFactory(SettingsPage::Entry::rawMaterials, [] {
        auto *page = new features::parameters::RawMaterialsPage;
        return new features::settings::SettingsUnsavedChangesGuard([page] { return page->hasUnsavedChanges(); },
                                                                   [page] { return page->save(); }, page);
    });
    SettingsPage::setEntryPageFactory(SettingsPage::Entry::services, [] {
        auto *page = new features::parameters::ServicesPage;
        return new features::settings::SettingsUnsavedChangesGuard([page] { return page->hasUnsavedChanges(); },
                                                                   [page] { return page->save(); }, page);
    });
    // Announcements live in their own feature; the settings home only links to them and shows
    // the signed-in user's unread count beside the link.
    SettingsPage::setEntryPageFactory(SettingsPage::Entry::announcements,
                                      [] { return new features::announcements::AnnouncementsPage; });
    SettingsPage::setAnnouncementsBadgeFactory([] { return new features::announcements::AnnouncementUnreadBadge; });
    // A clicked announcement notification opens the detail with the id alone; the page shows the
    // document once it arrives.
    features::notifications::NotificationNavigationService::instance().hooks().pushAnnouncementDetail =
        [](QString announcementId) -> QCoro::Task<void> {
        QCoro::Task<void> open =
            features::announcements::AnnouncementDetailPage::open(NavigationService::navigator(), std::move(announcementId));
        co_await std::move(open);
    };
}

// The orders list runs from the moment its tab opens, and is started again when the back end is
// reachable after a block; sign-out resets it through the session hooks above. The offers its
// orders were made from carry the back end's mark of an active order themselves.
void installOrdersList()
{
    using features::orders::OrdersListController;
    AppShellController::instance().setOrdersWatchStarter(
        [] { DetachedTask::start(OrdersListController::instance().startWatching()); });
    OrdersListController::Hooks hooks = OrdersListController::hooks();
    hooks.openOrderDetail = [](QWidget *context, features::orders::Order order,
                               std::function<void(const features::orders::Order &)> onOrderUpdated) -> QCoro::Task<void> {
        QCoro::Task<void> shown = features::orders::OrderDetailPage::open(context, std::move(order), std::move(onOrderUpdated));
        co_await std::move(shown);
    };
    OrdersListController::setHooks(std::move(hooks));
    // The assembly plan opens the same order screen; it may not include the orders' pages.
    features::assembly_plan::AssemblyPlanController::setOrderDetailOpener(
        [](QWidget *context, features::orders::Order order,
           std::function<void(const features::orders::Order &)> onOrderUpdated) -> QCoro::Task<void> {
            QCoro::Task<void> shown = features::orders::OrderDetailPage::open(context, std::move(order), std::move(onOrderUpdated));
            co_await std::move(shown);
        });
    // Orders made from an offer show in the tab at once, without waiting for the live list.
    features::orders::CreateOrderSubmitHandler::setOrdersListReload(
        [] { return OrdersListController::instance().loadOrders(); });
}

// Desktop notifications go to the session bus's notification service, else to the tray; a
// click opens the offer on its detail page. The preferences page is a settings entry.
void installNotifications()
{
    using namespace features::notifications;
    DesktopLocalNotificationService::instance().setPlatform(
        std::make_shared<FreedesktopNotificationPlatform>(std::make_shared<TrayNotificationPlatform>()));
    NotificationNavigationHooks &hooks = NotificationNavigationService::instance().hooks();
    hooks.navigatorReady = [] { return NavigationService::navigator() != nullptr; };
    hooks.openOrdersTab = [] { AppShellController::instance().openOrdersTab(); };
    hooks.openOffersTab = [] { AppShellController::instance().openOffersTab(); };
    hooks.openSettingsTab = [] { AppShellController::instance().openSettingsTab(); };
    hooks.pushOfferDetail = [](features::offers::Offer offer) -> QCoro::Task<void> {
        QCoro::Task<void> open = features::offers::OfferDetailPage::open(NavigationService::navigator(), std::move(offer));
        co_await std::move(open);
    };
    // An order the viewer may not see, or one that is gone, leaves the orders tab alone on screen;
    // a failing look-up reaches the error handler.
    hooks.pushOrderDetailIfVisible = [](QString orderId, AppUser viewer) -> QCoro::Task<void> {
        QCoro::Task<std::optional<features::orders::Order>> reading =
            AppRepositoryRegistry::orderRepository().getOrderById(std::move(orderId), viewer);
        const std::optional<features::orders::Order> order = co_await std::move(reading);
        if (!order || !features::orders::OrderVisibility::canViewOrder(*order, viewer))
            co_return;
        QCoro::Task<void> open = features::orders::OrderDetailPage::open(NavigationService::navigator(), *order);
        co_await std::move(open);
    };
    using features::settings::SettingsPage;
    SettingsPage::setNotificationsVisibility(
        [](const AppUser &user) { return NotificationPreferencesService::isSettingsAvailableFor(user); });
    SettingsPage::setEntryPageFactory(SettingsPage::Entry::notifications, [] {
        auto *page = new NotificationPreferencesPage;
        return new features::settings::SettingsUnsavedChangesGuard([page] { return page->hasUnsavedChanges(); },
                                                                   [page] { return page->save(); }, page);
    });
}

// The users list and the user form (also the account card's own record) live in settings; the
// avatar and the photo picker they show are the accounts feature's.
void installUserAdministration()
{
    using features::settings::SettingsPage;
    SettingsPage::setUsersPageFactory([](bool readOnly) -> QWidget * { return new features::settings::UsersPage(readOnly); });
    SettingsPage::setAccountPageFactory([](const AppUser &user) -> QWidget * { return new features::settings::UserFormPage(user); });
    UserAdminWidgets::install();
}

} // namespace

void installAppWiring()
{
    // Before anything asks the registry, so its one pass builds the accounts' repositories too.
    AccountRepositories::install();
    features::offers::OfferRepositories::install();
    features::orders::OrderRepositories::install();
    features::assembly_plan::AssemblyReservationRepositories::install();
    AuthController::instance().setHooks(authSessionHooks());
    AuthPostGateController::instance().setSteps(postGateSteps());
    AppShellPage::setAfterFirstFrame([] { AuthPostGateController::instance().startScheduled(); });
    AppShellPage::setTabPageFactory(AppShellController::kConfiguratorTab,
                                    [] { return new features::calculator::TankConfiguratorPage; });
    AppShellPage::setTabPageFactory(AppShellController::kOffersTab,
                                    [] { return new features::offers::OffersListPage; });
    AppShellPage::setTabPageFactory(AppShellController::kOrdersTab, [] { return new features::orders::OrdersPage; });
    AppShellPage::setTabPageFactory(AppShellController::kReportingTab,
                                    [] { return new features::reporting::ReportingPage; });
    installReporting();
    installSettingsHome();
    installUserAdministration();
    installNotifications();
    features::calculator::TankConfiguratorControlsCard::setTemplatesButtonFactory(
        [] { return new features::calculator::ConfiguratorTemplatesButton; });
    installErrorSessionState();
    installLegacyMigration();
    installOffersList();
    OfferOrderLinks::install();
    AssemblyPlanOrderLinks::install();
    installOrdersList();
    installOrderDetail();
    installPriceAdjustment();
    installBackEndFunctions();
}

void installApplication()
{
    AppErrorDialog::installAsErrorPresenter();
    installAppWiring();
    AppBootstrap::setErrorHandlerInstaller(&AppErrorHandler::install);
    AppBootstrap::setConfiguratorPreferencesLoader(
        [] { return features::calculator::tankConfigController().loadPersistedPreferences(); });
}

} // namespace app
