#pragma once

#include "core/firebase/firestore_path_resolver.h"
#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/reporting/domain/reporting_period.h"
#include "features/reporting/domain/reporting_summary.h"
#include "features/reporting/models/reporting_trend_point.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace features::offers {
class OfferRepository;
}
namespace features::orders {
class OrderRepository;
}

namespace features::reporting {

// The figures of a period and the six-period trend ending with it, from wherever the signed-in
// user's rights say (ReportingAccessPolicy): the rollup documents the back end keeps, every
// order of the firm for production and delivery, or the offers and orders the user sees. The
// user is read at every call, so a sign-out or a change of rights between two loads is never
// answered from the one before. Holds no state.
//
// Failures go up as they came: FirebaseConnectivityBlockedException when the back end cannot
// be reached (before any read), a back-end error of a rollup read, core::FormatException for a
// rollup field of the wrong kind.
class ReportingService {
public:
    struct Environment {
        std::function<std::optional<auth::AppUser>()> currentUser;
        // The firm's paths after the connectivity check (which fails when the back end cannot be
        // reached).
        std::function<QCoro::Task<core::FirestorePathResolver>()> scope;
        std::function<offers::OfferRepository &()> offerRepository;
        std::function<orders::OrderRepository &()> orderRepository;

        static Environment application();
    };

    static constexpr int kTrendLength = 6;

    explicit ReportingService(Environment environment = Environment::application());

    // The application's one instance.
    static const ReportingService &instance();

    // The empty summary for a user without access, or whose rights give no source.
    QCoro::Task<ReportingSummary> loadSummary(ReportingPeriod period) const;
    // Six points, oldest first, `period` last; empty for a user without access. On the rollup
    // path the six documents are read at once; when any read fails the trend fails with the
    // first error after all six have ended.
    QCoro::Task<QList<ReportingTrendPoint>> loadTrend(ReportingPeriod period) const;

    // The period and the five before it, oldest first.
    static QList<ReportingPeriod> trendPeriods(const ReportingPeriod &last);

private:
    QCoro::Task<ReportingSummary> loadSummaryDocument(core::FirestorePathResolver scope, ReportingPeriod period) const;
    QCoro::Task<ReportingSummary> loadScopedSummary(ReportingPeriod period, auth::AppUser user) const;
    QCoro::Task<ReportingSummary> loadOpsClientSummary(ReportingPeriod period, auth::AppUser user) const;

    Environment environment_;
};

} // namespace features::reporting
