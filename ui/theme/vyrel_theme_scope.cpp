#include "ui/theme/vyrel_theme_scope.h"

#include "core/stores/app_settings.h"
#include "ui/theme/theme_constants.h"

#include <QApplication>
#include <QWidget>

VyrelThemeScope::VyrelThemeScope()
    : theme_(KorvalineVyrelTheme::resolve(false))
{
}

VyrelThemeScope &VyrelThemeScope::instance()
{
    static VyrelThemeScope scope;
    scope.followSettings();
    return scope;
}

const KorvalineVyrelTheme &VyrelThemeScope::current()
{
    return instance().theme_;
}

void VyrelThemeScope::followSettings()
{
    if (followed_)
        return;
    AppSettings &settings = AppSettings::instance();
    followed_ = &settings;
    connect(&settings, &AppSettings::isDarkChanged, this, [this] {
        if (followed_)
            setTheme(KorvalineVyrelTheme::resolve(static_cast<AppSettings *>(followed_.data())->isDark()));
    });
    setTheme(KorvalineVyrelTheme::resolve(settings.isDark()));
}

void VyrelThemeScope::setTheme(const KorvalineVyrelTheme &theme)
{
    if (theme == theme_)
        return;
    theme_ = theme;
    ThemeConstants::applyToApplication(theme.isDark());
    Q_EMIT themeChanged();
    for (QWidget *w : QApplication::topLevelWidgets())
        w->update();
}
