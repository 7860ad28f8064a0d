#pragma once

#include "features/auth/pages/auth_page.h"
#include "features/auth/pages/sign_up_form.h"
#include "features/features_namespace.h"

#include <QCoroTask>
#include <QString>

#include <memory>

namespace features::auth {

class SignUpController;

// A new firm's account: the founder's e-mail and password. A successful sign-up leaves the new
// account signed in and waiting for its address to be verified, and puts the verification page
// in this page's place (the sign-in page stays beneath it).
class SignUpPage : public AuthPage {
    Q_OBJECT

public:
    explicit SignUpPage(QWidget *parent = nullptr);
    ~SignUpPage() override;

    SignUpForm *form() const { return form_; }

    // What the submit button and the confirmation field's done action run. A second submit
    // while one runs is ignored.
    void submit();

private:
    QCoro::Task<void> runSubmit();
    void replaceWithVerification(const QString &email);

    // Shared with a running sign-up, which may outlive the page.
    std::shared_ptr<SignUpController> controller_;
    SignUpForm *form_ = nullptr;
};

} // namespace features::auth
