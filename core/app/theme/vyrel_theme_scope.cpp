/*
 * Holds the one application-wide theme and spreads a change in a fixed order: store it, apply it
 * to the application, emit the signal, repaint the top-level windows. Setting an equal theme stops
 * before all of that.
 */
#include "core/app/theme/vyrel_theme_scope.h"

#include "core/app/theme/theme_constants.h"

#include <QApplication>
#include <QWidget>

VyrelThemeScope::VyrelThemeScope()
    : theme_(KorvalineVyrelTheme::resolve(false))
{
}

VyrelThemeScope &VyrelThemeScope::instance()
{
    static VyrelThemeScope scope;
    return scope;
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
