/*
 * Registers how the reservation repository is built, and passes on the request to empty the firm's
 * cached reservations. install has to run before the registry is asked for this repository.
 */
#include "features/assembly_plan/repositories/assembly_reservation_repositories.h"

#include "core/startup/app_repository_registry.h"
#include "features/assembly_plan/repositories/firestore_assembly_reservation_repository.h"

namespace features::assembly_plan {

void AssemblyReservationRepositories::install()
{
    // The builders are fetched, one is replaced and the set is stored back, so those registered
    // for other features are kept.
    core::AppRepositoryRegistry::FeatureBuilders builders = core::AppRepositoryRegistry::featureBuilders();
    builders.assemblyReservationRepository = [](bool remote) -> std::shared_ptr<AssemblyReservationRepository> {
        // The remote variant wraps a local repository of firm scope; without a remote, a local one
        // of device scope is used alone.
        if (remote)
            return std::make_shared<FirestoreAssemblyReservationRepository>(
                LocalAssemblyReservationRepository(LocalAssemblyReservationRepository::Scope::firm));
        return std::make_shared<LocalAssemblyReservationRepository>(LocalAssemblyReservationRepository::Scope::device);
    };
    core::AppRepositoryRegistry::setFeatureBuilders(std::move(builders));
}

void AssemblyReservationRepositories::clearFirmCaches()
{
    LocalAssemblyReservationRepository::clearFirmCaches();
}

} // namespace features::assembly_plan
