/*
 * Shows the waiting-for-verification page and runs its three actions, each as a detached
 * coroutine. An action awaits its request with errors caught as values, then checks that the page
 * is still shown before reporting a result on it. Two flags, continuing_ and resending_, mark the
 * page's own running requests, and refreshButtons combines them with the auth controller's loading
 * state to set the buttons. A successful continue ends by handing the application's navigator to
 * the showHome hook.
 */
#include "features/auth/pages/verify_email_page.h"
#include "features/features_namespace.h"

#include "common/widgets/app_loading_destructive_secondary_button.h"
#include "common/widgets/app_secondary_button_expanded.h"
#include "core/localization/label_translation.h"
#include "core/utils/caught.h"
#include "core/utils/detached_task.h"
#include "core/utils/while_alive.h"
#include "ui/theme/app_fonts.h"
#include "ui/utils/active_text_input.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/auth/controllers/sign_up_controller.h"
#include "features/auth/utils/auth_error_messages.h"
#include "features/auth/widgets/auth_form_card.h"
#include "features/auth/widgets/auth_form_scroll_body.h"
#include "features/auth/widgets/auth_loading_primary_button.h"
#include "features/auth/widgets/auth_sub_page_app_bar.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/navigation_service.h"
#include "ui/scaffold/app_page_scaffold.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>
#include <QVBoxLayout>

namespace features::auth {

namespace {

// The outline resend button; while a resend runs it is disabled and shows a small spinner
// before "sending" in place of its label.
class ResendButton : public AppSecondaryButtonExpanded {
public:
    explicit ResendButton(std::function<void()> action)
        : AppSecondaryButtonExpanded(std::move(action), QString())
    {
        setObjectName(QStringLiteral("verifyEmailResendButton"));
        setLabelKey(QStringLiteral("verify_email_resend"));
    }

    void setResending(bool resending) { setBusy(resending, QStringLiteral("verify_email_resending")); }
};

} // namespace

VerifyEmailPage::VerifyEmailPage(QString email, QWidget *parent)
    : AuthPage(QStringLiteral("verifyEmailPage"), parent)
    , email_(std::move(email))
    , controller_(std::make_shared<SignUpController>())
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    message_ = new QLabel;
    message_->setObjectName(QStringLiteral("verifyEmailMessage"));
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignCenter);
    message_->setTextFormat(Qt::PlainText);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font = AppFonts::atPixels(15);
    message_->setFont(font);
    VyrelThemeScope::colorLabel(message_, &VyrelColorScheme::foreground);
    // This callback is the only place that sets the label's text, so the address is put into the
    // translated message afresh each time it runs.
    VyrelThemeScope::followLanguage(message_, [this] {
        message_->setText(messageWithEmail(
            LabelTranslation::translate(QStringLiteral("verify_email_message")), email_));
    });
    column->addWidget(message_);
    column->addSpacing(8);

    continue_ = new AuthLoadingPrimaryButton(false, QStringLiteral("verify_email_continue"),
                                             [this] { continueToApp(); }, false);
    column->addWidget(continue_);
    resend_ = new ResendButton([this] { resendEmail(); });
    column->addWidget(resend_);
    // Created with an empty text; the language callback below supplies the label.
    signOut_ = new AppLoadingDestructiveSecondaryButton(false, [this] { signOut(); }, QString());
    signOut_->setExpanded(true);
    signOut_->setFixedHeight(44);
    column->addWidget(signOut_);
    VyrelThemeScope::followLanguage(this, [this] {
        signOut_->setText(LabelTranslation::translate(QStringLiteral("verify_email_sign_out")));
    });

    // The body starts below the header: the form should never sit under the glass.
    setBody(new AuthFormScrollBody(new AuthFormCard(content), false),
            new AuthSubPageAppBar(QStringLiteral("verify_email_title"), false),
            AppGlassInsetMode::layout);

    connect(&AuthController::instance(), &AuthController::isLoadingChanged, this,
            &VerifyEmailPage::refreshButtons);
    // The signal reports only changes, so this call picks up a controller that is already loading
    // when the page opens. It comes after all three buttons are created.
    refreshButtons();
}

