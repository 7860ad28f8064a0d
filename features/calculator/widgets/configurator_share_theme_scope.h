#pragma once

#include "features/features_namespace.h"
#include "ui/theme/vyrel_theme_scope.h"

class QWidget;

namespace features::calculator {

// The configurator's cards (drawing, thickness table, installation space, volume) take their light
// form inside the share picture even when the window is dark.
//
// The share capture builds the picture's widgets and renders them in one synchronous step while a
// scope lives: during that step VyrelThemeScope::current() answers the light theme (no signal, so
// the window on screen neither restyles nor flickers), which covers both what the cards set while
// they are made and what they read while they paint. mark() tags the picture's root as well, so a
// card inside it stays light should it ever repaint after the scope has ended.
class ConfiguratorShareThemeScope {
public:
    ConfiguratorShareThemeScope();

    static void mark(QWidget *root);
    // False inside a marked picture or while a scope lives; otherwise the window's theme.
    static bool isDarkOf(const QWidget *widget);

private:
    VyrelThemeScope::ScopedOverride lightTheme_;
};

} // namespace features::calculator
