/*
 * A secondary button across the full width, without icon or autofocus; a height below 44 selects
 * the compact style.
 */
#pragma once

#include "common/common_namespace.h"
#include "common/widgets/app_secondary_button.h"

namespace common {

class AppSecondaryButtonExpanded : public AppSecondaryButton {
    Q_OBJECT

public:
    AppSecondaryButtonExpanded(std::function<void()> onPressed, const QString &text,
                               qreal height = 44, QWidget *parent = nullptr);
};

} // namespace common
