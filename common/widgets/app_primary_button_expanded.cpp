#include "common/widgets/app_primary_button_expanded.h"

AppPrimaryButtonExpanded::AppPrimaryButtonExpanded(std::function<void()> onPressed,
                                                   const QString &text, bool autofocus,
                                                   QWidget *parent)
    : AppPrimaryButton(std::move(onPressed), text, std::nullopt, autofocus, parent)
{
    setExpanded(true);
}
