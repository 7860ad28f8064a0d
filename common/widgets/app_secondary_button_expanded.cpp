/*
 * Fixes the secondary button to full width, no leading icon and no autofocus; the caller's height
 * still decides between standard and compact style.
 */
#include "common/common_namespace.h"
#include "common/widgets/app_secondary_button_expanded.h"

namespace common {

AppSecondaryButtonExpanded::AppSecondaryButtonExpanded(std::function<void()> onPressed,
                                                       const QString &text, qreal height,
                                                       QWidget *parent)
    : AppSecondaryButton(std::move(onPressed), text, std::nullopt, false, true, height, parent)
{
}

} // namespace common
