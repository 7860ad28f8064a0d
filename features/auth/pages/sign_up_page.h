#pragma once

#include "features/auth/pages/sign_up_form.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <exception>
#include <memory>

class AppPageScaffold;
class SignUpController;

// A new firm's account: the founder's e-mail and password. A successful sign-up leaves the new
// account signed in and waiting for its address to be verified, and puts the verification page
// in this page's place (the sign-in page stays beneath it).
class SignUpPage : public QWidget {
    Q_OBJECT

public:
    explicit SignUpPage(QWidget *parent = nullptr);
    ~SignUpPage() override;

    SignUpForm *form() const { return form_; }
    AppPageScaffold *scaffold() const { return scaffold_; }
    bool isSubmitting() const { return submitting_; }

    // What the submit button and the confirmation field's done action run. A second submit
    // while one runs is ignored.
    void submit();

    // The message of a failed sign-up, as a translation key.
    static QString failureMessageKey(std::exception_ptr error);

private:
    QCoro::Task<void> runSubmit();
    void rebuild();
    void setSubmitting(bool submitting);
    // Still on its navigator's stack (not popped or replaced while the work ran).
    bool isShown() const;
    void replaceWithVerification(const QString &email);

    SignUpForm::TextControllers texts_;
    // Shared with a running sign-up, which may outlive the page.
    std::shared_ptr<SignUpController> controller_;
    bool submitting_ = false;
    AppPageScaffold *scaffold_ = nullptr;
    SignUpForm *form_ = nullptr;
};
