#pragma once

#include "common/widgets/app_primary_button_expanded.h"
#include "features/features_namespace.h"

#include <functional>

namespace common { class AppCircularProgress; }

namespace features::auth {

// The submit button of the auth forms. While loading it takes no presses and shows a small white
// spinner before "please wait" instead of its label.
class AuthLoadingPrimaryButton : public AppPrimaryButtonExpanded {
    Q_OBJECT

public:
    AuthLoadingPrimaryButton(bool loading, const QString &labelKey, std::function<void()> action,
                             bool autofocus = false, QWidget *parent = nullptr);

    void setLoadingState(bool loading);
    // What a press runs when not loading; none leaves the button disabled.
    void setAction(std::function<void()> action);
    bool isLoadingState() const { return isBusy(); }
    AppCircularProgress *busySpinner() const { return spinner(); }
};

} // namespace features::auth
