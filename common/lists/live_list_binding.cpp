/*
 * Ties a rebuild callback to theme and language changes and ends the bound streams on cancel or
 * destruction.
 */
#include "common/lists/live_list_binding.h"

#include "ui/theme/vyrel_theme_scope.h"

#include <QWidget>

namespace common {

LiveListBinding::LiveListBinding(std::function<void()> rebuild)
    : rebuild_(std::move(rebuild))
{
}

LiveListBinding::~LiveListBinding()
{
    cancel();
}

void LiveListBinding::followThemeAndLanguage(QWidget *view)
{
    VyrelThemeScope::followTheme(view, rebuild_);
    VyrelThemeScope::followLanguage(view, rebuild_);
}

void LiveListBinding::cancel()
{
    // The list is emptied before the calls, so a second or nested cancel finds nothing to end.
    const auto cancels = std::exchange(cancels_, {});
    for (const auto &cancelStream : cancels)
        cancelStream();
}

} // namespace common
