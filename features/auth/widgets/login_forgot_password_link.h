#pragma once

#include "features/features_namespace.h"

#include <QWidget>

namespace common { class VyrelButton; }

namespace features::auth {

// "Forgot password?" under the sign-in fields, at the right; opens the password-reset page.
class LoginForgotPasswordLink : public QWidget {
    Q_OBJECT

public:
    explicit LoginForgotPasswordLink(QWidget *parent = nullptr);

    VyrelButton *button() const { return button_; }

private:
    VyrelButton *button_;
};

} // namespace features::auth
