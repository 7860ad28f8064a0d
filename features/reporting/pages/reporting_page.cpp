/*
 * Builds the reporting tab: a period selector and, beneath it, one replaceable view holding a
 * skeleton, a notice or the cards. The page stores no figures; it reads them from the
 * ReportingController singleton at each redraw. Changes of period, currency, figures, loading,
 * rates, theme, language or signed-in user lead to scheduleRebuild, which folds them into one
 * posted rebuild. That picks the state, and rebuildContent swaps the view to match. The first show
 * starts firstLoad, whose progress returns through the same controller signals.
 */
#include "features/reporting/pages/reporting_page.h"

#include "common/dashboard/dashboard_empty_state.h"
#include "common/dashboard/dashboard_list_skeleton.h"
#include "common/widgets/app_snack_bar.h"
#include "common/widgets/app_snack_bar_type.h"
#include "common/widgets/inset_padded_scroll_area.h"
#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "core/utils/app_clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/operation_timeout_exception.h"
#include "core/utils/timeout_exception.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/auth/utils/current_user.h"
#include "features/features_namespace.h"
#include "features/reporting/constants/reporting_constants.h"
#include "features/reporting/controllers/reporting_controller.h"
#include "features/reporting/services/reporting_access_policy.h"
#include "features/reporting/widgets/reporting_conversion_card.h"
#include "features/reporting/widgets/reporting_cost_breakdown_card.h"
#include "features/reporting/widgets/reporting_currency_toolbar.h"
#include "features/reporting/widgets/reporting_current_period_button.h"
#include "features/reporting/widgets/reporting_material_volume_section.h"
#include "features/reporting/widgets/reporting_period_selector.h"
#include "features/reporting/widgets/reporting_production_delivery_section.h"
#include "features/reporting/widgets/reporting_profitability_section.h"
#include "features/reporting/widgets/reporting_trend_chart_card.h"
#include "features/reporting/widgets/reporting_volume_chart_card.h"
#include "ui/application/app_error_handler.h"
#include "ui/navigation/navigation_service.h"
#include "ui/scaffold/app_tab_page_scaffold.h"
#include "ui/shell/app_shell_controller.h"
#include "ui/theme/vyrel_theme_scope.h"
#include "ui/utils/app_scroll_position.h"

#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

