/*
 * Chooses between a dialog and an adaptive sheet by looking at the route around the caller, then
 * pushes the result.
 */
#include "common/common_namespace.h"
#include "common/widgets/sheets/app_popup_aware_sheet.h"

#include "common/widgets/vyrel_dialog_route.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/navigation_service.h"

namespace common {

bool isAppPopupRoute(const QWidget *context)
{
    const AppRoute *route = AppRoute::of(context);
    return route && route->isPopup();
}

QFuture<QVariant> showAppPopupAwareSheet(QWidget *context, AppAdaptiveVyrelSheet::Builder builder)
{
    if (!isAppPopupRoute(context))
        return AppAdaptiveVyrelSheet::show(context, std::move(builder));
    auto *route = new VyrelDialogRoute(
        [builder = std::move(builder)](VyrelDialogRoute *r) -> QWidget * {
            // In a dialog the builder gets a null context instead of a widget inside the sheet, so
            // builders passed here must cope with null.
            return builder ? builder(nullptr) : nullptr;
        });
    AppNavigator *navigator = AppNavigator::of(context);
    if (!navigator)
        navigator = NavigationService::navigator();
    return navigator->push(route);
}

} // namespace common
