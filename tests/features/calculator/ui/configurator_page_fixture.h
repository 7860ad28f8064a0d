/*
 * Gives each test its own stores and controller, so state written by one test does not reach the
 * next. SetUp drops the shared instances in the order preferences, settings, controller, once the
 * temporary folder is known to exist, and TearDown drops them in reverse. Both also reset the
 * shell.
 */
#pragma once

#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "core/stores/local_preferences.h"
#include "features/calculator/controllers/tank_configurator_controller.h"
#include "ui/shell/app_shell_controller.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace features;
using namespace features::calculator;

// A fresh settings store and configurator controller on a temporary preferences folder, in
// English, with the shell's tab selection reset.
class ConfiguratorPageFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        LocalPreferences::resetInstanceForTesting(dir_.path());
        AppSettings::resetInstanceForTesting();
        TankConfiguratorController::resetInstanceForTesting();
        AppShellController::resetForTesting();
        // Read before the locale is set, so that TearDown can put back the language the process
        // had.
        previousLanguage_ = LabelTranslation::currentLanguage();
        AppSettings::instance().setLocale(QStringLiteral("en"));
    }
    void TearDown() override
    {
        TankConfiguratorController::resetInstanceForTesting();
        AppSettings::resetInstanceForTesting();
        LocalPreferences::resetInstanceForTesting();
        AppShellController::resetForTesting();
        LabelTranslation::setCurrentLanguage(previousLanguage_);
    }

    static TankConfiguratorController &controller() { return tankConfigController(); }

    // Outlives TearDown, so the folder still exists while the preferences are dropped.
    QTemporaryDir dir_;
    QString previousLanguage_;
};
