/*
 * Builds a primary button without a leading icon and expands it; the size and the focus on first
 * show come from AppPrimaryButton.
 */
#include "common/common_namespace.h"
#include "common/widgets/app_primary_button_expanded.h"

namespace common {

AppPrimaryButtonExpanded::AppPrimaryButtonExpanded(std::function<void()> onPressed,
                                                   const QString &text, bool autofocus,
                                                   QWidget *parent)
    : AppPrimaryButton(std::move(onPressed), text, std::nullopt, autofocus, parent)
{
    setExpanded(true);
}

} // namespace common