namespace features::reporting {

namespace {

const QString kTitleKey = QStringLiteral("reporting_title");
constexpr qreal kMaxContentWidth = 1000;
constexpr std::chrono::seconds kFirstLoadLimit{90};

// Copies the language, currency and rates as they stand now. The cards get this snapshot, so a
// later rate or currency change reaches them through a rebuild that creates new cards.
ReportingDisplaySettings displaySettings()
{
    const AppSettings &settings = AppSettings::instance();
    return ReportingDisplaySettings{LabelTranslation::currentLanguage(),
                                    ReportingController::instance().selectedDisplayCurrency(), settings.usdRate(),
                                    settings.eurRate()};
}

// The cards the user may see for `summary`, in the page's order.
QList<QWidget *> cardsFor(const std::optional<auth::AppUser> &user, const ReportingSummary &summary,
                          const QList<ReportingTrendPoint> &trend, const ReportingDisplaySettings &display)
{
    // The cards are created without a parent; the caller must put them in a layout at once so that
    // they gain an owner.
    QList<QWidget *> cards;
    const QString &language = display.languageCode;
    if (ReportingAccessPolicy::canViewCommercialCards(user)) {
        cards << new ReportingMaterialVolumeSection(QStringLiteral("reporting_offers_section"), summary.offers,
                                                    ReportingMaterialVolumeSection::offerKeys(), language);
        cards << new ReportingMaterialVolumeSection(QStringLiteral("reporting_orders_section"), summary.orders,
                                                    ReportingMaterialVolumeSection::orderKeys(), language);
        // first() and last() name the right sections because the list was empty before this block
        // and holds just these two here. A card added above this point would take one of the
        // names.
        cards.first()->setObjectName(QStringLiteral("reportingOffersSection"));
        cards.last()->setObjectName(QStringLiteral("reportingOrdersSection"));
        cards << new ReportingConversionCard(summary, language);
        cards << new ReportingTrendChartCard(trend);
        cards << new ReportingVolumeChartCard(summary, language);
    }
    cards << new ReportingProductionDeliverySection(summary.productionDelivery, language);
    // The toolbar appears when there is money to convert. With financial access, no profitability
    // section but some cost data, the result is toolbar plus cost card; with neither, the cost
    // card still comes, without a toolbar.
    const bool financial = ReportingAccessPolicy::canViewProfitability(user);
    const bool profitability = financial && summary.showProfitabilitySection();
    if (profitability || (financial && summary.costBreakdown.hasCostData())) {
        // The callback captures nothing and goes through the singleton, so it doesn't depend on
        // the page or on this short-lived toolbar. The new currency comes back as
        // displayCurrencyChanged, which redraws the cards.
        cards << new ReportingCurrencyToolbar(display, [](PriceCurrency currency) {
            ReportingController::instance().setSelectedDisplayCurrency(currency);
        });
    }
    if (profitability)
        cards << new ReportingProfitabilitySection(summary.displayProfitability(), trend, display);
    if (financial)
        cards << new ReportingCostBreakdownCard(summary.costBreakdown, summary.showCostBreakdown(), display);
    return cards;
}

} // namespace

// Creates the lasting widgets first, then connects the signals, and draws last, because rebuild()
// uses the selector, the button, the column and the scroll area.
ReportingPage::ReportingPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("reportingPage"));
    ReportingController &controller = ReportingController::instance();

    auto *content = new QWidget;
    column_ = new QVBoxLayout(content);
    column_->setSpacing(ReportingConstants::kCardSpacing);
    // The callbacks only tell the controller. The selector shows the new period once periodChanged
    // has led to a rebuild, which calls setPeriod on it.
    selector_ = new ReportingPeriodSelector(
        controller.periodType(), controller.activePeriod(),
        {[](ReportingPeriodType type) { ReportingController::instance().setPeriodType(type); },
         [] { ReportingController::instance().goToPreviousPeriod(); },
         [] { ReportingController::instance().goToNextPeriod(); }});
    column_->addWidget(selector_);
    // The scroll is the scaffold's body itself: the header's inset reaches it there.
    scroll_ = new InsetPaddedScrollArea(content, QMargins(16, 12, 16, 32), QStringLiteral("reportingScroll"));

    currentButton_ = new ReportingCurrentPeriodButton(controller.periodType(), controller.activePeriod(),
                                                      [] { ReportingController::instance().goToCurrentPeriod(); });
    scaffold_ = new AppTabPageScaffold(LabelTranslation::translate(kTitleKey), scroll_, {currentButton_}, nullptr,
                                       kMaxContentWidth, 0, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold_);

    // The braced list compiles only while its signals share one member pointer type; a signal with
    // other parameters needs its own connect. Passing this as receiver ends the connections when
    // the page is destroyed.
    for (auto signal : {&ReportingController::periodChanged, &ReportingController::displayCurrencyChanged,
                        &ReportingController::figuresChanged, &ReportingController::loadingChanged})
        connect(&controller, signal, this, &ReportingPage::scheduleRebuild);
    AppSettings &settings = AppSettings::instance();
    for (auto signal : {&AppSettings::usdRateChanged, &AppSettings::eurRateChanged})
        connect(&settings, signal, this, &ReportingPage::scheduleRebuild);
    connect(&VyrelThemeScope::instance(), &VyrelThemeScope::themeChanged, this, &ReportingPage::scheduleRebuild);
    connect(&auth::AuthController::instance(), &auth::AuthController::currentUserChanged, this,
            &ReportingPage::scheduleRebuild);
    VyrelThemeScope::followLanguage(this, [this] {
        scaffold_->setTitle(LabelTranslation::translate(kTitleKey));
        // The selector's segment labels and tooltips are built in the language of the moment.
        auto *selector = new ReportingPeriodSelector(
            ReportingController::instance().periodType(), ReportingController::instance().activePeriod(),
            {[](ReportingPeriodType type) { ReportingController::instance().setPeriodType(type); },
             [] { ReportingController::instance().goToPreviousPeriod(); },
             [] { ReportingController::instance().goToNextPeriod(); }});
        column_->replaceWidget(selector_, selector);
        selector_->deleteLater();
        // Must point to the new selector before the posted rebuild runs, since that sets
        // visibility and period through this pointer and the old widget is already due for
        // deletion.
        selector_ = selector;
        scheduleRebuild();
    });
    connect(&AppShellController::instance(), &AppShellController::selectedTabChanged, this, [this](int tab) {
        if (tab == AppShellController::kReportingTab)
            QTimer::singleShot(0, this, &ReportingPage::jumpToTop);
    });
    // Called directly rather than posted, so the page has a state view as soon as it is
    // constructed.
    rebuild();
}

