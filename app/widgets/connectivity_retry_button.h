#pragma once

#include "app/app_namespace.h"

#include <QWidget>

#include <functional>

namespace common { class AppPrimaryButton; }

namespace app {

class ConnectivityRetryIndicator;

// "Try Again": the primary button that runs a connectivity check. While a check runs it is
// disabled, or, when asked to, replaced by a spinner.
class ConnectivityRetryButton : public QWidget {
    Q_OBJECT

public:
    ConnectivityRetryButton(bool isChecking, std::function<void()> onRetry,
                            bool showIndicatorWhileChecking, QWidget *parent = nullptr);

    void setChecking(bool isChecking);
    AppPrimaryButton *button() const { return button_; }
    ConnectivityRetryIndicator *indicator() const { return indicator_; }

private:
    std::function<void()> onRetry_;
    bool showIndicatorWhileChecking_;
    AppPrimaryButton *button_;
    ConnectivityRetryIndicator *indicator_;
};

} // namespace app
