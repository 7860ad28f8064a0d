/*
 * Loads the summary of one period or the trend of six, choosing the source by the signed-in user's
 * rights. Both entry points follow the same path: read the user, refuse without access, then take
 * the rollup, operations or scoped branch. The rollup branch obtains the firm's paths and reads
 * stored documents; the other two fetch lists through the repositories and have
 * ReportingScopedAggregator count them. Everything outside the service is reached through
 * Environment, so its functions must be set before a load that needs them.
 */
#include "features/reporting/services/reporting_service.h"

#include "core/firebase/firestore_scope.h"
#include "core/services/firebase_connectivity_guard.h"
#include "core/startup/app_repository_registry.h"
#include "core/utils/caught.h"
#include "cloud/documents/document_snapshot.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/offers/repositories/offer_repository.h"
#include "features/orders/store/order_repository.h"
#include "features/reporting/services/reporting_access_policy.h"
#include "features/reporting/domain/reporting_scoped_aggregator.h"
#include "features/reporting/domain/reporting_period_resolver.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace features::reporting {


// Each entry is a function and not a stored value, so the user, the paths and the repositories are
// looked up when a load asks for them, not when the service is built.
ReportingService::Environment ReportingService::Environment::application()
{
    Environment environment;
    environment.currentUser = [] { return auth::AuthController::instance().currentUser(); };
    environment.scope = []() -> QCoro::Task<core::FirestorePathResolver> {
        // Must come before the paths are handed out: when the check throws, the caller gets no
        // scope and therefore starts no rollup read.
        co_await core::FirebaseConnectivityGuard::requireAccess();
        co_return core::FirestoreScope::active();
    };
    environment.offerRepository = []() -> offers::OfferRepository & { return core::AppRepositoryRegistry::offerRepository(); };
    environment.orderRepository = []() -> orders::OrderRepository & { return core::AppRepositoryRegistry::orderRepository(); };
    return environment;
}

ReportingService::ReportingService(Environment environment)
    : environment_(std::move(environment))
{
}

const ReportingService &ReportingService::instance()
{
    // Built on the first call and kept until the program ends; the language guarantees that
    // concurrent first calls build it only once.
    static const ReportingService service;
    return service;
}

QList<ReportingPeriod> ReportingService::trendPeriods(const ReportingPeriod &last)
{
    // Grows backwards from the last period, each step taking the one before the latest entry, and
    // is turned round at the end so that the oldest comes first.
    QList<ReportingPeriod> periods{last};
    while (periods.size() < kTrendLength)
        periods.append(ReportingPeriodResolver::previous(periods.last()));
    std::reverse(periods.begin(), periods.end());
    return periods;
}

QCoro::Task<ReportingSummary> ReportingService::loadSummary(ReportingPeriod period) const
{
    // Read once and copied before anything is awaited, so the choice of source and the read that
    // follows use the same rights even if the user changes meanwhile.
    const std::optional<auth::AppUser> user = environment_.currentUser();
    if (!ReportingAccessPolicy::canAccessReporting(user))
        co_return ReportingSummary::empty();
    if (ReportingAccessPolicy::usesCompanyRollups(user)) {
        QCoro::Task<core::FirestorePathResolver> scoping = environment_.scope();
        const core::FirestorePathResolver scope = co_await scoping;
        QCoro::Task<ReportingSummary> reading = loadSummaryDocument(scope, period);
        const ReportingSummary summary = co_await reading;
        co_return summary;
    }
    if (ReportingAccessPolicy::usesOpsClientAggregation(user)) {
        QCoro::Task<ReportingSummary> counting = loadOpsClientSummary(period, *user);
        const ReportingSummary summary = co_await counting;
        co_return summary;
    }
    if (ReportingAccessPolicy::usesScopedAggregation(user)) {
        QCoro::Task<ReportingSummary> counting = loadScopedSummary(period, *user);
        const ReportingSummary summary = co_await counting;
        co_return summary;
    }
    co_return ReportingSummary::empty();
}