ReportingPage::~ReportingPage() = default;

void ReportingPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (firstLoadStarted_)
        return;
    // Set before the timer is posted: a second show event arriving before the load begins then
    // returns early and starts no second load.
    firstLoadStarted_ = true;
    // After the first frame, as the tab appears.
    QTimer::singleShot(0, this, [this] { DetachedTask::start(firstLoad()); });
}

// Runs the first load under a time limit and reports the outcome. The page may be destroyed during
// the wait, so the code after it touches no members: it uses singletons, and reaches the page
// through the QPointer, which turns null on destruction.
QCoro::Task<void> ReportingPage::firstLoad()
{
    // The first load waits at most 90 seconds; the load itself runs on and still stores a late
    // answer when nothing newer was started meanwhile.
    const QPointer<ReportingPage> self(this);
    ReportingController &controller = ReportingController::instance();
    controller.setLoading(true);
    std::exception_ptr failure;
    bool timedOut = false;
    try {
        // The limit is converted from 90 seconds to 90000 milliseconds.
        QCoro::Task<void> limited = AppClock::instance().withTimeout(
            controller.loadSummary(), std::chrono::duration_cast<std::chrono::milliseconds>(kFirstLoadLimit));
        co_await limited;
    } catch (const TimeoutException &) {
        timedOut = true;
    } catch (const OperationTimeoutException &) {
        timedOut = true;
    } catch (...) {
        // Kept for later because co_await is not allowed inside a catch handler, and presenting
        // the error has to be awaited.
        failure = std::current_exception();
    }
    // Reached after success, timeout and failure alike, since the handlers above swallow the
    // exception. rebuild() tests loading first, so a flag left on would keep the skeleton over a
    // late answer.
    ReportingController::instance().setLoading(false);
    if (timedOut) {
        // Without a navigator the timeout passes with no message.
        if (NavigationService::navigator())
            AppSnackBar::show(self, LabelTranslation::translate(QStringLiteral("operation_timeout")), AppSnackBarType::alert);
    } else if (failure) {
        QCoro::Task<void> presenting = AppErrorHandler::present(failure);
        co_await presenting;
    }
}

void ReportingPage::scheduleRebuild()
{
    // A change made by a control on the page (the currency switch, a segment) arrives while that
    // control still handles its press; the page is redrawn afterwards.
    if (rebuildScheduled_)
        return;
    // Several signals in one turn cost one redraw: if both rates change together, the first posts
    // the timer and the second finds the flag set and returns.
    rebuildScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        // A rebuild() that ran in the meantime has lowered the flag, and the posted call then has
        // nothing left to do.
        if (rebuildScheduled_)
            rebuild();
    });
}

void ReportingPage::jumpToTop()
{
    scroll_->verticalScrollBar()->setValue(0);
}

