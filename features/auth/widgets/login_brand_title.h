#pragma once

#include "features/features_namespace.h"

#include <QLabel>

namespace features::auth {

// The product name under the brand logo of the signed-out screens.
class LoginBrandTitle : public QLabel {
    Q_OBJECT

public:
    explicit LoginBrandTitle(QWidget *parent = nullptr);
};

} // namespace features::auth
