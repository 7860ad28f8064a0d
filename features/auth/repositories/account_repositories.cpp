/*
 * Tells the repository registry how to build the account repositories and gives checked access to
 * the global-user one. Installing only stores builder functions and creates no repository itself,
 * so the choice between remote and local is made when a builder is called.
 */
#include "features/auth/repositories/account_repositories.h"
#include "features/features_namespace.h"

#include "core/startup/app_repository_registry.h"
#include "core/utils/state_error.h"
#include "features/auth/repositories/firestore_global_user_repository.h"
#include "features/auth/repositories/firestore_session_repository.h"
#include "features/auth/repositories/firestore_user_repository.h"
#include "features/auth/repositories/local_user_repository.h"

namespace features::auth {

void AccountRepositories::install()
{
    // On top of what other features handed in already.
    AppRepositoryRegistry::FeatureBuilders builders = AppRepositoryRegistry::featureBuilders();
    // Only these three entries are overwritten; starting from an empty set would drop the builders
    // of other features.
    builders.globalUserRepository = []() -> std::shared_ptr<GlobalUserRepository> {
        return std::make_shared<FirestoreGlobalUserRepository>();
    };
    builders.userRepository = [](bool remote) -> std::shared_ptr<UserRepository> {
        // The back end's list has no local cache: a device's local users never reach a tenant.
        if (remote)
            return std::make_shared<FirestoreUserRepository>();
        return std::make_shared<LocalUserRepository>();
    };
    builders.sessionRepository = []() -> std::shared_ptr<SessionRepository> {
        return std::make_shared<FirestoreSessionRepository>();
    };
    AppRepositoryRegistry::setFeatureBuilders(std::move(builders));
}

GlobalUserRepository &AccountRepositories::globalUsers()
{
    GlobalUserRepository *repository = AppRepositoryRegistry::globalUserRepository();
    // A null pointer means the registry has no such repository. Callers get a reference and never
    // own the object.
    if (!repository)
        throw StateError(QStringLiteral("The global user records need the back end."));
    return *repository;
}

} // namespace features::auth
