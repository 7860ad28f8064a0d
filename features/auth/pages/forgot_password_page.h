#pragma once

#include "features/auth/controllers/forgot_password_controller.h"
#include "features/auth/pages/auth_page.h"
#include "features/features_namespace.h"

#include <QCoroTask>

namespace features::auth {

class ForgotPasswordForm;

// Asks for the e-mail that lets a signed-out user choose a new password. It starts empty (it
// does not take over what was typed on the sign-in page) and closes itself once the e-mail is
// on its way.
class ForgotPasswordPage : public AuthPage {
    Q_OBJECT

public:
    explicit ForgotPasswordPage(QWidget *parent = nullptr);
    ~ForgotPasswordPage() override;

    ForgotPasswordForm *form() const { return form_; }
    QString emailText() const;

private:
    void submit();
    QCoro::Task<void> sendResetEmail(QString email);

    ForgotPasswordController controller_;
    ForgotPasswordForm *form_ = nullptr;
};

} // namespace features::auth
