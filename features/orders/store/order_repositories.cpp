/*
 * Registers how the three repositories of this feature are built and clears their firm-scoped
 * device copies. Each builder is told whether the mode is remote: if so, it wraps a firm-scoped
 * local store inside the Firestore repository, otherwise it returns a device-scoped local store
 * alone. Nothing is constructed during install; the builders run when they are called.
 */
#include "features/orders/store/order_repositories.h"

#include "core/startup/app_repository_registry.h"
#include "features/orders/store/firestore_financial_record_repository.h"
#include "features/orders/store/firestore_order_repository.h"
#include "features/orders/store/firestore_order_revision_repository.h"
#include "features/offers/services/record_access_service.h"
#include "features/orders/detail/order_record_access_service.h"

namespace features::orders {

void OrderRepositories::install()
{
    // Starts from the builders already registered and replaces three, so the others are carried
    // along when the set is written back.
    AppRepositoryRegistry::FeatureBuilders builders = AppRepositoryRegistry::featureBuilders();
    builders.orderRepository = [](bool remote) -> std::shared_ptr<OrderRepository> {
        if (remote)
            return std::make_shared<FirestoreOrderRepository>(LocalOrderRepository(LocalOrderRepository::Scope::firm));
        return std::make_shared<LocalOrderRepository>(LocalOrderRepository::Scope::device);
    };
    builders.orderRevisionRepository = [](bool remote) -> std::shared_ptr<OrderRevisionRepository> {
        if (remote)
            return std::make_shared<FirestoreOrderRevisionRepository>(LocalOrderRevisionRepository(LocalOrderRevisionRepository::Scope::firm));
        return std::make_shared<LocalOrderRevisionRepository>(LocalOrderRevisionRepository::Scope::device);
    };
    builders.financialRecordRepository = [](bool remote) -> std::shared_ptr<FinancialRecordRepository> {
        if (remote)
            return std::make_shared<FirestoreFinancialRecordRepository>(
                LocalFinancialRecordRepository(LocalFinancialRecordRepository::Scope::firm));
        return std::make_shared<LocalFinancialRecordRepository>(LocalFinancialRecordRepository::Scope::device);
    };
    AppRepositoryRegistry::setFeatureBuilders(std::move(builders));
    offers::RecordAccessService::setOrderAccessWriter(&OrderRecordAccessService::saveVisibleToUserIds);
}

void OrderRepositories::clearFirmCaches()
{
    // These are static calls, so no repository instance is needed here. A further firm-scoped
    // store added to install would need its own line, or its copy would stay on the device.
    LocalOrderRepository::clearFirmCaches();
    LocalOrderRevisionRepository::clearFirmCaches();
    LocalFinancialRecordRepository::clearFirmCaches();
}

} // namespace features::orders
