#include "features/calculator/widgets/configurator_share_theme_scope.h"

#include <QWidget>

namespace features::calculator {

namespace {

constexpr const char *kMarker = "configuratorShareThemeScope";

} // namespace

ConfiguratorShareThemeScope::ConfiguratorShareThemeScope()
    : lightTheme_(KorvalineVyrelTheme::resolve(false))
{
}

void ConfiguratorShareThemeScope::mark(QWidget *root)
{
    root->setProperty(kMarker, true);
}

bool ConfiguratorShareThemeScope::isDarkOf(const QWidget *widget)
{
    // The marker is a dynamic property: its names are looked up first, so the widgets without
    // one (all but the root) cost no search of their classes' declared properties by name. The
    // drawing asks at every change of the tank, through every ancestor.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->dynamicPropertyNames().contains(kMarker) && w->property(kMarker).toBool())
            return false;
    }
    return VyrelThemeScope::current().isDark();
}

} // namespace features::calculator
