/*
 * Keeps the process's one controller, which turns period navigation into paired loads of a summary
 * and a trend. The navigation methods replace the active period, signal it and then start a load,
 * so listeners know the new period before loading begins. Each load takes a number from a shared
 * counter, and its answers are stored only if that number is still the newest once both are in. A
 * change of the signed-in user raises the same counter, which disowns loads still on their way.
 */
#include "features/reporting/controllers/reporting_controller.h"

#include "core/utils/app_clock.h"
#include "core/utils/detached_task.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/features_namespace.h"
#include "features/reporting/services/reporting_service.h"
#include "features/reporting/domain/reporting_period_resolver.h"

#include <QDateTime>
#include <QPointer>

#include <exception>
#include <memory>

namespace features::reporting {

namespace {

std::unique_ptr<ReportingController> &slot()
{
    static std::unique_ptr<ReportingController> controller;
    return controller;
}

ReportingController::Source serviceSource()
{
    ReportingController::Source source;
    source.loadSummary = [](ReportingPeriod period) { return ReportingService::instance().loadSummary(std::move(period)); };
    source.loadTrend = [](ReportingPeriod period) { return ReportingService::instance().loadTrend(std::move(period)); };
    return source;
}

std::optional<QString> userIdOf(const std::optional<auth::AppUser> &user)
{
    if (!user)
        return std::nullopt;
    return user->id();
}

} // namespace

ReportingController &ReportingController::instance()
{
    if (!slot())
        slot().reset(new ReportingController(serviceSource()));
    return *slot();
}

// The new controller is built before the former one is destroyed. References taken from instance()
// earlier are invalid afterwards, and a load still running on the former controller ends at its
// QPointer check.
void ReportingController::resetInstanceForTesting(std::optional<Source> source)
{
    slot().reset(new ReportingController(source ? std::move(*source) : serviceSource()));
}

ReportingController::ReportingController(Source source)
    : source_(std::move(source))
    , activePeriod_(currentPeriod(ReportingPeriodType::month))
{
    // Read here so that the first change signal is compared with the user present at construction,
    // not with none.
    signedInUserId_ = userIdOf(auth::AuthController::instance().currentUser());
    connect(&auth::AuthController::instance(), &auth::AuthController::currentUserChanged, this,
            &ReportingController::followSignedInUser);
}

ReportingPeriod ReportingController::currentPeriod(ReportingPeriodType type)
{
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(AppClock::instance().nowMicroseconds() / 1000, Qt::UTC);
    return ReportingPeriodResolver::resolve(now, type);
}

void ReportingController::followSignedInUser()
{
    const std::optional<QString> id = userIdOf(auth::AuthController::instance().currentUser());
    // A signal that leaves the id as it was keeps the figures; a direct change from one user to
    // another drops them just as signing out does.
    if (id == signedInUserId_)
        return;
    signedInUserId_ = id;
    dropFigures();
}

void ReportingController::dropFigures()
{
    // A load still on its way belongs to the session that started it.
    ++requestCounter_;
    // Taken before the clearing, so that figuresChanged is emitted only when there was something
    // to remove.
    const bool hadFigures = summary_.has_value() || !trend_.isEmpty();
    summary_.reset();
    trend_.clear();
    // The disowned load will find its number outdated and leave the flag alone, so it has to be
    // lowered here.
    setLoading(false);
    if (hadFigures)
        Q_EMIT figuresChanged();
}

void ReportingController::goToNextPeriod()
{
    activePeriod_ = ReportingPeriodResolver::next(activePeriod_);
    Q_EMIT periodChanged();
    startLoad();
}

void ReportingController::goToPreviousPeriod()
{
    activePeriod_ = ReportingPeriodResolver::previous(activePeriod_);
    Q_EMIT periodChanged();
    startLoad();
}

void ReportingController::setPeriodType(ReportingPeriodType type)
{
    if (type == periodType_)
        return;
    periodType_ = type;
    activePeriod_ = currentPeriod(type);
    Q_EMIT periodChanged();
    startLoad();
}

void ReportingController::goToCurrentPeriod()
{
    activePeriod_ = currentPeriod(periodType_);
    Q_EMIT periodChanged();
    startLoad();
}

void ReportingController::setSelectedDisplayCurrency(PriceCurrency currency)
{
    if (currency == selectedDisplayCurrency_)
        return;
    selectedDisplayCurrency_ = currency;
    Q_EMIT displayCurrencyChanged();
}

void ReportingController::setLoading(bool loading)
{
    if (loading == loading_)
        return;
    loading_ = loading;
    Q_EMIT loadingChanged();
}

void ReportingController::startLoad()
{
    // Nobody waits for a load started by navigation: its failure goes to the application's
    // handler of uncaught errors.
    DetachedTask::start(loadSummary());
}

QCoro::Task<void> ReportingController::loadSummary()
{
    // The controller may be destroyed while the load is suspended; this pointer then becomes null.
    const QPointer<ReportingController> self(this);
    // A copy, so that both loads ask for the same period even if navigation moves activePeriod_
    // meanwhile.
    const ReportingPeriod period = activePeriod_;
    // If this load holds 4 and a navigation raises the counter to 5, the load with 4 stores
    // nothing and leaves the loading flag to load 5.
    const int request = ++requestCounter_;
    setLoading(true);
    // Both start now; the trend is awaited even when the summary fails, so neither outlives the
    // load unobserved.
    QCoro::Task<ReportingSummary> summaryLoad = source_.loadSummary(period);
    QCoro::Task<QList<ReportingTrendPoint>> trendLoad = source_.loadTrend(period);
    std::optional<ReportingSummary> summary;
    std::optional<QList<ReportingTrendPoint>> trend;
    std::exception_ptr failure;
    try {
        summary = co_await summaryLoad;
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        trend = co_await trendLoad;
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    // Has to come before any member is touched. A failure is dropped here too, as nobody is left
    // to show it to.
    if (!self)
        co_return;
    if (failure) {
        // An outdated load still passes its failure on, but only the newest one may end the
        // loading state.
        if (requestCounter_ == request)
            setLoading(false);
        std::rethrow_exception(failure);
    }
    if (requestCounter_ != request)
        co_return;
    summary_ = std::move(summary);
    // Without a failure both awaits have delivered, so the trend holds a value here.
    trend_ = std::move(*trend);
    Q_EMIT figuresChanged();
    setLoading(false);
}

} // namespace features::reporting
