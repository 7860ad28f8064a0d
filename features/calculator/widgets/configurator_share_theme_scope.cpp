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
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->property(kMarker).toBool())
            return false;
    }
    return VyrelThemeScope::current().isDark();
}

} // namespace features::calculator
