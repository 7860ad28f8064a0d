#pragma once

#include "core/lifecycle/app_lifecycle_observer.h"
#include "features/exchange_rates/models/exchange_rate_refresh_outcome.h"
#include "features/exchange_rates/models/exchange_rate_snapshot.h"
#include "features/exchange_rates/models/exchange_rate_source.h"
#include "features/exchange_rates/repositories/exchange_rate_repository.h"
#include "features/exchange_rates/services/exchange_rate_cache_service.h"
#include "features/features_namespace.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QProperty>

#include <memory>
#include <optional>

namespace core {
class AppSettings;
class OrganizationSettingsPersistenceService;
} // namespace core

namespace features::exchange_rates {

// Keeps the dollar and euro rates of the settings store current: fetches both feeds, applies the
// higher rate of each currency rounded to two decimals, persists it with the organisation
// settings and remembers when and from where the rates came. The rate editors read the four
// observable values; the start-up binds it; sign-in and every return to the front refresh stale
// rates.
class ExchangeRateController : public QObject, public AppLifecycleObserver {
    Q_OBJECT

public:
    static ExchangeRateController &instance();
    // Tests: drops the process-wide controller; the next `instance()` builds a new one.
    static void resetForTesting();

    // `persistence` null means the registry's organisation settings persistence.
    ExchangeRateController(std::unique_ptr<ExchangeRateRepository> repository, AppSettings &settings,
                           OrganizationSettingsPersistenceService *persistence = nullptr);
    ~ExchangeRateController() override;

    bool isRefreshing() const { return isRefreshing_.value(); }
    std::optional<QDateTime> lastFetchedAt() const { return lastFetchedAt_.value(); }
    std::optional<ExchangeRateSource> lastUsdSource() const { return lastUsdSource_.value(); }
    std::optional<ExchangeRateSource> lastEurSource() const { return lastEurSource_.value(); }
    QBindable<bool> bindableIsRefreshing() { return &isRefreshing_; }
    QBindable<std::optional<QDateTime>> bindableLastFetchedAt() { return &lastFetchedAt_; }
    QBindable<std::optional<ExchangeRateSource>> bindableLastUsdSource() { return &lastUsdSource_; }
    QBindable<std::optional<ExchangeRateSource>> bindableLastEurSource() { return &lastEurSource_; }

    // Once, after the start-up: watches the application's state and loads the stored fetch time
    // and sources. Later calls do nothing.
    void bind();
    bool isBound() const { return bound_; }

    // New rates fetched and applied: true. Another refresh running, no internet, every feed
    // failing or the rates not applicable: false.
    QCoro::Task<bool> refresh();
    // The same, saying which of those it was.
    QCoro::Task<ExchangeRateRefreshOutcome> refreshWithOutcome();

    // Refreshes when the last fetch is an hour old or older (or unknown); when that refresh
    // fails, the stored organisation settings (with their rates) are loaded again instead.
    QCoro::Task<void> tryRefreshIfStaleOrUseStoredRates();
    QCoro::Task<void> maybeRefreshIfStale();

    void didChangeAppLifecycleState(AppLifecycleState state) override;

Q_SIGNALS:
    void isRefreshingChanged();
    void lastFetchedAtChanged();
    void lastUsdSourceChanged();
    void lastEurSourceChanged();

private:
    void loadCachedMetadata();
    QCoro::Task<void> applySnapshot(ExchangeRateSnapshot snapshot);
    OrganizationSettingsPersistenceService &persistence();
    static QDateTime utcNow();

    std::shared_ptr<ExchangeRateRepository> repository_;
    ExchangeRateCacheService cache_;
    AppSettings &settings_;
    OrganizationSettingsPersistenceService *persistence_;
    bool bound_ = false;
    bool inProgress_ = false;

    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(ExchangeRateController, bool, isRefreshing_, false,
                                         &ExchangeRateController::isRefreshingChanged)
    Q_OBJECT_BINDABLE_PROPERTY(ExchangeRateController, std::optional<QDateTime>, lastFetchedAt_,
                               &ExchangeRateController::lastFetchedAtChanged)
    Q_OBJECT_BINDABLE_PROPERTY(ExchangeRateController, std::optional<ExchangeRateSource>, lastUsdSource_,
                               &ExchangeRateController::lastUsdSourceChanged)
    Q_OBJECT_BINDABLE_PROPERTY(ExchangeRateController, std::optional<ExchangeRateSource>, lastEurSource_,
                               &ExchangeRateController::lastEurSourceChanged)
};

} // namespace features::exchange_rates
