#include "features/auth/pages/forgot_password_page.h"
#include "features/features_namespace.h"

#include "common/inputs/app_form_state_validation.h"
#include "core/utils/detached_task.h"
#include "core/utils/ui_yield.h"
#include "features/auth/utils/auth_error_messages.h"
#include "features/auth/widgets/auth_branded_column.h"
#include "features/auth/widgets/auth_form_scroll_body.h"
#include "features/auth/widgets/auth_sub_page_app_bar.h"
#include "features/auth/widgets/forgot_password_form.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_route.h"
#include "ui/scaffold/app_page_scaffold.h"

#include <QPointer>

namespace features::auth {

ForgotPasswordPage::ForgotPasswordPage(QWidget *parent)
    : AuthPage(QStringLiteral("forgotPasswordPage"), parent)
{
    form_ = new ForgotPasswordForm(false, [this] { submit(); });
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
    if (!AppFormStateValidation::validateWithFeedback(form_->formState()))
        return;
    setSubmitting(true);
    DetachedTask::start(sendResetEmail(form_->email()));
}

QCoro::Task<void> ForgotPasswordPage::sendResetEmail(QString email)
{
    QPointer<ForgotPasswordPage> self(this);
    co_await yieldToUi();
    if (!self)
        co_return;

    std::exception_ptr failure;
    try {
        QCoro::Task<void> request = controller_.sendResetEmail(email);
        co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    self->setSubmitting(false);
    if (!self->isStillShown())
        co_return;
    if (failure) {
        self->showFailure(passwordResetFailureKey(failure));
        co_return;
    }
    self->showSuccess(QStringLiteral("forgot_password_success"));
    AppNavigator::popRouteOf(self);
}

} // namespace features::auth
