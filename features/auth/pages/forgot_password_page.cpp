/*
 * Sends the password reset e-mail for the address in the form. A press validates the form, marks
 * the page busy and starts a detached coroutine, which calls the controller and then shows either
 * a failure toast, leaving the page open for another try, or a success toast and closes the page.
 */
#include "features/auth/pages/forgot_password_page.h"
#include "features/features_namespace.h"

#include "common/inputs/app_form_state_validation.h"
#include "core/utils/caught.h"
#include "core/utils/detached_task.h"
#include "core/utils/ui_yield.h"
#include "core/utils/while_alive.h"
#include "features/auth/utils/auth_error_messages.h"
#include "features/auth/widgets/auth_branded_column.h"
#include "features/auth/widgets/auth_form_scroll_body.h"
#include "features/auth/widgets/auth_sub_page_app_bar.h"
#include "features/auth/widgets/forgot_password_form.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_route.h"
#include "ui/scaffold/app_page_scaffold.h"

namespace features::auth {

ForgotPasswordPage::ForgotPasswordPage(QWidget *parent)
    : AuthPage(QStringLiteral("forgotPasswordPage"), parent)
{
    form_ = new ForgotPasswordForm(false, [this] { submit(); });
    // Registering the button is what makes setSubmitting show its spinner.
    setSubmitButton(form_->submitButton());
    setBody(new AuthFormScrollBody(brandedCard(form_), true),
            new AuthSubPageAppBar(QStringLiteral("forgot_password_title"), true));
}

ForgotPasswordPage::~ForgotPasswordPage() = default;

QString ForgotPasswordPage::emailText() const
{
    return form_->email();
}

void ForgotPasswordPage::submit()
{
    if (isSubmitting())
        return;
    // Validation comes before the busy state, so a rejected address leaves the button usable.
    if (!AppFormStateValidation::validateWithFeedback(form_->formState()))
        return;
    setSubmitting(true);
    DetachedTask::start(sendResetEmail(form_->email()));
}

// The address is a copy held by the coroutine, so typing in the field during the request does not
// affect it.
QCoro::Task<void> ForgotPasswordPage::sendResetEmail(QString email)
{
    co_await whileAlive(this, yieldToUi());

    const Caught<void> sent = co_await whileAlive(this, caught(controller_.sendResetEmail(email)));
    // Runs before the checks below, so the busy state ends on each path that follows.
    setSubmitting(false);
    if (!isStillShown())
        co_return;
    if (sent.error) {
        // The exception is mapped to a translation key, which showFailure then translates.
        showFailure(passwordResetFailureKey(sent.error));
        co_return;
    }
    showSuccess(QStringLiteral("forgot_password_success"));
    AppNavigator::popRouteOf(this);
}

} // namespace features::auth
