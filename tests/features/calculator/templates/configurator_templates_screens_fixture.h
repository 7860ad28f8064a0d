/*
 * Puts a navigator with one plain page in front of the template back end the base fixture
 * prepares, so that tests can open sheets and find their widgets by object name. SetUp runs the
 * base set-up first, then fixes the theme and shows the window; openChooser loads the templates,
 * shows the chooser on that page and returns once it is in the widget tree.
 */
#pragma once

#include "features/calculator/widgets/configurator_templates_chooser.h"
#include "tests/features/calculator/templates/configurator_template_fixture.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_page_route.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QFuture>
#include <QVariant>

// The templates' screens on a navigator over a plain page, on the real back end.
class ConfiguratorTemplatesScreens : public ConfiguratorTemplateFixture {
protected:
    void SetUp() override
    {
        ConfiguratorTemplateFixture::SetUp();
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(false));
        navigator.resize(1280, 720);
        navigator.push(new AppPageRoute([this] {
                           page = new QWidget;
                           return page;
                       }),
                       false);
        navigator.show();
    }
    void TearDown() override
    {
        // The theme scope is shared by the whole process, so a theme set by one test must not
        // reach the next.
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(false));
        ConfiguratorTemplateFixture::TearDown();
    }

    template<class T>
    T *find(const QString &name) const
    {
        return navigator.findChild<T *>(name);
    }
    void openChooser()
    {
        // Loading ends before the chooser is shown, so tests meet its rows or its empty state at
        // once.
        accounts::succeed(templates().startWatching());
        ASSERT_TRUE(testsupport::waitUntil([] { return !templates().isLoading(); }));
        chooser = ConfiguratorTemplatesChooser::show(page);
        ASSERT_TRUE(testsupport::waitUntil([this] { return find<QWidget>(QStringLiteral("configuratorTemplatesChooser")) != nullptr; }));
    }

    AppNavigator navigator;
    QWidget *page = nullptr;
    QFuture<QVariant> chooser;
};
