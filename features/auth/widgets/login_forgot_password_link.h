#pragma once

#include <QWidget>

class VyrelButton;

// "Forgot password?" under the sign-in fields, at the right; opens the password-reset page.
class LoginForgotPasswordLink : public QWidget {
    Q_OBJECT

public:
    explicit LoginForgotPasswordLink(QWidget *parent = nullptr);

    VyrelButton *button() const { return button_; }

private:
    VyrelButton *button_;
};
