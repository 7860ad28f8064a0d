/*
 * Puts process-wide singletons into a known state before a test and resets them afterwards. SetUp
 * first points the preferences at the temporary folder, then resets the settings and the
 * controller, and only then sets language, theme and user. TearDown undoes this for the next test
 * in the same process. Derived tests reach the shared instances through the static helpers, so
 * whatever one helper changes is seen by the others.
 */
#pragma once

#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "core/stores/local_preferences.h"
#include "features/auth/domain/app_user.h"
#include "features/auth/utils/current_user.h"
#include "features/calculator/controllers/tank_configurator_controller.h"
#include "features/calculator/utils/configurator_navigation.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace features;
using namespace features::auth;
using namespace features::calculator;

// The configurator's screens on a real settings store (backed by preferences in a temporary
// folder) and a fresh configurator controller, in English and the light theme, with a user who
// may use the configurator.
class ConfiguratorDisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // Must be read before setLocale below, since TearDown gives this value back to
        // LabelTranslation.
        previousLanguage_ = LabelTranslation::currentLanguage();
        LocalPreferences::resetInstanceForTesting(dir_.path());
        AppSettings::resetInstanceForTesting();
        features::calculator::setConfiguratorNavigationHooks({});
        TankConfiguratorController::resetInstanceForTesting();
        AppSettings::instance().setLocale(QStringLiteral("en"));
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(false));
        auth::CurrentUser::setForTesting(std::optional<AppUser>(quoteMaker()));
    }
    void TearDown() override
    {
        auth::CurrentUser::setForTesting(std::nullopt);
        features::calculator::setConfiguratorNavigationHooks({});
        TankConfiguratorController::resetInstanceForTesting();
        AppSettings::resetInstanceForTesting();
        LocalPreferences::resetInstanceForTesting();
        LabelTranslation::setCurrentLanguage(previousLanguage_);
        // Unlike the language, the theme is not saved beforehand; it ends as the same light theme
        // that SetUp chose.
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(false));
    }

    static AppSettings &settings() { return AppSettings::instance(); }
    static TankConfiguratorController &controller() { return tankConfigController(); }

    static AppUser quoteMaker()
    {
        return AppUser(QStringLiteral("u1"), QStringLiteral("Ada"), QStringLiteral("ada@example.org"))
            .withCreateQuotes(true);
    }

    // Length, width and height in modules; a .5 is a half module.
    static void setTank(double a, double b, double h)
    {
        // int() cuts off the fraction and any remainder sets the half flag: 2.5 becomes 2 full
        // plus a half, 3.0 becomes 3 without one.
        TankConfiguratorController &c = controller();
        c.setAFull(int(a));
        c.setAHalf(a - int(a) > 0);
        c.setBFull(int(b));
        c.setBHalf(b - int(b) > 0);
        c.setHFull(int(h));
        c.setHHalf(h - int(h) > 0);
    }

    static QString tr(const char *key) { return LabelTranslation::translate(QString::fromLatin1(key)); }

    // The folder is deleted with the fixture object, after TearDown has moved the preferences off
    // it.
    QTemporaryDir dir_;
    QString previousLanguage_;
};