void ReportingPage::rebuild()
{
    // Lowered before any work, so a change signalled during the redraw posts another one instead
    // of being dropped.
    rebuildScheduled_ = false;
    const ReportingController &controller = ReportingController::instance();
    const std::optional<auth::AppUser> user = auth::CurrentUser::get();
    const bool allowed = ReportingAccessPolicy::canAccessReporting(user);
    // Hidden rather than removed, so a later change of user can bring both controls back.
    selector_->setVisible(allowed);
    currentButton_->setVisible(allowed);
    // Access is decided before the controller's state counts. The hidden controls keep their old
    // period until a rebuild with access updates them.
    if (!allowed) {
        state_ = State::accessDenied;
        rebuildContent();
        return;
    }
    selector_->setPeriod(controller.periodType(), controller.activePeriod());
    currentButton_->setPeriod(controller.periodType(), controller.activePeriod());
    // The data state dereferences the controller's optional summary in rebuildContent, so empty()
    // must leave hasData false; otherwise a missing summary would get that far.
    const ReportingSummary summary = controller.summary().value_or(ReportingSummary::empty());
    // Loading wins over figures already present: during a reload with an old summary the page
    // shows the skeleton, not the old cards.
    if (controller.loading())
        state_ = State::loading;
    else if (summary.hasData)
        state_ = State::data;
    else
        state_ = State::noData;
    rebuildContent();
}

// Replaces the whole state view according to state_, which rebuild() must have set just before.
// Nothing inside the old view is updated in place.
void ReportingPage::rebuildContent()
{
    // Has to come before the old view is taken out, while the scroll bar still has the range of
    // the old content.
    AppScrollPosition::of(scroll_->verticalScrollBar()).hold();
    if (stateView_) {
        // Out of the page at once, so nothing finds the old cards; deleted once any handler
        // that led here has returned.
        column_->removeWidget(stateView_);
        stateView_->hide();
        // From here the view has no parent to delete it, so the deleteLater call below is what
        // frees it and its cards.
        stateView_->setParent(nullptr);
        stateView_->deleteLater();
        stateView_ = nullptr;
    }
    // These pointers belong to children of the view just discarded and would dangle after its
    // deletion. In the states without cards the list stays empty.
    cards_.clear();
    const ReportingController &controller = ReportingController::instance();
    auto *view = new QWidget;
    auto *cards = new QVBoxLayout(view);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(ReportingConstants::kCardSpacing);
    switch (state_) {
    case State::loading: {
        auto *skeleton = new DashboardListSkeleton;
        skeleton->setObjectName(QStringLiteral("reportingSkeleton"));
        cards->addWidget(skeleton);
        // The stretch takes the spare height and keeps the skeleton at the top; the notices below
        // get stretch 1 themselves and fill the space instead.
        cards->addStretch(1);
        break;
    }
    case State::noData: {
        auto *empty = new DashboardEmptyState(ReportingConstants::reportsIcon(), QStringLiteral("reporting_no_data_title"),
                                              QStringLiteral("reporting_no_data_message"));
        empty->setObjectName(QStringLiteral("reportingNoData"));
        cards->addWidget(empty, 1);
        break;
    }
    case State::data:
        cards_ = cardsFor(auth::CurrentUser::get(), *controller.summary(), controller.trend(), displaySettings());
        // The list is already in display order. Adding a card makes it a child of the view, so it
        // is deleted together with it at the next swap.
        for (QWidget *card : cards_)
            cards->addWidget(card);
        cards->addStretch(1);
        break;
    case State::accessDenied: {
        auto *denied = new DashboardEmptyState(ReportingConstants::reportsIcon(), QStringLiteral("reporting_access_denied"),
                                               QStringLiteral("reporting_access_denied_message"));
        denied->setObjectName(QStringLiteral("reportingAccessDenied"));
        cards->addWidget(denied, 1);
        break;
    }
    }
    stateView_ = view;
    // The old view has left the column, so appending puts the new one directly under the selector,
    // and stretch 1 gives it the remaining height.
    column_->addWidget(view, 1);
    // At once rather than on the layout's next turn, so the page never shows a gap.
    view->show();
}

} // namespace features::reporting
