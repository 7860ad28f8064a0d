/*
 * Builds the calendar page around a controller and keeps the two in step. The constructor wires
 * the body's callbacks to the controller and to the action flows, then subscribes to changes.
 * Changes of the controller, user, theme or language arm one timer, and its timeout leads to
 * refreshNow(), which copies the controller's state into the body and updates the header action
 * and the input blocker. Apart from what a drag or an open dialog holds, the state lives in the
 * controller, so a callback changes the controller and the redraw follows from its signal.
 */
#include "features/assembly_plan/pages/assembly_plan_page.h"

#include "common/widgets/app_input_blocker.h"
#include "common/widgets/vyrel_button.h"
#include "core/localization/label_translation.h"
#include "core/utils/detached_task.h"
#include "features/assembly_plan/controllers/assembly_plan_controller.h"
#include "features/assembly_plan/pages/assembly_plan_page_actions.h"
#include "features/assembly_plan/pages/assembly_plan_page_body.h"
#include "features/assembly_plan/services/assembly_plan_placement_ops.h"
#include "features/assembly_plan/services/assembly_plan_reservation_ops.h"
#include "features/assembly_plan/utils/assembly_plan_policy.h"
#include "features/assembly_plan/widgets/assembly_plan_tile_drag.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/auth/utils/current_user.h"
#include "features/reporting/domain/reporting_period_resolver.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_page_route.h"
#include "ui/scaffold/app_nested_page_header.h"
#include "ui/scaffold/app_page_scaffold.h"
#include "ui/theme/korvaline_vyrel_header_action.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QCoroFuture>
#include <QFuture>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace features::assembly_plan {

namespace {

constexpr char32_t kCurrentPeriodGlyph = 0xE8DF; // today
// While a drag runs the plan waits with its redraw: the dragged tile must outlive the drag.
constexpr int kRefreshDuringDragMs = 50;

// Handed to the body as a function as well, so the rights are looked up at each call and not
// frozen when the page is built.
bool mayWriteNow()
{
    return AssemblyPlanPolicy::canWriteReservations(auth::CurrentUser::get());
}

} // namespace

AssemblyPlanPage::AssemblyPlanPage(QWidget *parent)
    : AssemblyPlanPage(AssemblyPlanController::instance(), parent)
{
}

AssemblyPlanPage::AssemblyPlanPage(AssemblyPlanController &plan, QWidget *parent)
    : QWidget(parent)
    , controller_(plan)
    , refresh_(new QTimer(this))
{
    setObjectName(QStringLiteral("assemblyPlanPage"));
    refresh_->setSingleShot(true);
    // A zero interval fires once control is back in the event loop, so several changes made in one
    // go end in a single redraw.
    refresh_->setInterval(0);
    connect(refresh_, &QTimer::timeout, this, [this] {
        if (AssemblyPlanTileDrag::isAnyDragActive()) {
            // start() with an argument also changes the timer's interval, so the wait repeats
            // every 50 ms until the drag is over.
            refresh_->start(kRefreshDuringDragMs);
            return;
        }
        // Undoes the 50 ms left by a drag; otherwise later calls of start() without an argument
        // would keep that delay.
        refresh_->setInterval(0);
        refreshNow();
    });

    // The flows below need the page as their context, so they are skipped once it is gone. The
    // controller is held as a plain pointer and must outlive these callbacks.
    QPointer<AssemblyPlanPage> self(this);
    AssemblyPlanController *controller = &controller_;
    AssemblyPlanDayContext day;
    day.addReservation = [self, controller](const QString &dateKey) {
        if (self)
            DetachedTask::start(AssemblyPlanPageActions::createReservation(self, *controller, dateKey));
    };
    day.openReservation = [self, controller](const AssemblyReservation &reservation) {
        if (self)
            DetachedTask::start(AssemblyPlanPageActions::openReservationActions(mayWriteNow(), self, *controller, reservation));
    };
    day.openOrder = [self, controller](const orders::Order &order) {
        if (self)
            DetachedTask::start(AssemblyPlanPageOrderActions::openOrderActions(self, *controller, order));
    };
    // Unlike the taps above, a drop is not detached: the operation's result goes back to the
    // caller.
    day.placeItem = [controller](AssemblyPlanOrderDrag::Payload payload, QString dateKey, qsizetype index) {
        return AssemblyPlanPlacementOps::placePlanItem(*controller, std::move(payload), std::move(dateKey), index);
    };
    day.orderById = [controller](const QString &id) { return AssemblyPlanReservationOps::orderById(*controller, id); };
    // Searches the controller's current list, so a reservation deleted in the meantime gives
    // nullopt, not an outdated copy.
    day.reservationById = [controller](const QString &id) -> std::optional<AssemblyReservation> {
        for (const AssemblyReservation &reservation : controller->reservations())
            if (reservation.id == id)
                return reservation;
        return std::nullopt;
    };
    day.mayWrite = mayWriteNow;
    day.isBusy = [controller] { return controller->isBusy(); };

    AssemblyPlanPageBody::Callbacks callbacks;
    callbacks.setPeriodType = [controller](reporting::ReportingPeriodType type) { controller->setPeriodType(type); };
    callbacks.previous = [controller] { controller->goToPreviousPeriod(); };
    callbacks.next = [controller] { controller->goToNextPeriod(); };
    callbacks.current = [controller] { controller->goToCurrentPeriod(); };
    callbacks.selectDateKey = [controller](const QString &key) { controller->selectDateKey(key); };
    body_ = new AssemblyPlanPageBody(std::move(callbacks), std::move(day));

    auto *action = new VyrelButton(VyrelButton::Variant::outline, QString(), nullptr);
    action->setObjectName(QStringLiteral("assemblyPlanCurrentPeriodAction"));
    action->setLeadingIcon(AppIconData::duziva(kCurrentPeriodGlyph), 16);
    VyrelButton::StyleDelta delta;
    delta.contentHeight = 32;
    delta.horizontalInset = 12;
    action->setStyleDelta(delta);
    currentAction_ = action;
    // The button gets a host of its own so that the fade and the mouse setting in
    // refreshCurrentAction() apply to the whole header slot.
    currentActionHost_ = new QWidget;
    auto *actionRow = new QHBoxLayout(currentActionHost_);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->addWidget(action);

    auto *header = new AppNestedPageHeader(LabelTranslation::translate(QStringLiteral("assembly_plan_title")),
                                           std::nullopt, {currentActionHost_}, true, [this] { AppNavigator::popRouteOf(this); });
    header->setObjectName(QStringLiteral("assemblyPlanHeader"));
    back_ = header->backAction();
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(new AppPageScaffold(body_, header));
    // Over everything, the header and its back action included.
    blocker_ = new AppInputBlocker(this, QStringLiteral("assemblyPlanInputBlocker"));

    connect(&controller_, &AssemblyPlanController::changed, this, &AssemblyPlanPage::scheduleRefresh);
    connect(&auth::AuthController::instance(), &auth::AuthController::currentUserChanged, this,
            &AssemblyPlanPage::scheduleRefresh);
    VyrelThemeScope::followTheme(this, [this] { scheduleRefresh(); });
    VyrelThemeScope::followLanguage(this, [this] { scheduleRefresh(); });

    // Every visit opens on the period holding today, in the kind of period last chosen.
    controller_.goToCurrentPeriod();
    controller_.startWatching();
    // Draws at once so that the page does not first appear empty. It also stops the timer if the
    // two calls above have armed it, which saves a second redraw.
    refreshNow();
}

