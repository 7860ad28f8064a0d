#pragma once

#include "app/app_namespace.h"

#include <QWidget>

namespace common { class AppCircularProgress; }

namespace app {

// The small spinner shown in place of the retry button while a check runs.
class ConnectivityRetryIndicator : public QWidget {
    Q_OBJECT

public:
    explicit ConnectivityRetryIndicator(QWidget *parent = nullptr);

private:
    AppCircularProgress *progress_;
};

} // namespace app
