/*
 * Adds a loading state to the destructive secondary button, set at construction and changed later
 * through setLoadingState.
 */
#pragma once

#include "common/common_namespace.h"
#include "common/widgets/app_destructive_secondary_button.h"

namespace common {

class AppLoadingDestructiveSecondaryButton : public AppDestructiveSecondaryButton {
    Q_OBJECT

public:
    // `loading` is applied once the base is built, so the button can start out busy.
    AppLoadingDestructiveSecondaryButton(bool loading, std::function<void()> onPressed,
                                         const QString &text,
                                         std::optional<AppIconData> icon = std::nullopt,
                                         QWidget *parent = nullptr);

    void setLoadingState(bool loading);
};

} // namespace common