// Completes at once, without a page, when the context is null or has no navigator. Otherwise it
// waits until the route closes and ignores the route's result.
QCoro::Task<void> AssemblyPlanPage::open(QWidget *context)
{
    AppNavigator *navigator = context ? AppNavigator::of(context) : nullptr;
    if (!navigator)
        co_return;
    QFuture<QVariant> closed = navigator->push(new AppPageRoute([]() -> QWidget * { return new AssemblyPlanPage; }));
    co_await closed;
}

void AssemblyPlanPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The blocker is not in the layout, so it has to follow the page's size by hand.
    blocker_->setGeometry(rect());
}

void AssemblyPlanPage::scheduleRefresh()
{
    // A running timer is left alone: restarting it would let a stream of changes keep pushing the
    // redraw back, and would start the wait during a drag afresh.
    if (!refresh_->isActive())
        refresh_->start();
}

void AssemblyPlanPage::refreshNow()
{
    // This draw covers whatever a pending one would have shown. A direct call does not wait for a
    // drag to end; only the timer's path does.
    refresh_->stop();
    AssemblyPlanPageBody::State state;
    state.periodType = controller_.periodType();
    state.period = controller_.activePeriod();
    state.dayGroups = controller_.dayGroups();
    state.selectedDateKey = controller_.selectedDateKey();
    state.languageCode = LabelTranslation::currentLanguage();
    state.mayWrite = mayWriteNow();
    state.loading = controller_.isLoading();
    body_->setState(std::move(state));
    refreshCurrentAction();
    // Busy covers the whole page: taps, drags and the back action alike.
    blocker_->setVisible(controller_.isBusy());
    // isVisible() is also false while the page itself is not shown, so size and stacking are set
    // only when the blocker can be seen.
    if (blocker_->isVisible()) {
        blocker_->setGeometry(rect());
        blocker_->raise();
    }
}

void AssemblyPlanPage::refreshCurrentAction()
{
    // The constructor stores a VyrelButton here and nothing reassigns it, so the static cast
    // holds.
    auto *action = static_cast<VyrelButton *>(currentAction_);
    const bool month = controller_.periodType() == reporting::ReportingPeriodType::month;
    const QString label = LabelTranslation::translate(month ? QStringLiteral("assembly_plan_go_to_this_month")
                                                            : QStringLiteral("assembly_plan_go_to_this_week"));
    // The text is set even while the button is invisible, because it gives the slot its width.
    action->setText(label);
    // Resolves today in the kind of period being shown, so a month is compared with a month and a
    // week with a week. With today in March and April on show the keys differ, and the button
    // appears.
    const reporting::ReportingPeriod current =
        reporting::ReportingPeriodResolver::resolve(controller_.now(), controller_.periodType());
    const bool showingCurrent = current.key == controller_.activePeriod().key;
    // Kept in the header at its size, so the title does not shift when it comes and goes.
    auto *fade = qobject_cast<QGraphicsOpacityEffect *>(currentActionHost_->graphicsEffect());
    // The effect is created on the first refresh and reused afterwards; the host owns it.
    if (!fade) {
        fade = new QGraphicsOpacityEffect(currentActionHost_);
        currentActionHost_->setGraphicsEffect(fade);
    }
    fade->setOpacity(showingCurrent ? 0 : 1);
    // Opacity alone stops no input, so mouse, keyboard focus and the handler below are each
    // switched off and on with it.
    currentActionHost_->setAttribute(Qt::WA_TransparentForMouseEvents, showingCurrent);
    action->setFocusPolicy(showingCurrent ? Qt::NoFocus : Qt::StrongFocus);
    // Nothing for a screen reader to announce while it stands invisible.
    action->setAccessibleName(showingCurrent ? QString() : label);
    if (showingCurrent)
        action->setOnPressed(nullptr);
    else
        action->setOnPressed([controller = &controller_] { controller->goToCurrentPeriod(); });
}

} // namespace features::assembly_plan
