#pragma once

#include "features/auth/pages/auth_page.h"
#include "features/features_namespace.h"

#include <QCoroTask>

namespace features::auth {

class LoginForm;
class LoginPreferenceToolbar;
class LoginSessionRevocationBanner;
class LoginVersionLabel;

// The screen of a signed-out user: e-mail and password, the language and theme menus, the links
// to sign-up and password reset, the version and the notice of a lost session. A successful
// sign-in opens the shell in place of every route; an unverified address opens the verification
// page in place of this one.
class LoginPage : public AuthPage {
    Q_OBJECT

public:
    explicit LoginPage(QWidget *parent = nullptr);
    ~LoginPage() override;

    LoginForm *form() const { return form_; }
    LoginPreferenceToolbar *toolbar() const { return toolbar_; }
    LoginSessionRevocationBanner *revocationBanner() const { return banner_; }
    LoginVersionLabel *versionLabel() const { return version_; }
    QString emailText() const;
    QString passwordText() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void submit();
    QCoro::Task<void> performSignIn(QString email, QString password);

    LoginForm *form_ = nullptr;
    LoginPreferenceToolbar *toolbar_ = nullptr;
    LoginSessionRevocationBanner *banner_ = nullptr;
    LoginVersionLabel *version_ = nullptr;
    bool firstFrameDone_ = false;
};

} // namespace features::auth
