#include "features/exchange_rates/controllers/exchange_rate_controller.h"
#include "features/features_namespace.h"

#include "core/lifecycle/app_lifecycle.h"
#include "core/services/network_service.h"
#include "core/services/organization_settings_persistence_service.h"
#include "core/startup/app_repository_registry.h"
#include "core/stores/app_settings.h"
#include "core/utils/app_clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/exchange_rate_rounding.h"
#include "core/utils/format_exception.h"
#include "core/utils/while_alive.h"
#include "features/exchange_rates/constants/exchange_rate_constants.h"

#include <QPointer>
#include <QScopeGuard>
#include <QTimeZone>

#include <chrono>

namespace features::exchange_rates {

namespace {

std::unique_ptr<ExchangeRateController> &slot()
{
    static std::unique_ptr<ExchangeRateController> controller;
    return controller;
}

} // namespace

ExchangeRateController &ExchangeRateController::instance()
{
    auto &controller = slot();
    if (!controller)
        controller = std::make_unique<ExchangeRateController>(std::make_unique<ExchangeRateRepository>(),
                                                              AppSettings::instance());
    return *controller;
}

void ExchangeRateController::resetForTesting()
{
    slot().reset();
}

ExchangeRateController::ExchangeRateController(std::unique_ptr<ExchangeRateRepository> repository,
                                               AppSettings &settings,
                                               OrganizationSettingsPersistenceService *persistence)
    : repository_(std::move(repository))
    , settings_(settings)
    , persistence_(persistence)
{
}

ExchangeRateController::~ExchangeRateController()
{
    if (bound_)
        AppLifecycle::instance().removeObserver(this);
}

void ExchangeRateController::bind()
{
    if (bound_)
        return;
    AppLifecycle::instance().addObserver(this);
    bound_ = true;
    loadCachedMetadata();
}

void ExchangeRateController::loadCachedMetadata()
{
    lastFetchedAt_ = cache_.readLastFetchedAt();
    lastUsdSource_ = cache_.readLastUsdSource();
    lastEurSource_ = cache_.readLastEurSource();
}

QCoro::Task<bool> ExchangeRateController::refresh()
{
    auto refreshing = refreshWithOutcome();
    const ExchangeRateRefreshOutcome outcome = co_await refreshing;
    co_return outcome == ExchangeRateRefreshOutcome::refreshed;
}

QCoro::Task<ExchangeRateRefreshOutcome> ExchangeRateController::refreshWithOutcome()
{
    // Taken before the first wait: a second refresh that starts while this one checks the
    // network must find it running, or both would fetch and apply.
    if (inProgress_)
        co_return ExchangeRateRefreshOutcome::busy;
    inProgress_ = true;
    isRefreshing_ = true;
    // The controller can be dropped while a refresh waits (a sign-out, a test's reset): each wait
    // ends in OwnerGone then, and nothing of it is touched again.
    const QPointer<ExchangeRateController> self(this);
    const auto done = qScopeGuard([this, self] {
        if (!self)
            return;
        inProgress_ = false;
        isRefreshing_ = false;
    });
    // Held by this frame so the fetch keeps its repository until it ends, owner or not.
    const std::shared_ptr<ExchangeRateRepository> repository = repository_;

    bool connected = false;
    try {
        auto checking = whileAlive(this, NetworkService::isConnected());
        connected = co_await checking;
    } catch (const OwnerGone &) {
        throw;
    } catch (...) {
        co_return ExchangeRateRefreshOutcome::failed;
    }
    if (!connected)
        co_return ExchangeRateRefreshOutcome::offline;

    try {
        auto fetch = whileAlive(this, repository->fetchLatestRates());
        const ExchangeRateSnapshot snapshot = co_await fetch;
        auto applying = applySnapshot(snapshot);
        co_await applying;
    } catch (const OwnerGone &) {
        throw;
    } catch (...) {
        co_return ExchangeRateRefreshOutcome::failed;
    }
    co_return ExchangeRateRefreshOutcome::refreshed;
}

QCoro::Task<void> ExchangeRateController::applySnapshot(ExchangeRateSnapshot snapshot)
{
    const double usd = ExchangeRateRounding::round(snapshot.usdRate);
    const double eur = ExchangeRateRounding::round(snapshot.eurRate);
    // A feed value below half a kuruş rounds to 0.00, a rate no price can be made with: refused
    // as a negative one is, before anything is set, so the last good rates stay everywhere.
    if (!(usd > 0.0) || !(eur > 0.0)) {
        throw FormatException(QStringLiteral("Exchange rate rounds to zero: USD %1, EUR %2")
                                  .arg(QString::number(snapshot.usdRate, 'g', 17), QString::number(snapshot.eurRate, 'g', 17)));
    }
    settings_.bindableUsdRate().setValue(usd);
    settings_.bindableEurRate().setValue(eur);

    // Only a manager's refresh changes the tenant's shared rates; anyone else keeps them on
    // this device.
    if (settings_.isManager()) {
        auto saving = whileAlive(this, persistence().save(settings_));
        co_await saving;
    } else {
        persistence().saveLocalCache(settings_);
    }

    const QDateTime fetchedAt = snapshot.fetchedAt.toUTC();
    cache_.writeMetadata(snapshot.eurSource, fetchedAt, snapshot.usdSource);
    lastFetchedAt_ = fetchedAt;
    lastUsdSource_ = snapshot.usdSource;
    lastEurSource_ = snapshot.eurSource;
}

QCoro::Task<void> ExchangeRateController::tryRefreshIfStaleOrUseStoredRates()
{
    std::optional<QDateTime> last = lastFetchedAt_.value();
    if (!last)
        last = cache_.readLastFetchedAt();
    if (last) {
        lastFetchedAt_ = last;
        if (!lastUsdSource_.value())
            lastUsdSource_ = cache_.readLastUsdSource();
        if (!lastEurSource_.value())
            lastEurSource_ = cache_.readLastEurSource();
        const qint64 ageMs = last->msecsTo(utcNow());
        // A fetch time in the future (a clock set back) also counts as fresh.
        if (ageMs < std::chrono::duration_cast<std::chrono::milliseconds>(ExchangeRateConstants::kStaleAfter).count())
            co_return;
    }

    auto refreshing = refreshWithOutcome();
    const ExchangeRateRefreshOutcome outcome = co_await refreshing;
    // A refresh that is still running will apply its own rates; loading the stored ones now
    // would only race it. Only a refresh that really failed falls back to them.
    if (outcome == ExchangeRateRefreshOutcome::offline || outcome == ExchangeRateRefreshOutcome::failed) {
        auto loading = persistence().loadInto(settings_, true);
        co_await loading;
    }
}

QCoro::Task<void> ExchangeRateController::maybeRefreshIfStale()
{
    auto trying = tryRefreshIfStaleOrUseStoredRates();
    co_await trying;
}

void ExchangeRateController::didChangeAppLifecycleState(AppLifecycleState state)
{
    if (state == AppLifecycleState::resumed)
        DetachedTask::start(maybeRefreshIfStale());
}

OrganizationSettingsPersistenceService &ExchangeRateController::persistence()
{
    return persistence_ ? *persistence_ : AppRepositoryRegistry::organizationSettings();
}

QDateTime ExchangeRateController::utcNow()
{
    return QDateTime::fromMSecsSinceEpoch(AppClock::instance().nowMicroseconds() / 1000, Qt::UTC);
}

} // namespace features::exchange_rates
