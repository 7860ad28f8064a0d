#pragma once

#include "features/features_namespace.h"

#include <QWidget>

namespace features::auth {

// The brand mark above the product name on the sign-in screens and the splash.
class LoginBrandLogo : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSize = 72;

    explicit LoginBrandLogo(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace features::auth
