#pragma once

#include "common/common_namespace.h"
#include "common/widgets/app_primary_button.h"

namespace common {

// A primary button that turns into a white spinner, and stops taking presses, while loading.
class AppLoadingPrimaryButton : public AppPrimaryButton {
    Q_OBJECT

public:
    AppLoadingPrimaryButton(bool loading, std::function<void()> onPressed,
                            const QString &text, std::optional<AppIconData> icon = std::nullopt,
                            QWidget *parent = nullptr);

    void setLoadingState(bool loading);
};

} // namespace common
