#pragma once

#include "features/calculator/controllers/tank_configurator_controller.h"
#include "features/calculator/widgets/tank3d_visualizer.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace features;
using namespace features::calculator;

// A fresh configurator in the light theme.
class DrawingViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TankConfiguratorController::resetInstanceForTesting();
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(false));
    }
    void TearDown() override
    {
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(false));
        TankConfiguratorController::resetInstanceForTesting();
    }

    // Shows the view at `size` and lets it paint (which records the picture).
    static void showAt(Tank3DVisualizer &view, QSizeF size)
    {
        view.resize(size.toSize());
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.repaint();
    }
};
