#pragma once

#include "features/auth/controllers/forgot_password_controller.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>

class AppPageScaffold;
class ForgotPasswordForm;
class QVBoxLayout;

// Asks for the e-mail that lets a signed-out user choose a new password. It starts empty (it
// does not take over what was typed on the sign-in page) and closes itself once the e-mail is
// on its way.
class ForgotPasswordPage : public QWidget {
    Q_OBJECT

public:
    explicit ForgotPasswordPage(QWidget *parent = nullptr);
    ~ForgotPasswordPage() override;

    ForgotPasswordForm *form() const { return form_; }
    QString emailText() const { return *email_; }
    bool isSubmitting() const { return submitting_; }

private:
    void build();
    void scheduleRebuild();
    void submit();
    QCoro::Task<void> sendResetEmail(QString email);
    void setSubmitting(bool submitting);
    bool isStillShown() const;

    std::shared_ptr<QString> email_;
    ForgotPasswordController controller_;
    bool submitting_ = false;
    QVBoxLayout *root_;
    QPointer<AppPageScaffold> scaffold_;
    ForgotPasswordForm *form_ = nullptr;
    bool rebuildPending_ = false;
};
