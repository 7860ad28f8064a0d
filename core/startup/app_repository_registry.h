#pragma once

#include <functional>
#include <memory>

namespace features::assembly_plan {
class AssemblyReservationRepository;
} // namespace features::assembly_plan

namespace features::auth {
class GlobalUserRepository;
class SessionRepository;
class UserRepository;
} // namespace features::auth

namespace features::offers {
class DiscountRequestRepository;
class OfferRepository;
} // namespace features::offers

namespace features::orders {
class FinancialRecordRepository;
class OrderRepository;
class OrderRevisionRepository;
} // namespace features::orders

namespace core {

// The features' repositories, held here only as incomplete types.
using features::assembly_plan::AssemblyReservationRepository;
using features::auth::GlobalUserRepository;
using features::auth::SessionRepository;
using features::auth::UserRepository;
using features::offers::DiscountRequestRepository;
using features::offers::OfferRepository;
using features::orders::FinancialRecordRepository;
using features::orders::OrderRepository;
using features::orders::OrderRevisionRepository;

class AppConfigPersistenceService;
class OrganizationSettingsPersistenceService;

// The one place that decides, once per process, whether the repositories talk to the back end
// or keep everything in the local preferences, and that hands out one shared instance of each
// repository and of the core's persistence services. Callers never construct their own.
//
// Every getter builds the whole registry on first use, from the mode the start-up decided, and
// then returns its slot. Nothing is ever released or replaced; one set of instances serves
// every tenant in turn, because repositories read the tenant at each call.
//
// The repositories of a feature are that feature's own classes, which the core cannot name; the
// feature hands in how each is built (`setFeatureBuilders`) before the first screen, and the
// registry builds them in its one pass, for the one mode.
class AppRepositoryRegistry {
public:
    // `remote` is the mode the registry decided: true when the back end is in use.
    struct FeatureBuilders {
        // Built in the remote mode only; the slot is empty in the local-only mode.
        std::function<std::shared_ptr<GlobalUserRepository>()> globalUserRepository;
        std::function<std::shared_ptr<UserRepository>(bool remote)> userRepository;
        // Built in the remote mode only; the slot is empty in the local-only mode.
        std::function<std::shared_ptr<SessionRepository>()> sessionRepository;
        std::function<std::shared_ptr<OfferRepository>(bool remote)> offerRepository;
        std::function<std::shared_ptr<DiscountRequestRepository>(bool remote)> discountRequestRepository;
        std::function<std::shared_ptr<OrderRepository>(bool remote)> orderRepository;
        std::function<std::shared_ptr<OrderRevisionRepository>(bool remote)> orderRevisionRepository;
        std::function<std::shared_ptr<FinancialRecordRepository>(bool remote)> financialRecordRepository;
        std::function<std::shared_ptr<AssemblyReservationRepository>(bool remote)> assemblyReservationRepository;
    };

    // Builders handed in after the registry was built fill their empty slots at once, for the
    // mode the registry already decided. Each feature hands in its own builders on top of
    // `featureBuilders()`, so features may install in any order.
    static void setFeatureBuilders(FeatureBuilders builders);
    static FeatureBuilders featureBuilders();

    // Null in the local-only mode: callers skip the global-user mapping then.
    static GlobalUserRepository *globalUserRepository();
    // Never null once its feature handed in its builder; StateError before that.
    static UserRepository &userRepository();
    // Null in the local-only mode: callers skip the session work then.
    static SessionRepository *sessionRepository();
    // Never null once its feature handed in its builder; StateError before that.
    static OfferRepository &offerRepository();
    // Never null once its feature handed in its builder; StateError before that.
    static DiscountRequestRepository &discountRequestRepository();
    // Never null once its feature handed in its builder; StateError before that.
    static OrderRepository &orderRepository();
    static OrderRevisionRepository &orderRevisionRepository();
    static FinancialRecordRepository &financialRecordRepository();
    static AssemblyReservationRepository &assemblyReservationRepository();
    static OrganizationSettingsPersistenceService &organizationSettings();
    static AppConfigPersistenceService &appConfig();

    // Tests: empties every slot so the next getter builds anew from the current mode. The
    // builders stay.
    static void resetForTesting();

private:
    friend class AppBootstrap;

    // Fills every slot unless that was done already. Never waits, so no caller can see a
    // half-filled registry.
    static void ensureInitialized();
};

} // namespace core
