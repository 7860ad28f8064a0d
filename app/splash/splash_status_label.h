#pragma once

#include "app/app_namespace.h"

#include <QLabel>

namespace app {

// The splash's status line: follows the splash controller's status key.
class SplashStatusLabel : public QLabel {
    Q_OBJECT

public:
    explicit SplashStatusLabel(QWidget *parent = nullptr);

    QString statusKey() const { return statusKey_; }

private:
    void refresh();

    QString statusKey_;
};

} // namespace app
