/*
 * Decides between side and bottom sheet, bounds their sizes and pushes the route that shows them.
 * The size functions are pure arithmetic on the dimensions passed in, so the route can call them
 * again at every layout.
 */
#include "common/common_namespace.h"
#include "common/widgets/sheets/app_adaptive_vyrel_sheet.h"

#include "common/widgets/sheets/app_adaptive_sheet_route.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/navigation_service.h"

#include <QWidget>

#include <algorithm>

namespace common {

bool AppAdaptiveVyrelSheet::isSideSheetFor(const QSizeF &window)
{
    return window.width() > window.height();
}

bool AppAdaptiveVyrelSheet::isSideSheet(const QWidget *context)
{
    const QWidget *window = context ? context->window() : nullptr;
    // A navigator's own size takes precedence over that of the window around it.
    if (const AppNavigator *nav = AppNavigator::of(context, true))
        window = nav;
    return window && isSideSheetFor(QSizeF(window->size()));
}

qreal AppAdaptiveVyrelSheet::resolveSideSheetWidth(qreal windowWidth)
{
    // A width of 600 gives 276, raised to 320; 800 gives 368; 1000 gives 460, lowered to 420.
    return std::clamp(windowWidth * sideSheetWidthFactor, sideSheetMinWidth, sideSheetMaxWidth);
}

qreal AppAdaptiveVyrelSheet::bottomSheetMaxHeight(const QSizeF &window, qreal keyboardInset,
                                                  qreal ratio)
{
    // A keyboard taller than the window leaves 0, not a negative height.
    const qreal available = std::clamp(window.height() - keyboardInset, qreal(0), window.height());
    return available * ratio;
}

QFuture<QVariant> AppAdaptiveVyrelSheet::show(QWidget *context, Builder builder,
                                              qreal bottomSheetMainAxisMaxRatio)
{
    auto *route = new AppAdaptiveSheetRoute(std::move(builder), true, bottomSheetMainAxisMaxRatio);
    AppNavigator *navigator = context ? AppNavigator::of(context) : nullptr;
    if (!navigator)
        navigator = NavigationService::navigator();
    if (!navigator) {
        // With nowhere to push, the future must be taken before the route is deleted.
        QFuture<QVariant> result = route->result();
        delete route;
        return result;
    }
    return navigator->push(route);
}

} // namespace common
