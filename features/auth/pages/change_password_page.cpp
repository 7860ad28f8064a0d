/*
 * Runs a password change from the form to its outcome. Edits in the fields refresh whether the
 * form can be submitted, submit starts a detached coroutine, and that coroutine reports the result
 * and closes the page on success. The form's busy look follows the loading signal of
 * AuthController, while the page's own submitting flag blocks a second start.
 */
#include "features/auth/pages/change_password_page.h"
#include "features/features_namespace.h"

#include "core/utils/caught.h"
#include "core/utils/detached_task.h"
#include "core/utils/ui_yield.h"
#include "core/utils/while_alive.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/auth/widgets/auth_form_card.h"
#include "features/auth/widgets/auth_form_scroll_body.h"
#include "features/auth/widgets/auth_sub_page_app_bar.h"
#include "features/auth/widgets/change_password_form.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_page_route.h"

namespace features::auth {

ChangePasswordPage::ChangePasswordPage(ChangePasswordController controller, QWidget *parent)
    : AuthPage(QStringLiteral("changePasswordPage"), parent)
    , controller_(controller)
{
    form_ = new ChangePasswordForm(controller_.isLoading(), false, [this] { submit(); });
    setBody(new AuthFormScrollBody(new AuthFormCard(form_), true),
            new AuthSubPageAppBar(QStringLiteral("change_password_title"), true));
    connect(form_, &ChangePasswordForm::fieldsChanged, this, &ChangePasswordPage::refreshCanSubmit);
    connect(&AuthController::instance(), &AuthController::isLoadingChanged, this,
            [this] { form_->setLoading(controller_.isLoading()); });
}

ChangePasswordPage::~ChangePasswordPage() = default;

void ChangePasswordPage::open(QWidget *context)
{
    if (AppNavigator *navigator = AppNavigator::of(context))
        navigator->push(new AppPageRoute([] { return new ChangePasswordPage; }));
}

void ChangePasswordPage::refreshCanSubmit()
{
    // The rule itself lives in the controller; this only feeds it the current texts, with the
    // confirmation first.
    form_->setCanSubmit(ChangePasswordController::canSubmit(form_->confirmation(), form_->currentPassword(), form_->newPassword()));
}

void ChangePasswordPage::submit()
{
    // Both tests are needed: the first covers a change begun on this page, the second other work
    // that keeps the controller loading.
    if (isSubmitting() || controller_.isLoading())
        return;
    // Set before the task starts, so a second press finds the flag already up.
    setSubmitting(true);
    DetachedTask::start(change(form_->currentPassword(), form_->newPassword()));
}

// The texts are taken by value because the coroutine outlives the call in submit, whose
// temporaries are gone after the first suspension.
QCoro::Task<void> ChangePasswordPage::change(QString currentPassword, QString newPassword)
{
    co_await whileAlive(this, yieldToUi());
    ChangePasswordController controller = controller_;
    // caught turns an exception into a value, so the flag below is reset after a failure as well
    // as after a success.
    const Caught<void> changed = co_await whileAlive(this, caught(controller.submit(currentPassword, newPassword)));
    setSubmitting(false);
    // If the user has left the page, popping here could close the wrong route, and a toast would
    // have no place.
    if (!isStillShown())
        co_return;
    if (changed.error) {
        showFailure(ChangePasswordController::failureMessageKey(changed.error));
        co_return;
    }
    showSuccess(QStringLiteral("change_password_success"));
    AppNavigator::popRouteOf(this);
}

} // namespace features::auth
