#pragma once

#include "core/models/price_currency.h"
#include "features/features_namespace.h"
#include "features/reporting/domain/reporting_period.h"
#include "features/reporting/domain/reporting_summary.h"
#include "features/reporting/models/reporting_trend_point.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace features::reporting {

// The reporting tab's state for the whole process: the period on screen, its type, the display
// currency and the figures last loaded for it. Every navigation starts a load; only the newest
// load's answer is stored, so stepping quickly never leaves an older period's figures on screen.
// Signing out drops the figures (never the period, type or currency), so one user's or firm's
// figures are not shown to whoever signs in next.
class ReportingController : public QObject {
    Q_OBJECT

public:
    // Where the figures come from: the reporting service, or in tests a source of their own.
    struct Source {
        std::function<QCoro::Task<ReportingSummary>(ReportingPeriod)> loadSummary;
        std::function<QCoro::Task<QList<ReportingTrendPoint>>(ReportingPeriod)> loadTrend;
    };

    static ReportingController &instance();
    // Tests: a fresh controller on `source` (the reporting service when none).
    static void resetInstanceForTesting(std::optional<Source> source = std::nullopt);

    ReportingPeriodType periodType() const { return periodType_; }
    const ReportingPeriod &activePeriod() const { return activePeriod_; }
    PriceCurrency selectedDisplayCurrency() const { return selectedDisplayCurrency_; }
    const std::optional<ReportingSummary> &summary() const { return summary_; }
    const QList<ReportingTrendPoint> &trend() const { return trend_; }
    bool loading() const { return loading_; }

    void goToNextPeriod();
    void goToPreviousPeriod();
    // Another type shows the current period of that type; the same type does nothing.
    void setPeriodType(ReportingPeriodType type);
    void goToCurrentPeriod();
    // Only the cards change: amounts are converted when they are drawn.
    void setSelectedDisplayCurrency(PriceCurrency currency);
    void setLoading(bool loading);

    // Loads the summary and the trend of the active period together. A failure is passed on,
    // and the figures on screen stay as they were.
    QCoro::Task<void> loadSummary();

    // Sign-out: the figures go, any load still running is disowned and nothing is loading.
    void dropFigures();

    // The period of `type` that holds the present moment of the application's clock.
    static ReportingPeriod currentPeriod(ReportingPeriodType type);

Q_SIGNALS:
    void periodChanged();
    void displayCurrencyChanged();
    void figuresChanged();
    void loadingChanged();

private:
    explicit ReportingController(Source source);

    void startLoad();
    void followSignedInUser();

    Source source_;
    int requestCounter_ = 0;
    ReportingPeriodType periodType_ = ReportingPeriodType::month;
    ReportingPeriod activePeriod_;
    PriceCurrency selectedDisplayCurrency_ = PriceCurrency::tl;
    std::optional<ReportingSummary> summary_;
    QList<ReportingTrendPoint> trend_;
    bool loading_ = false;
    std::optional<QString> signedInUserId_;
};

} // namespace features::reporting