VerifyEmailPage::~VerifyEmailPage() = default;

QString VerifyEmailPage::messageWithEmail(const QString &message, const QString &email)
{
    QString text = message;
    // QString::replace edits in place, hence the copy of the const message. For example, "Sent to
    // {email}." with "ann" gives "Sent to ann."; a message without the marker comes back
    // unchanged.
    return text.replace(QStringLiteral("{email}"), email);
}

void VerifyEmailPage::refreshButtons()
{
    const bool authBusy = AuthController::instance().isLoading();
    // The page's own flag keeps the button loading for the whole attempt, even in moments when the
    // controller does not report loading. The controller's state also covers other auth work, such
    // as a sign-out.
    if (continue_)
        continue_->setLoadingState(authBusy || continuing_);
    // The cast holds because resend_ is only ever given a ResendButton, and setResending exists
    // only on that class. Another button type here would make it undefined behaviour.
    if (resend_)
        static_cast<ResendButton *>(resend_)->setResending(resending_);
    if (signOut_)
        signOut_->setLoadingState(authBusy);
}

void VerifyEmailPage::continueToApp()
{
    DetachedTask::start(runContinue());
}

void VerifyEmailPage::resendEmail()
{
    DetachedTask::start(runResend());
}

void VerifyEmailPage::signOut()
{
    DetachedTask::start(runSignOut());
}

QCoro::Task<void> VerifyEmailPage::runContinue()
{
    if (continuing_)
        co_return;
    // Tested and set before the first co_await, so a second press cannot slip in between and start
    // another attempt.
    continuing_ = true;
    refreshButtons();

    const Caught<void> finalized =
        co_await whileAlive(this, caught(AuthController::instance().finalizeSessionAfterEmailVerification()));
    if (finalized.error && isStillShown())
        showFailure(emailVerificationFailureKey(finalized.error));
    // The button is free again once the attempt is over, after its failure is shown.
    continuing_ = false;
    refreshButtons();
    if (finalized.error)
        co_return;
    // Finishing without an error is not enough to go on: with no current user there is no session
    // to open the shell for, and the page stays as it is.
    if (!isStillShown() || !AuthController::instance().currentUser())
        co_return;
    co_await whileAlive(this, detachActiveTextInput());
    // Checked again because the page may have been left while the text input was being detached.
    if (!isStillShown())
        co_return;
    const auto &showHome = AuthController::instance().hooks().showHome;
    // Both the navigator and the hook are optional; if either is missing, nothing is opened.
    if (AppNavigator *navigator = NavigationService::navigator(); navigator && showHome)
        showHome(navigator);
}

QCoro::Task<void> VerifyEmailPage::runResend()
{
    if (resending_)
        co_return;
    resending_ = true;
    refreshButtons();

    // A local copy of the shared pointer keeps the controller alive in the coroutine even if the
    // page's own member is destroyed.
    const std::shared_ptr<SignUpController> controller = controller_;
    // Every failure, a missing signed-in account included, reads the same to the user.
    const Caught<void> resent = co_await whileAlive(this, caught(controller->resendVerificationEmail()));
    if (!isStillShown())
        co_return;
    if (!resent.error)
        showSuccess(QStringLiteral("verify_email_resend_success"));
    else
        showFailure(QStringLiteral("verify_email_resend_error"));
    resending_ = false;
    refreshButtons();
}

// Keeps no flag of its own and does no navigation on success; only a failure has a visible result
// here.
QCoro::Task<void> VerifyEmailPage::runSignOut()
{
    const Caught<void> signedOut =
        co_await whileAlive(this, caught(AuthController::instance().signOutFromPendingEmailVerification()));
    if (signedOut.error && isStillShown())
        showFailure(QStringLiteral("verify_email_sign_out_error"));
}

} // namespace features::auth