QCoro::Task<QList<ReportingTrendPoint>> ReportingService::loadTrend(ReportingPeriod period) const
{
    const std::optional<auth::AppUser> user = environment_.currentUser();
    if (!ReportingAccessPolicy::canAccessReporting(user))
        co_return QList<ReportingTrendPoint>{};
    const QList<ReportingPeriod> periods = trendPeriods(period);
    QList<ReportingTrendPoint> points;
    if (ReportingAccessPolicy::usesCompanyRollups(user)) {
        // One connectivity check and one set of paths serve all the reads of the trend.
        QCoro::Task<core::FirestorePathResolver> scoping = environment_.scope();
        const core::FirestorePathResolver scope = co_await scoping;
        // Every read starts before the first is awaited: the six run side by side, and each one's
        // failure is kept until all have ended.
        std::vector<QCoro::Task<core::Caught<ReportingSummary>>> reads;
        reads.reserve(size_t(periods.size()));
        // The wrapper turns an exception into a value, so a failing read cannot throw out of the
        // loop below while others are still running.
        for (const ReportingPeriod &each : periods)
            reads.push_back(core::caught(loadSummaryDocument(scope, each)));
        std::exception_ptr firstError;
        for (qsizetype i = 0; i < periods.size(); ++i) {
            const core::Caught<ReportingSummary> outcome = co_await reads[size_t(i)];
            // First means first in period order, not in time: if the third and the fifth read
            // fail, the third one's error is reported even when the fifth failed earlier.
            if (outcome.error && !firstError)
                firstError = outcome.error;
            // A failed read gets an empty point to keep the loop simple; it never reaches the
            // caller, because the error is rethrown after the loop.
            points.append(ReportingTrendPoint{periods[i], outcome.value.value_or(ReportingSummary::empty())});
        }
        if (firstError)
            std::rethrow_exception(firstError);
        co_return points;
    }
    if (ReportingAccessPolicy::usesOpsClientAggregation(user)) {
        // One fetch serves all the periods; the orders are then sorted into them in memory instead
        // of being read again for each.
        QCoro::Task<QList<orders::Order>> reading = environment_.orderRepository().getOrders(user);
        const QList<orders::Order> orders = co_await reading;
        // No offers are passed and the commercial part is switched off, as this source gives
        // production and delivery only. The loop below pairs by index, so it needs one summary for
        // each period in the same order.
        const QList<ReportingSummary> summaries = ReportingScopedAggregator::aggregateEach({}, orders, periods, false);
        for (qsizetype i = 0; i < periods.size(); ++i)
            points.append(ReportingTrendPoint{periods[i], summaries[i]});
        co_return points;
    }
    if (ReportingAccessPolicy::usesScopedAggregation(user)) {
        // The two lists are fetched one after the other: when the offers fail, the orders are not
        // requested and the error goes up at once.
        QCoro::Task<QList<offers::Offer>> readingOffers = environment_.offerRepository().getOffers(user);
        const QList<offers::Offer> offers = co_await readingOffers;
        QCoro::Task<QList<orders::Order>> readingOrders = environment_.orderRepository().getOrders(user);
        const QList<orders::Order> orders = co_await readingOrders;
        const QList<ReportingSummary> summaries = ReportingScopedAggregator::aggregateEach(offers, orders, periods);
        for (qsizetype i = 0; i < periods.size(); ++i)
            points.append(ReportingTrendPoint{periods[i], summaries[i]});
        co_return points;
    }
    co_return QList<ReportingTrendPoint>{};
}

// The parameters are taken by value so that the coroutine keeps its own copies while suspended;
// references could outlive what the caller passed, above all with several reads in flight.
QCoro::Task<ReportingSummary> ReportingService::loadSummaryDocument(core::FirestorePathResolver scope, ReportingPeriod period) const
{
    QCoro::Task<cloud::DocumentSnapshot> reading = scope.reportRollupsCollection().doc(ReportingPeriodResolver::rollupDocumentId(period)).get();
    const cloud::DocumentSnapshot document = co_await reading;
    // A period without a document is a period without figures, not an error. Read errors and badly
    // typed fields still throw.
    if (!document.exists())
        co_return ReportingSummary::empty();
    co_return ReportingSummary::fromFirestore(document.data());
}

QCoro::Task<ReportingSummary> ReportingService::loadOpsClientSummary(ReportingPeriod period, auth::AppUser user) const
{
    QCoro::Task<QList<orders::Order>> reading = environment_.orderRepository().getOrders(user);
    const QList<orders::Order> orders = co_await reading;
    co_return ReportingScopedAggregator::aggregateProductionDeliveryOnly(orders, period);
}

// Takes a copy of the user because it is needed again for the orders, after the first wait.
QCoro::Task<ReportingSummary> ReportingService::loadScopedSummary(ReportingPeriod period, auth::AppUser user) const
{
    QCoro::Task<QList<offers::Offer>> readingOffers = environment_.offerRepository().getOffers(user);
    const QList<offers::Offer> offers = co_await readingOffers;
    QCoro::Task<QList<orders::Order>> readingOrders = environment_.orderRepository().getOrders(user);
    const QList<orders::Order> orders = co_await readingOrders;
    co_return ReportingScopedAggregator::aggregate(offers, orders, period);
}

} // namespace features::reporting
