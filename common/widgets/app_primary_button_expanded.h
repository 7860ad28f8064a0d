#pragma once

#include "common/common_namespace.h"
#include "common/widgets/app_primary_button.h"

namespace common {

// A primary button across the full available width.
class AppPrimaryButtonExpanded : public AppPrimaryButton {
    Q_OBJECT

public:
    AppPrimaryButtonExpanded(std::function<void()> onPressed, const QString &text,
                             bool autofocus = false, QWidget *parent = nullptr);
};

} // namespace common
