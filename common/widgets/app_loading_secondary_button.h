#pragma once

#include "common/common_namespace.h"
#include "common/widgets/app_secondary_button.h"

namespace common {

// A full-width outline button with a spinner in the foreground colour while loading.
class AppLoadingSecondaryButton : public AppSecondaryButton {
    Q_OBJECT

public:
    AppLoadingSecondaryButton(bool loading, std::function<void()> onPressed, const QString &text,
                              std::optional<AppIconData> icon = std::nullopt,
                              QWidget *parent = nullptr);

    void setLoadingState(bool loading);
};

} // namespace common
