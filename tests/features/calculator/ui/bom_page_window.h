/*
 * Shows the bill of materials page on a navigator of its own and keeps that navigator registered
 * with the navigation service for as long as the struct lives. The constructor returns after the
 * window is shown and pending events are handled, so callers can measure widths at once.
 */
#pragma once

#include "features/calculator/pages/bom_and_cost_page.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_page_route.h"
#include "ui/navigation/navigation_service.h"

#include <QCoreApplication>
#include <QTest>

#include <memory>

using namespace features;
using namespace features::calculator;

// The page on a navigator of `size`, as the configurator pushes it.
struct PageWindow {
    explicit PageWindow(QSize size)
        : navigator(std::make_unique<AppNavigator>())
    {
        navigator->resize(size);
        NavigationService::setNavigator(navigator.get());
        page = new BomAndCostPage;
        BomAndCostPage *built = page;
        navigator->push(new AppPageRoute([built] { return built; }), false);
        navigator->show();
        (void)QTest::qWaitForWindowExposed(navigator.get());
        QCoreApplication::processEvents();
    }
    // Runs before `navigator` is destroyed, so the service is not left with a dangling pointer.
    ~PageWindow() { NavigationService::setNavigator(nullptr); }

    std::unique_ptr<AppNavigator> navigator;
    BomAndCostPage *page;
};
