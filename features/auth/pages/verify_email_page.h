#pragma once

#include "features/auth/pages/auth_page.h"
#include "features/features_namespace.h"

#include <QCoroTask>
#include <QString>

#include <memory>

class QLabel;

namespace common {
class AppLoadingDestructiveSecondaryButton;
class AppSecondaryButtonExpanded;
} // namespace common

namespace features::auth {

class AuthLoadingPrimaryButton;
class SignUpController;

// Holds a signed-in account whose e-mail address is not verified yet: tells the user to open
// the link in the verification e-mail, and lets them continue once they have, have the e-mail
// sent again, or sign out. The address is checked again only when they press continue. There
// is no way back from here but signing out.
class VerifyEmailPage : public AuthPage {
    Q_OBJECT

public:
    explicit VerifyEmailPage(QString email, QWidget *parent = nullptr);
    ~VerifyEmailPage() override;

    const QString &email() const { return email_; }
    QLabel *messageLabel() const { return message_; }
    AuthLoadingPrimaryButton *continueButton() const { return continue_; }
    AppSecondaryButtonExpanded *resendButton() const { return resend_; }
    AppLoadingDestructiveSecondaryButton *signOutButton() const { return signOut_; }
    bool isContinuing() const { return continuing_; }
    bool isResending() const { return resending_; }

    // What the three buttons run. Continue and resend ignore a press while their own request
    // runs; sign-out is held off by the controller's loading state.
    void continueToApp();
    void resendEmail();
    void signOut();

    // `message` with every "{email}" replaced by `email`.
    static QString messageWithEmail(const QString &message, const QString &email);

private:
    QCoro::Task<void> runContinue();
    QCoro::Task<void> runResend();
    QCoro::Task<void> runSignOut();
    void refreshButtons();

    QString email_;
    // Shared with a running resend, which may outlive the page.
    std::shared_ptr<SignUpController> controller_;
    bool continuing_ = false;
    bool resending_ = false;
    QLabel *message_ = nullptr;
    AuthLoadingPrimaryButton *continue_ = nullptr;
    AppSecondaryButtonExpanded *resend_ = nullptr;
    AppLoadingDestructiveSecondaryButton *signOut_ = nullptr;
};

} // namespace features::auth
