/*
 * Computes one order's workshop sheet: the tank's parameters lead to the bill of materials, and
 * that feeds both the document's layout and the screen's material rows. The creator's name is
 * looked up in between, because the layout prints it.
 */
#include "features/orders/documents/order_workshop_sheet_service.h"
#include "features/features_namespace.h"

#include "core/localization/label_translation.h"
#include "core/startup/app_repository_registry.h"
#include "core/stores/app_settings.h"
#include "features/auth/domain/app_user.h"
#include "features/auth/repositories/user_repository.h"
#include "features/calculator/domain/bom_calculator_service.h"
#include "features/orders/documents/order_tank_dimensions.h"

namespace features::orders {

QCoro::Task<OrderWorkshopSheetData> OrderWorkshopSheetService::load(Order order)
{
    const auto &settings = core::AppSettings::instance();
    const QString languageCode = LabelTranslation::canonicalLanguageCode(settings.locale());
    OrderWorkshopSheetData data;
    data.tankParameters = OrderTankDimensions::toTankParameters(order);
    const calculator::BomCalculatorService bomService(data.tankParameters, settings.thicknessRules(),
                                                      settings.priceParams(), order.thicknessSnapshot);
    // Filtered once and passed to both builders, so the document and the screen start from the
    // same items.
    const QList<calculator::BomItem> items =
        OrderWorkshopBomFormatter::visibleItems(bomService.getBomItems(settings.usdRate()));
    QCoro::Task<QString> resolving = resolvePreparedByName(order);
    const QString preparedBy = co_await std::move(resolving);
    data.layout = OrderWorkshopPdfLayoutBuilder::build(items, languageCode, order, preparedBy);
    data.materialRows = OrderWorkOrderMaterialListBuilder::build(items, languageCode, bomService);
    co_return data;
}

QCoro::Task<QString> OrderWorkshopSheetService::resolvePreparedByName(Order order)
{
    // Without a creator the user list is not read at all, so such an order cannot fail on that
    // read.
    if (!order.createdByUserId)
        co_return QString();
    // The registry builds itself on first use.
    QCoro::Task<QList<auth::AppUser>> reading = AppRepositoryRegistry::userRepository().getUsers();
    const QList<auth::AppUser> users = co_await std::move(reading);
    for (const auth::AppUser &user : users) {
        // The first match ends the search; a creator who is no longer in the list falls through to
        // the empty name below.
        if (user.id() == *order.createdByUserId)
            co_return user.name();
    }
    co_return QString();
}

} // namespace features::orders
