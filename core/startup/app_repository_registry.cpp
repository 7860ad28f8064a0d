/*
 * Holds one process-wide set of repositories and services, built by the start-up or by the first
 * getter call, together with the builders the features hand in. The set and the builders live in
 * separate statics: a null set means nothing is built yet, and clearing it leaves the builders.
 * Building fixes the mode from FirebaseBootstrap, fills the slots whose builders are present and
 * adds the two services; builders that come later fill slots still empty, for that same mode.
 * Nothing here locks, so calls must come from one thread at a time.
 */
#include "core/startup/app_repository_registry.h"

#include "core/firebase/firebase_bootstrap.h"
#include "core/services/app_config_persistence_service.h"
#include "core/services/firestore_organization_settings_service.h"
#include "core/services/organization_settings_persistence_service.h"
#include "core/utils/app_version.h"
#include "core/utils/state_error.h"

#include <memory>
#include "core/startup/hook_audit.h"

namespace core {

namespace {

// The slots, in the order they are filled. Each repository slot is built for `remote`: the
// back-end repository, or the local one alone.
struct Slots {
    bool remote = false;
    // The repository types are incomplete here. A shared_ptr carries its deleter from where the
    // object was created, so destroying Slots needs no full definition of them.
    std::shared_ptr<GlobalUserRepository> globalUserRepository;
    std::shared_ptr<UserRepository> userRepository;
    std::shared_ptr<SessionRepository> sessionRepository;
    std::shared_ptr<OfferRepository> offerRepository;
    std::shared_ptr<DiscountRequestRepository> discountRequestRepository;
    std::shared_ptr<OrderRepository> orderRepository;
    std::shared_ptr<OrderRevisionRepository> orderRevisionRepository;
    std::shared_ptr<FinancialRecordRepository> financialRecordRepository;
    std::shared_ptr<AssemblyReservationRepository> assemblyReservationRepository;
    std::unique_ptr<OrganizationSettingsPersistenceService> organizationSettings;
    std::unique_ptr<AppConfigPersistenceService> appConfig;
};

std::unique_ptr<Slots> &registry()
{
    static std::unique_ptr<Slots> filled;
    return filled;
}

AppRepositoryRegistry::FeatureBuilders &builders()
{
    static AppRepositoryRegistry::FeatureBuilders value;
    return value;
}

// Registers during static initialisation, but the lambda runs only when an audit asks, so it lists
// the builders as they stand then.
const HookAudit::Registration featureBuildersAudit("AppRepositoryRegistry::FeatureBuilders", [](HookAudit::Sheet &sheet) {
    const AppRepositoryRegistry::FeatureBuilders &build = builders();
    // A builder added to the struct needs its own hook line below; otherwise the struct's size and
    // the listed sizes differ and incompleteHolders() names this holder.
    sheet.coversStruct<AppRepositoryRegistry::FeatureBuilders>();
    sheet.hook("globalUserRepository", build.globalUserRepository);
    sheet.hook("userRepository", build.userRepository);
    sheet.hook("sessionRepository", build.sessionRepository);
    sheet.hook("offerRepository", build.offerRepository);
    sheet.hook("discountRequestRepository", build.discountRequestRepository);
    sheet.hook("orderRepository", build.orderRepository);
    sheet.hook("orderRevisionRepository", build.orderRevisionRepository);
    sheet.hook("financialRecordRepository", build.financialRecordRepository);
    sheet.hook("assemblyReservationRepository", build.assemblyReservationRepository);
});

// Fills every empty slot whose builder is there; a slot once filled is never replaced.
void buildFeatureSlots(Slots &target)
{
    const AppRepositoryRegistry::FeatureBuilders &build = builders();
    // The user builder gates this group: the global-user and session slots are filled only in the
    // pass that builds the user repository, so their builders must be handed in no later than that
    // one. With only a session builder present, nothing is built here.
    if (build.userRepository && !target.userRepository) {
        // The global-user and session repositories open the back end in their constructors, so
        // they exist only when it is in use.
        if (target.remote && build.globalUserRepository)
            target.globalUserRepository = build.globalUserRepository();
        target.userRepository = build.userRepository(target.remote);
        if (target.remote && build.sessionRepository)
            target.sessionRepository = build.sessionRepository();
    }
    if (build.offerRepository && !target.offerRepository)
        target.offerRepository = build.offerRepository(target.remote);
    if (build.discountRequestRepository && !target.discountRequestRepository)
        target.discountRequestRepository = build.discountRequestRepository(target.remote);
    if (build.orderRepository && !target.orderRepository)
        target.orderRepository = build.orderRepository(target.remote);
    if (build.orderRevisionRepository && !target.orderRevisionRepository)
        target.orderRevisionRepository = build.orderRevisionRepository(target.remote);
    if (build.financialRecordRepository && !target.financialRecordRepository)
        target.financialRecordRepository = build.financialRecordRepository(target.remote);
    if (build.assemblyReservationRepository && !target.assemblyReservationRepository)
        target.assemblyReservationRepository = build.assemblyReservationRepository(target.remote);
}

// Works with incomplete types, since it only forms a reference. The name goes into the message:
// "order" gives "The order repository was requested before its builder was handed in."
template <class Repository>
Repository &filled(const std::shared_ptr<Repository> &slot, const char *name)
{
    if (!slot)
        throw StateError(QStringLiteral("The %1 repository was requested before its builder was handed in.").arg(QLatin1String(name)));
    return *slot;
}

} // namespace

void AppRepositoryRegistry::setFeatureBuilders(FeatureBuilders featureBuilders)
{
    // Replaces the whole set, so a caller that does not start from featureBuilders() drops the
    // builders of other features. A new builder for a slot already filled has no effect until the
    // registry is built again.
    builders() = std::move(featureBuilders);
    if (auto &current = registry())
        buildFeatureSlots(*current);
}

AppRepositoryRegistry::FeatureBuilders AppRepositoryRegistry::featureBuilders()
{
    return builders();
}

GlobalUserRepository *AppRepositoryRegistry::globalUserRepository()
{
    ensureInitialized();
    // Null in the remote mode too while no builder has filled the slot; this getter does not throw
    // for that.
    return registry()->globalUserRepository.get();
}

UserRepository &AppRepositoryRegistry::userRepository()
{
    ensureInitialized();
    UserRepository *users = registry()->userRepository.get();
    if (!users)
        throw StateError(QStringLiteral("The user repository was requested before its builder was handed in."));
    return *users;
}

SessionRepository *AppRepositoryRegistry::sessionRepository()
{
    ensureInitialized();
    return registry()->sessionRepository.get();
}

OfferRepository &AppRepositoryRegistry::offerRepository()
{
    ensureInitialized();
    OfferRepository *offers = registry()->offerRepository.get();
    if (!offers)
        throw StateError(QStringLiteral("The offer repository was requested before its builder was handed in."));
    return *offers;
}

DiscountRequestRepository &AppRepositoryRegistry::discountRequestRepository()
{
    ensureInitialized();
    DiscountRequestRepository *requests = registry()->discountRequestRepository.get();
    if (!requests)
        throw StateError(QStringLiteral("The discount request repository was requested before its builder was handed in."));
    return *requests;
}

OrderRepository &AppRepositoryRegistry::orderRepository()
{
    ensureInitialized();
    return filled(registry()->orderRepository, "order");
}

OrderRevisionRepository &AppRepositoryRegistry::orderRevisionRepository()
{
    ensureInitialized();
    return filled(registry()->orderRevisionRepository, "order revision");
}

FinancialRecordRepository &AppRepositoryRegistry::financialRecordRepository()
{
    ensureInitialized();
    return filled(registry()->financialRecordRepository, "financial record");
}

AssemblyReservationRepository &AppRepositoryRegistry::assemblyReservationRepository()
{
    ensureInitialized();
    return filled(registry()->assemblyReservationRepository, "assembly reservation");
}

OrganizationSettingsPersistenceService &AppRepositoryRegistry::organizationSettings()
{
    ensureInitialized();
    // No null check is needed: ensureInitialized() creates both services whenever it builds the
    // registry, whatever builders are present.
    return *registry()->organizationSettings;
}

AppConfigPersistenceService &AppRepositoryRegistry::appConfig()
{
    ensureInitialized();
    return *registry()->appConfig;
}

void AppRepositoryRegistry::resetForTesting()
{
    // Destroys the services, so references taken from their getters before this must not be used
    // afterwards.
    registry().reset();
}

void AppRepositoryRegistry::ensureInitialized()
{
    auto &current = registry();
    // Later calls stop here and keep the mode already decided, even if the back end has come up
    // since.
    if (current)
        return;
    // Filled apart from the shared pointer: if a builder throws, the registry stays unset and the
    // next getter starts over. A builder must not call a getter during this pass, as it would find
    // no registry and start another build.
    auto filled = std::make_unique<Slots>();
    // Read once: every slot below is built for the same mode.
    filled->remote = FirebaseBootstrap::isInitialized();
    buildFeatureSlots(*filled);
    // The same in both modes: the service itself stays local while the back end is not in use.
    filled->organizationSettings = std::make_unique<OrganizationSettingsPersistenceService>(
        FirestoreOrganizationSettingsService());
    filled->appConfig = std::make_unique<AppConfigPersistenceService>(
        []() -> QCoro::Task<QString> { co_return AppVersion::current(); });
    current = std::move(filled);
}

} // namespace core
